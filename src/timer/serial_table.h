#pragma once
// Serial number -> timer index, for the timing wheel's `mapSnTimer`.
//
// Open addressing with linear probing in Robin Hood order (an entry never sits farther from its
// home bucket than the one it passed), so nothing is allocated per entry, erasing shifts the
// run back without tombstones, and both look-ups and erasure stop at the first entry that is
// closer to home. Serials are handed out in sequence: the bucket of a serial is the serial
// itself within one table-sized block, so neighbouring serials land in neighbouring buckets
// (recent timers stay in cache), and each block is shifted by a scrambled amount so that
// serials a table size apart do not pile up.
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace Ruvo::detail {

class SerialTable {
 public:
  static constexpr uint32_t kNone = UINT32_MAX;

  /// Number of entries.
  std::size_t size() const { return mSize; }

  /// Value stored for `key`, or kNone.
  uint32_t find(int32_t key) const {
    const std::size_t at = position(key);
    return at == kMissing ? kNone : mEntries[at].value;
  }

  /// True when `key` has an entry.
  bool contains(int32_t key) const { return position(key) != kMissing; }

  /// Makes room for one more entry; the only call that can throw (allocation).
  void reserveOne() {
    if ((mSize + 1) * 2 > mEntries.size()) rehash(mEntries.empty() ? 16 : mEntries.size() * 2);
  }

  /// Adds `key` (a serial other than 0, not yet present); call reserveOne() first.
  void insert(int32_t key, uint32_t value) {
    Entry carried{key, value};
    std::size_t i = bucket(key);
    for (std::size_t dist = 0;; i = (i + 1) & mMask, ++dist) {
      Entry& e = mEntries[i];
      if (e.key == kEmpty) {
        e = carried;
        break;
      }
      // Robin Hood: the entry nearer its home gives way to the one carried farther.
      const std::size_t theirs = distance(i, e.key);
      if (theirs < dist) {
        std::swap(e, carried);
        dist = theirs;
      }
    }
    ++mSize;
  }

  /// Removes `key`; false when it was absent.
  bool erase(int32_t key) {
    std::size_t hole = position(key);
    if (hole == kMissing) return false;
    // Pull the rest of the run back by one, up to an empty bucket or an entry at its home.
    for (std::size_t j = (hole + 1) & mMask;; j = (j + 1) & mMask) {
      const Entry& e = mEntries[j];
      if (e.key == kEmpty || distance(j, e.key) == 0) break;
      mEntries[hole] = e;
      hole = j;
    }
    mEntries[hole] = Entry{};
    --mSize;
    return true;
  }

  /// Drops every entry and the storage.
  void clear() {
    std::vector<Entry>().swap(mEntries);
    mSize = 0;
    mMask = 0;
    mShift = 0;
  }

 private:
  static constexpr int32_t kEmpty = 0;  // serials are never 0
  struct Entry {
    int32_t key = kEmpty;
    uint32_t value = 0;
  };

  static constexpr std::size_t kMissing = SIZE_MAX;

  std::size_t bucket(int32_t key) const {
    const uint32_t k = static_cast<uint32_t>(key);
    return (k + (k >> mShift) * 0x9E3779B1u) & mMask;
  }
  std::size_t distance(std::size_t at, int32_t key) const { return (at - bucket(key)) & mMask; }

  std::size_t position(int32_t key) const {
    if (mSize == 0 || key == kEmpty) return kMissing;
    std::size_t i = bucket(key);
    for (std::size_t dist = 0;; i = (i + 1) & mMask, ++dist) {
      const Entry& e = mEntries[i];
      if (e.key == key) return i;
      // An entry nearer its home than `key` would be: `key` is not in this run.
      if (e.key == kEmpty || distance(i, e.key) < dist) return kMissing;
    }
  }

  void rehash(std::size_t capacity) {
    std::vector<Entry> old(capacity);
    old.swap(mEntries);
    mMask = capacity - 1;
    mShift = 0;
    while ((std::size_t{1} << mShift) < capacity) ++mShift;
    mSize = 0;
    for (const Entry& e : old)
      if (e.key != kEmpty) insert(e.key, e.value);
  }

  std::vector<Entry> mEntries;
  std::size_t mSize = 0;
  std::size_t mMask = 0;
  int mShift = 0;
};

}  // namespace Ruvo::detail
