#include "framework/reference_pool.h"

#include <algorithm>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

#include "common/errors.h"
#include "framework/log.h"

namespace ruvo::framework {

namespace detail {

// Held for a push or a pop only, so a spinning waiter wastes next to nothing; a waiter that
// does spin for long yields its core.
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

struct PoolCollection {
  explicit PoolCollection(std::type_index t) : type(t) {}
  std::type_index type;
  SpinLock lock;
  std::vector<IReference*> unused;  // owned by the pool
  std::size_t inUse = 0;
  std::size_t acquire = 0, release = 0, add = 0, remove = 0;

  ReferencePoolInfo Info() const {
    ReferencePoolInfo info;
    info.type = type;
    info.typeName = type.name();
    info.unusedCount = unused.size();
    info.usingCount = inUse;
    info.acquireCount = acquire;
    info.releaseCount = release;
    info.addCount = add;
    info.removeCount = remove;
    return info;
  }
};

}  // namespace detail

namespace {

using Collection = detail::PoolCollection;

// Collections are made on first use and never erased, so a Collection* stays valid without
// holding the registry lock; only the per-type lock is held while a collection changes.
class Registry {
 public:
  ~Registry() {
    for (auto& [type, c] : collections_)
      for (IReference* r : c->unused) delete r;
  }

  Collection& Get(std::type_index type) {
    std::lock_guard lock(mutex_);
    auto& slot = collections_[type];
    if (!slot) slot = std::make_unique<Collection>(type);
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

}  // namespace

detail::PoolCollection& ReferencePool::CollectionOf(std::type_index type) {
  return GetRegistry().Get(type);
}

IReference* ReferencePool::AcquireFrom(Collection& c, Factory make) {
  {
    std::lock_guard lock(c.lock);
    ++c.acquire;
    ++c.inUse;
    if (!c.unused.empty()) {
      IReference* r = c.unused.back();
      c.unused.pop_back();
      r->poolState_.store(IReference::kInUse, std::memory_order_relaxed);
      return r;
    }
  }
  // Construct outside the lock: a constructor may acquire records of its own type.
  IReference* r;
  try {
    r = make();
  } catch (...) {
    std::lock_guard lock(c.lock);
    --c.inUse;
    throw;
  }
  r->poolHome_ = &c;
  r->poolState_.store(IReference::kInUse, std::memory_order_relaxed);
  std::lock_guard lock(c.lock);
  ++c.add;
  return r;
}

void ReferencePool::Release(IReference* reference) {
  if (reference == nullptr) throw NullReferenceError("Reference is invalid.");
  Collection* c = reference->poolHome_;
  // Only one releaser can take a record out of use; a second one sees it free or leaving.
  std::uint8_t state = IReference::kInUse;
  if (c == nullptr || !reference->poolState_.compare_exchange_strong(
                          state, IReference::kReleasing, std::memory_order_acq_rel)) {
    const std::string typeName = typeid(*reference).name();
    if (c != nullptr && (state == IReference::kFree || state == IReference::kReleasing)) {
      throw InvalidOperationError("The record of type '" + typeName +
                                  "' has been released already.");
    }
    throw InvalidOperationError("The record of type '" + typeName +
                                "' was not acquired from the reference pool.");
  }
  // Clear runs unlocked because a record's Clear often releases the records it holds.
  try {
    reference->Clear();
  } catch (...) {
    // A record whose Clear failed is in an unknown state: do not hand it out again.
    delete reference;
    std::lock_guard lock(c->lock);
    --c->inUse;
    ++c->remove;
    throw;
  }
  std::lock_guard lock(c->lock);
  --c->inUse;
  ++c->release;
  reference->poolState_.store(IReference::kFree, std::memory_order_relaxed);
  c->unused.push_back(reference);
}

bool ReferencePool::TryRelease(IReference* reference) noexcept {
  try {
    Release(reference);
    return true;
  } catch (const std::exception& e) {
    Log::Error("Reference pool refused a release: {0}", e.what());
  } catch (...) {
    Log::Error("Reference pool refused a release.");
  }
  return false;
}

void ReferencePool::AddImpl(std::type_index type, Factory make, std::size_t count) {
  Collection& c = GetRegistry().Get(type);
  std::vector<std::unique_ptr<IReference>> made;
  made.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    made.emplace_back(make());
    made.back()->poolHome_ = &c;
    made.back()->poolState_.store(IReference::kFree, std::memory_order_relaxed);
  }
  std::lock_guard lock(c.lock);
  c.unused.reserve(c.unused.size() + count);
  for (auto& r : made) {
    c.unused.push_back(r.release());
    ++c.add;
  }
}

void ReferencePool::RemoveImpl(std::type_index type, std::size_t count) {
  Collection* c = GetRegistry().Find(type);
  if (c == nullptr) return;
  std::vector<std::unique_ptr<IReference>> doomed;
  {
    std::lock_guard lock(c->lock);
    const std::size_t n = std::min(count, c->unused.size());
    for (std::size_t i = 0; i < n; ++i) {
      doomed.emplace_back(c->unused.back());
      c->unused.pop_back();
    }
    c->remove += n;
  }
  // Destructors run unlocked: a record may hold pooled records of its own type.
}

ReferencePoolInfo ReferencePool::InfoImpl(std::type_index type) {
  Collection* c = GetRegistry().Find(type);
  if (c == nullptr) {
    ReferencePoolInfo info;
    info.type = type;
    info.typeName = type.name();
    return info;
  }
  std::lock_guard lock(c->lock);
  return c->Info();
}

std::vector<ReferencePoolInfo> ReferencePool::GetAllInfos() {
  std::vector<ReferencePoolInfo> out;
  for (Collection* c : GetRegistry().All()) {
    std::lock_guard lock(c->lock);
    out.push_back(c->Info());
  }
  return out;
}

std::size_t ReferencePool::Count() { return GetRegistry().All().size(); }

void ReferencePool::ClearAll() {
  std::vector<std::unique_ptr<IReference>> doomed;
  for (Collection* c : GetRegistry().All()) {
    std::lock_guard lock(c->lock);
    for (IReference* r : c->unused) doomed.emplace_back(r);
    c->unused.clear();
    // Records in use stay counted: they are still the pool's to take back.
    c->acquire = c->release = c->add = c->remove = 0;
  }
}

}  // namespace ruvo::framework
