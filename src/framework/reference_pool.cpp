#include "framework/reference_pool.h"

#include <algorithm>
#include <map>
#include <memory>
#include <mutex>
#include <unordered_set>

#include "common/errors.h"
#include "framework/log.h"

namespace ruvo::framework {
namespace {

struct Collection {
  explicit Collection(std::type_index t) : type(t) {}
  std::type_index type;
  std::mutex mutex;
  std::vector<IReference*> unused;            // owned by the pool
  std::unordered_set<IReference*> unusedSet;  // same records, for the double-release check
  std::unordered_set<IReference*> inUse;      // owned by their users
  std::size_t acquire = 0, release = 0, add = 0, remove = 0;

  IReference* PopUnused() {
    IReference* r = unused.back();
    unused.pop_back();
    unusedSet.erase(r);
    return r;
  }
  void PushUnused(IReference* r) {
    unused.push_back(r);
    unusedSet.insert(r);
  }
  ReferencePoolInfo Info() const {
    ReferencePoolInfo info;
    info.type = type;
    info.typeName = type.name();
    info.unusedCount = unused.size();
    info.usingCount = inUse.size();
    info.acquireCount = acquire;
    info.releaseCount = release;
    info.addCount = add;
    info.removeCount = remove;
    return info;
  }
};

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

IReference* ReferencePool::AcquireImpl(std::type_index type, Factory make) {
  Collection& c = GetRegistry().Get(type);
  {
    std::lock_guard lock(c.mutex);
    ++c.acquire;
    if (!c.unused.empty()) {
      IReference* r = c.PopUnused();
      c.inUse.insert(r);
      return r;
    }
  }
  // Construct outside the lock: a constructor may acquire records of its own type.
  IReference* r = make();
  std::lock_guard lock(c.mutex);
  ++c.add;
  c.inUse.insert(r);
  return r;
}

void ReferencePool::Release(IReference* reference) {
  if (reference == nullptr) throw NullReferenceError("Reference is invalid.");
  const std::type_index type = typeid(*reference);
  Collection* c = GetRegistry().Find(type);
  {
    if (c == nullptr) {
      throw InvalidOperationError("Reference pool does not know the record of type '" +
                                  std::string(type.name()) + "'; it was not acquired from it.");
    }
    std::lock_guard lock(c->mutex);
    if (c->inUse.erase(reference) == 0) {
      if (c->unusedSet.count(reference) != 0) {
        throw InvalidOperationError("The record of type '" + std::string(type.name()) +
                                    "' has been released already.");
      }
      throw InvalidOperationError("The record of type '" + std::string(type.name()) +
                                  "' was not acquired from the reference pool.");
    }
  }
  // The record is now in neither set, so no other thread can reach it through the pool; Clear
  // runs unlocked because a record's Clear often releases the records it holds.
  try {
    reference->Clear();
  } catch (...) {
    // A record whose Clear failed is in an unknown state: do not hand it out again.
    delete reference;
    std::lock_guard lock(c->mutex);
    ++c->remove;
    throw;
  }
  std::lock_guard lock(c->mutex);
  ++c->release;
  c->PushUnused(reference);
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
  for (std::size_t i = 0; i < count; ++i) made.emplace_back(make());
  std::lock_guard lock(c.mutex);
  c.unused.reserve(c.unused.size() + count);
  for (auto& r : made) {
    c.PushUnused(r.release());
    ++c.add;
  }
}

void ReferencePool::RemoveImpl(std::type_index type, std::size_t count) {
  Collection* c = GetRegistry().Find(type);
  if (c == nullptr) return;
  std::vector<std::unique_ptr<IReference>> doomed;
  {
    std::lock_guard lock(c->mutex);
    const std::size_t n = std::min(count, c->unused.size());
    for (std::size_t i = 0; i < n; ++i) doomed.emplace_back(c->PopUnused());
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
  std::lock_guard lock(c->mutex);
  return c->Info();
}

std::vector<ReferencePoolInfo> ReferencePool::GetAllInfos() {
  std::vector<ReferencePoolInfo> out;
  for (Collection* c : GetRegistry().All()) {
    std::lock_guard lock(c->mutex);
    out.push_back(c->Info());
  }
  return out;
}

std::size_t ReferencePool::Count() { return GetRegistry().All().size(); }

void ReferencePool::ClearAll() {
  std::vector<std::unique_ptr<IReference>> doomed;
  for (Collection* c : GetRegistry().All()) {
    std::lock_guard lock(c->mutex);
    for (IReference* r : c->unused) doomed.emplace_back(r);
    c->unused.clear();
    c->unusedSet.clear();
    c->acquire = c->release = c->add = c->remove = 0;
  }
}

}  // namespace ruvo::framework
