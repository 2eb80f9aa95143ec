#include "framework/pool/reference_pool.h"

#include <algorithm>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

#include "common/errors.h"
#include "framework/log/log.h"

namespace ruvo::framework {

namespace detail {

// Held for a batch move between a thread's cache and the shared list, so a spinning waiter
// wastes next to nothing; a waiter that does spin for long yields its core.
class SpinLock {
 public:
  void lock() noexcept {
    for (int spins = 0; flag_.exchange(true, std::memory_order_acquire); ++spins) {
      while (flag_.load(std::memory_order_relaxed)) {
        if (++spins > 64) std::this_thread::yield();
      }
    }
  }
  void unlock() noexcept { flag_.store(false, std::memory_order_release); }

 private:
  std::atomic<bool> flag_{false};
};

// The counters of a collection, or one thread's share of them.
struct Counts {
  std::size_t acquire = 0, release = 0, add = 0, remove = 0;
  std::size_t dropped = 0;  // records deleted because their Clear threw
};

struct LocalList;

struct PoolCollection {
  PoolCollection(std::type_index t, std::size_t i) : type(t), index(i) {}
  const std::type_index type;
  const std::size_t index;  // dense, so a thread finds its list of this type by index

  SpinLock lock;  // guards unused, shared, inUseCarry
  std::vector<IReference*> unused;  // free records not in a thread's cache; owned by the pool
  Counts shared;  // work done without a cache, and the shares of threads that have ended
  // Records in use when the counters last restarted: they stay counted as in use.
  std::ptrdiff_t inUseCarry = 0;

  std::mutex listsMutex;  // guards lists; taken before lock
  std::vector<LocalList*> lists;  // the caches of live threads for this type
};

// Unlinks every record of `list`, in a vector.
std::vector<IReference*> TakeAll(LocalList& list) {
  std::vector<IReference*> out;
  out.reserve(list.Size());
  while (!list.Empty()) out.push_back(list.Pop());
  return out;
}

// Catches `list` up with a ClearAll run elsewhere: its records and counts are dropped.
[[gnu::noinline]] void Resync(LocalList& list) {
  // Cleared first: a ClearAll that comes while this one is handled marks the list again.
  list.room.store(LocalList::kCapacity, std::memory_order_release);
  std::vector<IReference*> gone = TakeAll(list);
  list.acquire.Set(0);
  list.release.Set(0);
  list.add.Set(0);
  list.dropped.Set(0);
  // Destructors run once the list is consistent: one may release records of this type.
  for (IReference* r : gone) delete r;
}

inline void Sync(LocalList& list) {
  if (list.Stale()) [[unlikely]]
    Resync(list);
}

constinit thread_local LocalList* t_fastLists[kFastSlots + 1] = {};

}  // namespace detail

namespace {

using Collection = detail::PoolCollection;
using detail::Counts;
using detail::LocalList;

// Collections are made on first use and never erased, so a Collection* stays valid without
// holding the registry lock.
class Registry {
 public:
  ~Registry() {
    for (auto& [type, c] : collections_)
      for (IReference* r : c->unused) delete r;
  }

  Collection& Get(std::type_index type) {
    std::lock_guard lock(mutex_);
    auto& slot = collections_[type];
    if (!slot) slot = std::make_unique<Collection>(type, collections_.size() - 1);
    return *slot;
  }
  Collection* Find(std::type_index type) {
    std::lock_guard lock(mutex_);
    auto it = collections_.find(type);
    return it == collections_.end() ? nullptr : it->second.get();
  }
  std::vector<Collection*> All() {
    std::lock_guard lock(mutex_);
    std::vector<Collection*> out;
    out.reserve(collections_.size());
    for (auto& [type, c] : collections_) out.push_back(c.get());
    return out;
  }

 private:
  std::mutex mutex_;
  std::map<std::type_index, std::unique_ptr<Collection>> collections_;
};

Registry& GetRegistry() {
  static Registry registry;
  return registry;
}

// A thread's lists, one per type it used. When the thread ends, its free records and counts
// go to the shared side of their collections.
class ThreadCache {
 public:
  ThreadCache() = default;
  ThreadCache(const ThreadCache&) = delete;
  ThreadCache& operator=(const ThreadCache&) = delete;
  ~ThreadCache() {
    for (auto& list : owned_) Retire(*list);
  }

  /// This thread's list for `c`, or null before its first use.
  LocalList* Find(const Collection& c) const noexcept {
    return c.index < byIndex_.size() ? byIndex_[c.index] : nullptr;
  }

  LocalList& ListOf(Collection& c) {
    if (LocalList* list = Find(c)) return *list;
    if (c.index >= byIndex_.size()) byIndex_.resize(c.index + 1, nullptr);
    owned_.reserve(owned_.size() + 1);
    auto list = std::make_unique<LocalList>(c);
    {
      std::lock_guard lock(c.listsMutex);
      c.lists.push_back(list.get());
    }
    byIndex_[c.index] = list.get();
    if (c.index < detail::kFastSlots) detail::t_fastLists[c.index] = list.get();
    owned_.push_back(std::move(list));
    return *byIndex_[c.index];
  }

  std::vector<LocalList*> Lists() const {
    std::vector<LocalList*> out;
    for (const auto& list : owned_) out.push_back(list.get());
    return out;
  }

 private:
  static void Retire(LocalList& list) {
    Collection& c = list.home;
    std::vector<IReference*> gone;
    {
      std::lock_guard lists(c.listsMutex);
      std::erase(c.lists, &list);
      std::lock_guard lock(c.lock);
      gone = TakeAll(list);
      if (!list.Stale()) {
        c.shared.acquire += list.acquire.Get();
        c.shared.release += list.release.Get();
        c.shared.add += list.add.Get();
        c.shared.dropped += list.dropped.Get();
        c.unused.insert(c.unused.end(), gone.begin(), gone.end());
        gone.clear();
      }
    }
    for (IReference* r : gone) delete r;
  }

  std::vector<std::unique_ptr<LocalList>> owned_;
  std::vector<LocalList*> byIndex_;  // by collection index, null where not yet made
};

// Null before the thread's first use of the pool, and again once its cache has been torn
// down (a record released by a late destructor then goes to the shared list).
thread_local ThreadCache* t_cache = nullptr;
thread_local bool t_cacheEnded = false;

struct ThreadCacheOwner {
  ThreadCache cache;
  ThreadCacheOwner() { t_cache = &cache; }
  ~ThreadCacheOwner() {
    // Records released from here on (by destructors that run later) go to the shared lists.
    for (LocalList*& list : detail::t_fastLists) list = nullptr;
    t_cache = nullptr;
    t_cacheEnded = true;
  }
};

ThreadCache* CacheOfThisThread() {
  if (t_cache != nullptr) [[likely]]
    return t_cache;
  if (t_cacheEnded) return nullptr;
  thread_local ThreadCacheOwner owner;
  return t_cache;
}

[[gnu::noinline]] LocalList* MakeListOfThisThread(Collection& c) {
  ThreadCache* cache = CacheOfThisThread();
  return cache != nullptr ? &cache->ListOf(c) : nullptr;
}

// This thread's list for `c`, made on first use; null once the thread's cache has ended.
// The common case is two loads and a compare, inline.
inline LocalList* ListOfThisThread(Collection& c) {
  if (ThreadCache* cache = t_cache) [[likely]]
    if (LocalList* list = cache->Find(c)) [[likely]]
      return list;
  return MakeListOfThisThread(c);
}

// Moves up to a batch of the shared free records into `list`; false when there were none.
bool Refill(LocalList& list) {
  Collection& c = list.home;
  std::lock_guard lock(c.lock);
  if (c.unused.empty()) return false;
  for (std::size_t n = std::min(LocalList::kBatch, c.unused.size()); n > 0; --n) {
    list.Push(c.unused.back());
    c.unused.pop_back();
  }
  return true;
}

// Moves a batch of `list`'s free records to the shared list, making room for one more.
void Spill(LocalList& list) {
  Collection& c = list.home;
  std::lock_guard lock(c.lock);
  c.unused.reserve(c.unused.size() + LocalList::kBatch);  // the only call that can throw
  for (std::size_t n = LocalList::kBatch; n > 0; --n) c.unused.push_back(list.Pop());
}

// The collection's counts as seen now: the shared side plus every live cache that ClearAll
// has not dropped. Callers hold c.listsMutex and c.lock.
ReferencePoolInfo Snapshot(Collection& c) {
  Counts total = c.shared;
  std::size_t unused = c.unused.size();
  for (const LocalList* l : c.lists) {
    if (l->Stale()) continue;
    total.acquire += l->acquire.Get();
    total.release += l->release.Get();
    total.add += l->add.Get();
    total.dropped += l->dropped.Get();
    unused += l->freeCount.Get();
  }
  ReferencePoolInfo info;
  info.type = c.type;
  info.typeName = c.type.name();
  info.unusedCount = unused;
  const std::ptrdiff_t inUse = c.inUseCarry + static_cast<std::ptrdiff_t>(total.acquire) -
                               static_cast<std::ptrdiff_t>(total.release) -
                               static_cast<std::ptrdiff_t>(total.dropped);
  info.usingCount = inUse > 0 ? static_cast<std::size_t>(inUse) : 0;
  info.acquireCount = total.acquire;
  info.releaseCount = total.release;
  info.addCount = total.add;
  info.removeCount = total.remove + total.dropped;
  return info;
}

// The fast slot of collection `c`'s records.
std::uint8_t SlotOf(const Collection& c) noexcept {
  return c.index < detail::kFastSlots ? static_cast<std::uint8_t>(c.index) : detail::kNoSlot;
}

}  // namespace

detail::PoolType ReferencePool::TypeOf(std::type_index type) {
  Collection& c = GetRegistry().Get(type);
  return {&c, SlotOf(c)};
}

IReference* ReferencePool::AcquireFrom(Collection& c, Factory make) {
  LocalList* list = ListOfThisThread(c);
  if (list != nullptr) [[likely]] {
    // A ClearAll on another thread may mark the list stale between the sync and the take, and
    // a stale list hands nothing out: sync again and retry rather than return null.
    for (;;) {
      Sync(*list);
      if (list->Empty() && !Refill(*list)) break;
      if (IReference* r = list->TryAcquire()) [[likely]]
        return r;
    }
  } else {
    std::lock_guard lock(c.lock);
    if (!c.unused.empty()) {
      IReference* r = c.unused.back();
      c.unused.pop_back();
      ++c.shared.acquire;
      r->poolState_.store(IReference::kInUse, std::memory_order_relaxed);
      return r;
    }
  }
  // Constructed outside any lock: a constructor may acquire records of its own type.
  IReference* r = make();
  r->poolHome_ = &c;
  r->poolSlot_ = SlotOf(c);
  r->poolState_.store(IReference::kInUse, std::memory_order_relaxed);
  if (list != nullptr) {
    list->acquire.Add();
    list->add.Add();
  } else {
    std::lock_guard lock(c.lock);
    ++c.shared.acquire;
    ++c.shared.add;
  }
  return r;
}

void ReferencePool::RefuseRelease(const IReference* reference) {
  if (reference == nullptr) throw NullReferenceError("Reference is invalid.");
  const std::string typeName = typeid(*reference).name();
  if (reference->poolHome_ == nullptr)
    throw InvalidOperationError("The record of type '" + typeName +
                                "' was not acquired from the reference pool.");
  throw InvalidOperationError("The record of type '" + typeName + "' has been released already.");
}

void ReferencePool::DropUncleared(IReference* reference) noexcept {
  Collection& c = *reference->poolHome_;
  delete reference;
  // Counted where it cannot fail: this thread's existing cache, else the shared side.
  ThreadCache* cache = t_cache;
  if (LocalList* list = cache != nullptr ? cache->Find(c) : nullptr) {
    list->dropped.Add();
  } else {
    std::lock_guard lock(c.lock);
    ++c.shared.dropped;
  }
}

void ReferencePool::Keep(IReference* reference) noexcept {
  Collection& c = *reference->poolHome_;
  try {
    if (LocalList* list = ListOfThisThread(c)) [[likely]] {
      // As in AcquireFrom: a list marked stale after the sync refuses the record, which would
      // then be neither kept nor deleted.
      for (;;) {
        Sync(*list);
        if (list->Size() >= LocalList::kCapacity) Spill(*list);
        if (list->TryKeep(reference)) [[likely]]
          return;
      }
    }
    // This thread's caches have been torn down.
    std::lock_guard lock(c.lock);
    c.unused.push_back(reference);
    ++c.shared.release;
    return;
  } catch (...) {
    // Out of memory for the list that would hold it: the release still succeeds, and the
    // record, free and cleared, is deleted instead of kept.
  }
  delete reference;
  std::lock_guard lock(c.lock);
  ++c.shared.release;
  ++c.shared.remove;
}

void ReferencePool::LogRefusal() noexcept {
  try {
    throw;
  } catch (const std::exception& e) {
    Log::Error("Reference pool refused a release: {0}", e.what());
  } catch (...) {
    Log::Error("Reference pool refused a release.");
  }
}

void ReferencePool::AddImpl(std::type_index type, Factory make, std::size_t count) {
  Collection& c = GetRegistry().Get(type);
  std::vector<std::unique_ptr<IReference>> made;
  made.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    made.emplace_back(make());
    made.back()->poolHome_ = &c;
    made.back()->poolSlot_ = SlotOf(c);
    made.back()->poolState_.store(IReference::kFree, std::memory_order_relaxed);
  }
  std::lock_guard lock(c.lock);
  c.unused.reserve(c.unused.size() + count);
  for (auto& r : made) c.unused.push_back(r.release());
  c.shared.add += count;
}

void ReferencePool::RemoveImpl(std::type_index type, std::size_t count) {
  Collection* c = GetRegistry().Find(type);
  if (c == nullptr) return;
  std::vector<std::unique_ptr<IReference>> doomed;
  // This thread's cached records first, then the shared ones. Other threads' caches keep
  // theirs: they are reached only by their own thread.
  if (LocalList* list = ListOfThisThread(*c)) {
    Sync(*list);
    while (doomed.size() < count && !list->Empty()) doomed.emplace_back(list->Pop());
  }
  std::lock_guard lock(c->lock);
  while (doomed.size() < count && !c->unused.empty()) {
    doomed.emplace_back(c->unused.back());
    c->unused.pop_back();
  }
  c->shared.remove += doomed.size();
  // Destructors run after the lock is let go (doomed is declared first): a record may hold
  // pooled records of its own type.
}

ReferencePoolInfo ReferencePool::InfoImpl(std::type_index type) {
  Collection* c = GetRegistry().Find(type);
  if (c == nullptr) {
    ReferencePoolInfo info;
    info.type = type;
    info.typeName = type.name();
    return info;
  }
  std::lock_guard lists(c->listsMutex);
  std::lock_guard lock(c->lock);
  return Snapshot(*c);
}

std::vector<ReferencePoolInfo> ReferencePool::GetAllInfos() {
  std::vector<ReferencePoolInfo> out;
  for (Collection* c : GetRegistry().All()) {
    std::lock_guard lists(c->listsMutex);
    std::lock_guard lock(c->lock);
    out.push_back(Snapshot(*c));
  }
  return out;
}

std::size_t ReferencePool::Count() { return GetRegistry().All().size(); }

void ReferencePool::ClearAll() {
  std::vector<std::unique_ptr<IReference>> doomed;
  for (Collection* c : GetRegistry().All()) {
    std::lock_guard lists(c->listsMutex);
    std::lock_guard lock(c->lock);
    // Records in use stay counted: they are still the pool's to take back.
    c->inUseCarry = static_cast<std::ptrdiff_t>(Snapshot(*c).usingCount);
    for (IReference* r : c->unused) doomed.emplace_back(r);
    c->unused.clear();
    c->shared = detail::Counts{};
    for (LocalList* l : c->lists) l->MarkStale();
  }
  // This thread's caches let their records go now; other threads' on their next use of the
  // pool, or when they end.
  if (ThreadCache* cache = CacheOfThisThread())
    for (LocalList* list : cache->Lists()) Sync(*list);
}

}  // namespace ruvo::framework
