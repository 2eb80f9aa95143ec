#pragma once
// Serial number -> timer index, for the timing wheel's `mapSnTimer`.
//
// Serials are handed out in sequence, so the live ones nearly always lie in a window not much
// wider than their number. They are kept in a power-of-two ring indexed by the serial itself:
// no hashing, no probing, and neighbouring serials in neighbouring buckets. The ring doubles
// when a new serial finds its bucket taken while the ring is more than half full; in a sparser
// ring a serial that outlived a whole turn of it (a long repeating timer among many short ones,
// or the restart after INT_MAX) is moved aside into a small hash table instead, so the ring
// never has to grow with the age of the oldest timer.
#include <cstddef>
#include <algorithm>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace Ruvo::detail {

// Open addressing with linear probing in Robin Hood order (an entry never sits farther from its
// home bucket than the one it passed), so nothing is allocated per entry, erasing shifts the
// run back without tombstones, and both look-ups and erasure stop at the first entry that is
// closer to home. Keys are scrambled per table-sized block so that keys a table size apart,
// which is what the ring hands over, do not pile up.
class SerialHash {
 public:
  static constexpr uint32_t kNone = UINT32_MAX;

  /// Number of entries.
  std::size_t size() const { return mSize; }

  /// Value stored for `key`, or kNone.
  uint32_t find(int32_t key) const {
    const std::size_t at = position(key);
    return at == kMissing ? kNone : mEntries[at].value;
  }

  /// Makes room for one more entry; the only call that can throw (allocation).
  void reserveOne() {
    if ((mSize + 1) * 2 > mEntries.size()) rehash(mEntries.empty() ? 16 : mEntries.size() * 2);
  }

  /// Adds `key` (not 0, not yet present); call reserveOne() first.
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

class SerialTable {
 public:
  static constexpr uint32_t kNone = UINT32_MAX;

  /// Number of entries.
  std::size_t size() const { return mSize; }

  /// Buckets held by the ring; memory use follows it.
  std::size_t capacity() const { return mMask == 0 ? 0 : mMask + 1; }

  /// Value stored for `key`, or kNone.
  uint32_t find(int32_t key) const {
    if (key == kEmpty || mSize == 0) return kNone;
    const Entry& e = mRing[index(key)];
    if (e.key == key) return e.value;
    return mAside.size() == 0 ? kNone : mAside.find(key);
  }

  /// True when `key` has an entry.
  bool contains(int32_t key) const { return find(key) != kNone; }

  /// Makes room for one more entry, whatever its key, keeping the ring at most half full. Can
  /// throw (allocation), as can reserveFor(); nothing else does.
  void reserveOne() {
    if ((mSize + 1) * 2 > capacity()) grow((mSize + 1) * 2);
    mAside.reserveOne();
  }

  /// Makes room for `key` alone, growing the ring only when it has to: when `key`'s bucket is
  /// taken while the ring is more than half full. Serials handed out in sequence thus fill the
  /// ring completely before it doubles, at half the memory and copying of reserveOne(); a
  /// sparser ring moves the holder aside instead, as with reserveOne(). Can throw (allocation).
  void reserveFor(int32_t key) {
    if (mMask == 0) [[unlikely]] {
      grow(mSize + 1);
    } else if (mRing[index(key)].key != kEmpty) [[unlikely]] {
      if ((mSize + 1) * 2 > capacity()) grow(mSize + 1);
      if (mRing[index(key)].key != kEmpty) mAside.reserveOne();
    }
  }

  /// Adds `key` (a serial other than 0, not yet present); call reserveOne() or reserveFor(key)
  /// first.
  void insert(int32_t key, uint32_t value) {
    Entry& e = mRing[index(key)];
    // The bucket's holder is a serial at least a whole turn older: it moves aside.
    if (e.key != kEmpty) mAside.insert(e.key, e.value);
    e = Entry{key, value};
    ++mSize;
  }

  /// Removes `key`; false when it was absent.
  bool erase(int32_t key) {
    if (key == kEmpty || mSize == 0) return false;
    Entry& e = mRing[index(key)];
    if (e.key == key) {
      e = Entry{kEmpty, 0};
    } else if (mAside.size() == 0 || !mAside.erase(key)) {
      return false;
    }
    --mSize;
    return true;
  }

  /// Drops every entry and the storage.
  void clear() {
    mRing.reset();
    mMask = 0;
    mSize = 0;
    mAside.clear();
  }

 private:
  static constexpr int32_t kEmpty = 0;  // serials are never 0
  struct Entry {  // trivial, so that a new ring is not cleared before it is filled
    int32_t key;
    uint32_t value;
  };

  std::size_t index(int32_t key) const { return static_cast<uint32_t>(key) & mMask; }

  // Makes the ring at least `wanted` buckets large.
  void grow(std::size_t wanted) {
    const std::size_t old = capacity();
    if (old == 0 || wanted > old * 2) {
      // First ring, or one that would be too small even when doubled.
      std::size_t buckets = 16;
      while (wanted > buckets) buckets *= 2;
      auto ring = std::make_unique_for_overwrite<Entry[]>(buckets);
      std::fill_n(ring.get(), buckets, Entry{kEmpty, 0});
      const std::size_t mask = buckets - 1;
      // Serials apart from each other in the smaller ring stay apart in the larger one.
      for (std::size_t i = 0; i < old; ++i)
        if (mRing[i].key != kEmpty) ring[static_cast<uint32_t>(mRing[i].key) & mask] = mRing[i];
      mRing = std::move(ring);
      mMask = mask;
      return;
    }
    // Doubling: bucket i splits into i and i + old by one more bit of the serial. Both halves
    // are written in a single pass, without clearing the new ring first.
    auto ring = std::make_unique_for_overwrite<Entry[]>(old * 2);
    for (std::size_t i = 0; i < old; ++i) {
      const Entry e = mRing[i];
      const bool upper = (static_cast<uint32_t>(e.key) & old) != 0;  // an empty key stays low
      ring[i] = upper ? Entry{kEmpty, 0} : e;
      ring[i + old] = upper ? e : Entry{kEmpty, 0};
    }
    mRing = std::move(ring);
    mMask = old * 2 - 1;
  }

  std::unique_ptr<Entry[]> mRing;
  std::size_t mMask = 0;  // ring buckets - 1, or 0 without a ring
  std::size_t mSize = 0;  // entries in the ring and aside
  SerialHash mAside;      // serials that outlived a turn of the ring
};

}  // namespace Ruvo::detail
