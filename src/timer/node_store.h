#pragma once
// Records addressed by a 32-bit index, in fixed-size chunks so that they never move. A chunk
// is raw storage: a record is constructed in place, with its values, when it is first handed
// out, and memory is written once per record instead of once for the chunk and again for the
// record. The store only grows; recycling records is up to its owner.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <utility>
#include <vector>

namespace Ruvo::detail {

template <class T, unsigned ChunkBits = 10>
class NodeStore {
 public:
  NodeStore() = default;
  NodeStore(NodeStore&& other) noexcept
      : mChunks(std::move(other.mChunks)),
        mNext(std::exchange(other.mNext, nullptr)),
        mSize(std::exchange(other.mSize, 0)) {
    other.mChunks.clear();
  }
  NodeStore& operator=(NodeStore&&) = delete;
  NodeStore(const NodeStore&) = delete;
  NodeStore& operator=(const NodeStore&) = delete;
  ~NodeStore() {
    for (uint32_t i = 0; i < mSize; ++i) std::destroy_at(&(*this)[i]);
  }

  /// Number of records constructed.
  uint32_t size() const { return mSize; }

  /// The record at `i` (below size()).
  T& operator[](uint32_t i) { return *std::launder(reinterpret_cast<T*>(cell(i))); }

  /// Makes room for one more record; the only call that can throw (allocation).
  void reserveOne() {
    if ((mSize & (kChunk - 1)) == 0) [[unlikely]]
      addChunk();
  }

  /// Constructs the next record from `args` by brace initialisation; call reserveOne() first.
  template <class... Args>
  uint32_t emplace(Args&&... args) {
    ::new (static_cast<void*>(mNext->raw)) T{std::forward<Args>(args)...};
    ++mNext;
    return mSize++;
  }

 private:
  static constexpr std::size_t kChunk = std::size_t{1} << ChunkBits;
  struct Cell {
    alignas(T) std::byte raw[sizeof(T)];
  };

  void addChunk() {
    // Only called when the last chunk is full (or there is none).
    if ((static_cast<std::size_t>(mSize) >> ChunkBits) < mChunks.size()) return;
    mChunks.push_back(std::make_unique_for_overwrite<Cell[]>(kChunk));
    mNext = mChunks.back().get();
  }

  std::byte* cell(uint32_t i) { return mChunks[i >> ChunkBits][i & (kChunk - 1)].raw; }

  std::vector<std::unique_ptr<Cell[]>> mChunks;
  Cell* mNext = nullptr;  // where the next record goes, in the last chunk
  uint32_t mSize = 0;
};

}  // namespace Ruvo::detail
