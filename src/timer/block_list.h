#pragma once
// Lists of 32-bit entries held in fixed blocks from a shared pool. Appending never moves or
// copies what a list holds, as a doubling array does, and the blocks of a list that is emptied
// go back to the pool for whichever list grows next, while they are likely still in cache.
// The pool owns all the memory; a list only links blocks it was given.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace Ruvo::detail {

// 31 cache lines' worth with the link. Not a power of two: lists tend to fill at about the same
// pace, so their tails sit at about the same offset in their blocks, and blocks a power of two
// apart would put those tails into the same few cache sets, to evict each other.
struct ListBlock {
  static constexpr std::size_t kEntries = 494;
  ListBlock* next;
  uint32_t entries[kEntries];
};
static_assert(sizeof(ListBlock) == 31 * 64);

class BlockPool {
 public:
  BlockPool() = default;
  BlockPool(const BlockPool&) = delete;
  BlockPool& operator=(const BlockPool&) = delete;

  /// A block for one more run of entries; the only call that can throw (allocation).
  ListBlock* take() {
    if (mFree != nullptr) return std::exchange(mFree, mFree->next);
    if (mFresh == kGroup) {
      mGroups.push_back(std::make_unique_for_overwrite<ListBlock[]>(kGroup));
      mFresh = 0;
    }
    return &mGroups.back()[mFresh++];
  }

  /// Takes back the chain of blocks from `first` to `last`.
  void giveBack(ListBlock* first, ListBlock* last) {
    last->next = mFree;
    mFree = first;
  }

  /// Blocks allocated so far: as many as were ever in use at once, since given-back blocks are
  /// taken first.
  std::size_t made() const { return mGroups.empty() ? 0 : (mGroups.size() - 1) * kGroup + mFresh; }

  /// Frees every block; the lists that held any must be dropped first.
  void clear() {
    std::vector<std::unique_ptr<ListBlock[]>>().swap(mGroups);
    mFree = nullptr;
    mFresh = kGroup;
  }

 private:
  static constexpr std::size_t kGroup = 64;  // blocks allocated at once

  std::vector<std::unique_ptr<ListBlock[]>> mGroups;
  ListBlock* mFree = nullptr;   // blocks given back, linked through `next`
  std::size_t mFresh = kGroup;  // blocks of the last group handed out
};

// A handle to the blocks it links: a copy shares them, so a list is detached by moving its
// handle out (std::exchange with an empty one) and given back exactly once.
class BlockList {
 public:
  /// Number of entries.
  std::size_t size() const { return mSize; }
  bool empty() const { return mSize == 0; }

  /// Makes room for one more entry; the only call that can throw (allocation).
  void reserveOne(BlockPool& pool) {
    if (mTailUsed == ListBlock::kEntries) [[unlikely]]
      addBlock(pool);
  }

  /// Appends `value`; call reserveOne() first.
  void push(uint32_t value) {
    // Each line of a fresh block misses the cache; asking for the next one while this one
    // fills overlaps the wait with the work in between.
    if (mTailUsed + kLineEntries < ListBlock::kEntries)
      __builtin_prefetch(&mTail->entries[mTailUsed + kLineEntries], 1);
    mTail->entries[mTailUsed++] = value;
    ++mSize;
  }

  /// Calls `visit(entries, count)` for each block's entries, in order.
  template <class Visit>
  void forEachRun(Visit visit) const {
    for (const ListBlock* b = mHead; b != nullptr; b = b->next) {
      if (b->next != nullptr) __builtin_prefetch(b->next);
      visit(b->entries, b == mTail ? mTailUsed : ListBlock::kEntries);  // earlier ones are full
    }
  }

  /// Keeps the entries for which `keep(entry)` is true, in order, and gives back the blocks
  /// left empty.
  template <class Keep>
  void keepIf(BlockPool& pool, Keep keep) {
    ListBlock* out = mHead;
    std::size_t outUsed = 0;
    std::size_t kept = 0;
    for (ListBlock* b = mHead; b != nullptr; b = b->next) {
      const std::size_t n = b == mTail ? mTailUsed : ListBlock::kEntries;
      for (std::size_t k = 0; k < n; ++k) {
        const uint32_t value = b->entries[k];
        if (!keep(value)) continue;
        if (outUsed == ListBlock::kEntries) {
          out = out->next;  // never passes `b`: at most as many entries are kept as read
          outUsed = 0;
        }
        out->entries[outUsed++] = value;
        ++kept;
      }
    }
    if (kept == 0) {
      clear(pool);
      return;
    }
    if (out != mTail) pool.giveBack(out->next, mTail);
    out->next = nullptr;
    mTail = out;
    mTailUsed = static_cast<uint32_t>(outUsed);
    mSize = static_cast<uint32_t>(kept);
  }

  /// Empties the list, giving its blocks back.
  void clear(BlockPool& pool) {
    if (mHead != nullptr) pool.giveBack(mHead, mTail);
    *this = BlockList{};
  }

 private:
  static constexpr uint32_t kLineEntries = 64 / sizeof(uint32_t);

  void addBlock(BlockPool& pool) {
    ListBlock* block = pool.take();
    block->next = nullptr;
    if (mTail == nullptr) {
      mHead = block;
    } else {
      mTail->next = block;
    }
    mTail = block;
    mTailUsed = 0;
  }

  ListBlock* mHead = nullptr;
  ListBlock* mTail = nullptr;  // the block that takes the next entry
  // Entries in the tail block; a full count without one, so that reserveOne() adds the first.
  uint32_t mTailUsed = ListBlock::kEntries;
  uint32_t mSize = 0;
};

}  // namespace Ruvo::detail
