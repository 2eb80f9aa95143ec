#pragma once
// Pool of small records that come and go. A record type implements IReference; Acquire takes
// a free record of that type or makes one, Release clears it and keeps it for reuse. While a
// record is in use it belongs to its user; free records belong to the pool, which deletes them
// in Remove, ClearAll and at exit. Releasing a record the pool did not hand out, or one that is
// free already, is refused without touching the pool.
//
// Thread-safe. Each thread keeps a small cache of free records per type, so acquiring and
// releasing on one thread takes no lock and no locked instruction; batches move between the
// caches and the type's shared list under the type's lock. A second release is caught when it
// is ordered after the first (on the same thread, or on threads that synchronise in between);
// two threads releasing one record at the same moment is a race in the caller, as deleting one
// object twice would be, and is not arbitrated.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>
#include <typeindex>
#include <typeinfo>
#include <utility>
#include <vector>

namespace ruvo::framework {

namespace detail {
struct PoolCollection;
struct LocalList;
struct PoolType;

// Record types with a fast slot: this thread's cache of the type is one thread-local load
// away. Types beyond these take the slower lookup.
inline constexpr std::size_t kFastSlots = 64;
// The slot of the types without one: its entry is always null.
inline constexpr std::uint8_t kNoSlot = kFastSlots;
}  // namespace detail

/// A poolable record.
class IReference {
 public:
  IReference() = default;
  // A copy is a record of its own, never the pool's.
  IReference(const IReference&) noexcept {}
  IReference& operator=(const IReference&) noexcept { return *this; }
  virtual ~IReference() = default;
  /// Restores the record's defaults; called when it goes back to the pool.
  virtual void Clear() = 0;

 private:
  friend class ReferencePool;
  friend struct detail::LocalList;
  enum PoolState : std::uint8_t { kNotPooled = 0, kInUse = 1, kFree = 2, kReleasing = 3 };
  std::atomic<std::uint8_t> poolState_{kNotPooled};
  std::uint8_t poolSlot_ = detail::kNoSlot;  // its type's fast slot
  detail::PoolCollection* poolHome_ = nullptr;  // the collection that made it
};

namespace detail {

// A count written by one thread and read by any: a plain load and store, no locked
// instruction, because only the owner ever changes it.
class OwnedCount {
 public:
  std::size_t Get() const noexcept { return v_.load(std::memory_order_relaxed); }
  void Add(std::size_t n = 1) noexcept { v_.store(Get() + n, std::memory_order_relaxed); }
  void Set(std::size_t n) noexcept { v_.store(n, std::memory_order_relaxed); }

 private:
  std::atomic<std::size_t> v_{0};
};

// One thread's free records of one type, and the counts of its work on them. Only the owning
// thread touches the records; other threads read the counts. The records sit in a small
// array used as a stack: pushing and popping one moves a pointer and the count, and the most
// recently released record, still warm in the cache, is the next one handed out.
struct alignas(64) LocalList {
  static constexpr std::size_t kCapacity = 64;
  static constexpr std::size_t kBatch = kCapacity / 2;  // moved to or from the shared list at once

  explicit LocalList(PoolCollection& c) : home(c) {}

  bool Empty() const noexcept { return Size() == 0; }
  std::size_t Size() const noexcept { return freeCount.Get(); }
  bool Stale() const noexcept { return room.load(std::memory_order_acquire) == 0; }
  void MarkStale() noexcept { room.store(0, std::memory_order_release); }
  // The caller checks there is room.
  void Push(IReference* r) noexcept {
    const std::size_t n = Size();
    items[n] = r;
    freeCount.Set(n + 1);
  }
  // The caller checks there is a record.
  IReference* Pop() noexcept {
    const std::size_t n = Size() - 1;
    freeCount.Set(n);
    return items[n];
  }
  // A cached record handed out, or null when the cache is empty or stale.
  IReference* TryAcquire() noexcept {
    // One compare for both: an empty cache wraps round to the largest count.
    if (Size() - 1 >= room.load(std::memory_order_relaxed)) return nullptr;
    IReference* r = Pop();
    acquire.Add();
    r->poolState_.store(IReference::kInUse, std::memory_order_relaxed);
    return r;
  }
  // Caches a released record; false when the cache is full or stale.
  bool TryKeep(IReference* r) noexcept {
    if (Size() >= room.load(std::memory_order_relaxed)) return false;
    Push(r);
    release.Add();
    return true;
  }

  PoolCollection& home;
  OwnedCount acquire, release, add, dropped;
  OwnedCount freeCount;  // records in items
  // The records the fast paths may hold: kCapacity, or 0 once ClearAll has made the cache
  // stale (its records are gone and its counts restart; it is no longer counted).
  std::atomic<std::size_t> room{kCapacity};
  IReference* items[kCapacity] = {};  // the free records, the newest last
};

// This thread's caches by fast slot; null before a cache is made and after the thread's
// caches have been torn down.
extern constinit thread_local LocalList* t_fastLists[kFastSlots + 1];

// A record type as Acquire sees it.
struct PoolType {
  PoolCollection* collection;
  std::uint8_t slot;
};

inline LocalList* FastList(std::uint8_t slot) noexcept { return t_fastLists[slot]; }

}  // namespace detail

/// Counts of one record type's collection.
struct ReferencePoolInfo {
  std::type_index type = typeid(void);
  std::string typeName;          // implementation-defined name of the type
  std::size_t unusedCount = 0;   // free records held by the pool
  std::size_t usingCount = 0;    // records handed out and not yet released
  std::size_t acquireCount = 0;  // Acquire calls
  std::size_t releaseCount = 0;  // successful Release calls
  std::size_t addCount = 0;      // records made by the pool
  std::size_t removeCount = 0;   // records deleted by the pool
};

class ReferencePool {
 public:
  /// A free record of type T, or a new one when none is free.
  template <typename T>
  static T* Acquire() {
    CheckType<T>();
    // Collections live for the whole run, so each type looks its own up once.
    static const detail::PoolType type = TypeOf(typeid(T));
    if (detail::LocalList* list = detail::FastList(type.slot)) [[likely]]
      if (IReference* r = list->TryAcquire()) [[likely]]
        return static_cast<T*>(r);
    return static_cast<T*>(AcquireFrom(*type.collection, &Make<T>));
  }

  /// Clears `reference` and keeps it for reuse. Null is a NullReferenceError; a record that
  /// is not in use (released twice, or not from the pool) is an InvalidOperationError.
  static void Release(IReference* reference) {
    // Only records the pool handed out are ever in use: one it never saw is not.
    if (reference == nullptr ||
        reference->poolState_.load(std::memory_order_acquire) != IReference::kInUse) [[unlikely]]
      RefuseRelease(reference);
    // Marked before Clear, so that a Clear releasing this very record again is refused.
    reference->poolState_.store(IReference::kReleasing, std::memory_order_relaxed);
    // Clear runs outside any lock because a record's Clear often releases the records it holds.
    try {
      reference->Clear();
    } catch (...) {
      DropUncleared(reference);
      throw;
    }
    reference->poolState_.store(IReference::kFree, std::memory_order_release);
    if (detail::LocalList* list = detail::FastList(reference->poolSlot_)) [[likely]]
      if (list->TryKeep(reference)) [[likely]]
        return;
    Keep(reference);
  }

  /// Release that logs a refusal at error level instead of throwing; true when released.
  static bool TryRelease(IReference* reference) noexcept {
    try {
      Release(reference);
      return true;
    } catch (...) {
      LogRefusal();
      return false;
    }
  }

  /// Makes `count` free records of type T ahead of use.
  template <typename T>
  static void Add(std::size_t count) {
    CheckType<T>();
    AddImpl(typeid(T), &Make<T>, count);
  }

  /// Deletes up to `count` free records of type T (as many as are free when fewer): this
  /// thread's cached ones first, then the shared ones; other threads' caches keep theirs.
  template <typename T>
  static void Remove(std::size_t count) {
    CheckType<T>();
    RemoveImpl(typeid(T), count);
  }

  /// Deletes every free record of type T.
  template <typename T>
  static void RemoveAll() {
    CheckType<T>();
    RemoveImpl(typeid(T), static_cast<std::size_t>(-1));
  }

  /// Counts of type T's collection (all zero when the type was never used).
  template <typename T>
  static ReferencePoolInfo GetInfo() {
    return InfoImpl(typeid(T));
  }

  /// Counts of every collection.
  static std::vector<ReferencePoolInfo> GetAllInfos();

  /// Number of record types the pool has seen.
  static std::size_t Count();

  /// Deletes every free record of every type and restarts the counters. Records in use stay
  /// their users' and may still be released afterwards. Records cached by other threads are
  /// deleted when that thread next uses the pool, or ends; they are no longer counted.
  static void ClearAll();

 private:
  using Factory = IReference* (*)();

  template <typename T>
  static void CheckType() {
    static_assert(std::is_base_of_v<IReference, T>, "a pooled record derives from IReference");
    static_assert(!std::is_abstract_v<T>, "a pooled record type must be concrete");
    static_assert(std::is_default_constructible_v<T>, "a pooled record is default constructible");
  }
  template <typename T>
  static IReference* Make() {
    return new T();
  }

  static detail::PoolType TypeOf(std::type_index type);
  static IReference* AcquireFrom(detail::PoolCollection& collection, Factory make);
  [[noreturn]] static void RefuseRelease(const IReference* reference);
  // Logs the exception being handled, which refused a release.
  static void LogRefusal() noexcept;
  // A record whose Clear threw is in an unknown state: deleted, never handed out again.
  static void DropUncleared(IReference* reference) noexcept;
  // Keeps a cleared record where the fast path could not.
  static void Keep(IReference* reference) noexcept;
  static void AddImpl(std::type_index type, Factory make, std::size_t count);
  static void RemoveImpl(std::type_index type, std::size_t count);
  static ReferencePoolInfo InfoImpl(std::type_index type);
};

/// Releases a pooled record to the pool when it goes out of scope. Move-only.
template <typename T>
class PooledReference {
 public:
  PooledReference() = default;
  /// Takes over `reference`, which must come from ReferencePool::Acquire.
  explicit PooledReference(T* reference) noexcept : ref_(reference) {}
  PooledReference(PooledReference&& o) noexcept : ref_(std::exchange(o.ref_, nullptr)) {}
  PooledReference& operator=(PooledReference&& o) noexcept {
    if (this != &o) {
      if (ref_) ReferencePool::TryRelease(ref_);
      ref_ = std::exchange(o.ref_, nullptr);
    }
    return *this;
  }
  PooledReference(const PooledReference&) = delete;
  PooledReference& operator=(const PooledReference&) = delete;
  ~PooledReference() {
    if (ref_) ReferencePool::TryRelease(ref_);
  }

  /// Acquires a record of type T from the pool.
  static PooledReference Acquire() { return PooledReference(ReferencePool::Acquire<T>()); }

  /// The held record, or null.
  T* Get() const noexcept { return ref_; }
  /// Member access to the held record.
  T* operator->() const noexcept { return ref_; }
  /// The held record.
  T& operator*() const noexcept { return *ref_; }
  /// True while a record is held.
  explicit operator bool() const noexcept { return ref_ != nullptr; }

  /// Gives the record up without releasing it; the caller now releases it.
  T* Detach() noexcept { return std::exchange(ref_, nullptr); }

  /// Releases the record now, if one is held.
  void Reset() {
    if (T* r = std::exchange(ref_, nullptr)) ReferencePool::Release(r);
  }

 private:
  T* ref_ = nullptr;
};

}  // namespace ruvo::framework
