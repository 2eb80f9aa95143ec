/*
 * Keeps named objects for reuse and decides when unused ones are let go. Register adds an object,
 * SpawnObject hands out an unused one by name and Unspawn takes it back; Register, Unspawn, a
 * change of capacity or expire time, and the timer in Update all end in the same release pass.
 * That pass first drops objects whose target is gone, then the expired ones, then more until the
 * pool fits its capacity. Ages are measured on clock_, which only Update advances.
 */
#include "framework/object_pool/object_pool.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <utility>

#include "common/errors.h"
#include "engine/object.h"
#include "framework/log/log.h"

namespace ruvo::framework {

namespace {

void CheckSeconds(float seconds, const char* what) {
  // NaN needs its own test, as it compares false with everything. Infinity passes, and as an
  // expire time it means that no object expires.
  if (std::isnan(seconds) || seconds < 0.0f) {
    throw ArgumentOutOfRangeError(std::string("The object pool's ") + what +
                                  " must be a number of seconds >= 0.");
  }
}

}  // namespace

ObjectPoolBase::ObjectPoolBase(std::string name, std::type_index type, int capacity,
                               float expireTime, float autoReleaseInterval, int priority)
    : name_(std::move(name)),
      type_(type),
      capacity_(0),
      expireTime_(0.0f),
      autoReleaseInterval_(0.0f),
      priority_(priority) {
  if (capacity < 0) throw ArgumentOutOfRangeError("The object pool's capacity must be >= 0.");
  CheckSeconds(expireTime, "expire time");
  CheckSeconds(autoReleaseInterval, "auto-release interval");
  capacity_ = capacity;
  expireTime_ = expireTime;
  autoReleaseInterval_ = autoReleaseInterval;
}

ObjectPoolBase::~ObjectPoolBase() { Shutdown(); }

int ObjectPoolBase::CanReleaseCount() const {
  int n = 0;
  for (const Entry& e : objects_) n += Releasable(e) ? 1 : 0;
  return n;
}

int ObjectPoolBase::SpawnedCount() const {
  int n = 0;
  for (const Entry& e : objects_) n += e.spawned ? 1 : 0;
  return n;
}

void ObjectPoolBase::SetCapacity(int capacity) {
  if (capacity < 0) throw ArgumentOutOfRangeError("The object pool's capacity must be >= 0.");
  capacity_ = capacity;
  // Applied at once: cutting the capacity to 4 with 10 objects, 3 of them spawned and the rest
  // releasable, lets 6 go.
  Release();
}

void ObjectPoolBase::SetExpireTime(float seconds) {
  CheckSeconds(seconds, "expire time");
  expireTime_ = seconds;
  Release();
}

void ObjectPoolBase::SetAutoReleaseInterval(float seconds) {
  CheckSeconds(seconds, "auto-release interval");
  autoReleaseInterval_ = seconds;
}

bool ObjectPoolBase::Releasable(const Entry& entry) const {
  return !entry.spawned && !entry.object->Locked() && entry.object->CustomCanReleaseFlag();
}

std::size_t ObjectPoolBase::IndexOf(const engine::Object* target) const {
  for (std::size_t i = 0; i < objects_.size(); ++i) {
    // An object whose target was destroyed also reads as null, so without the null test a null
    // argument would match it.
    if (target != nullptr && objects_[i].object->Target() == target) return i;
  }
  return objects_.size();
}

// Until the checks have passed the pool has not taken the object, so after a throw it is still the
// caller's.
void ObjectPoolBase::Register(ObjectBase* object, bool spawned) {
  if (object == nullptr) throw NullReferenceError("Register refused: the object is null.");
  if (!object->TargetAlive()) {
    throw ArgumentError("Register refused: the object has no target (object pool '" + name_ +
                        "').");
  }
  DropLost();
  if (IndexOf(object->Target()) != objects_.size()) {
    throw ArgumentError("Register refused: the target is already in the object pool '" + name_ +
                        "'.");
  }
  // The target check above does not catch an object that was initialised again with a different
  // target while in the pool.
  for (const Entry& e : objects_) {
    if (e.object == object) {
      throw ArgumentError("Register refused: the object is already in the object pool '" + name_ +
                          "'.");
    }
  }
  object->lastUseTime_ = clock_;
  objects_.push_back({object, spawned});
  if (spawned) {
    try {
      object->OnSpawn();
    } catch (const std::exception& e) {
      Log::Error("Object pool '{0}': OnSpawn failed: {1}", name_, e.what());
    }
  }
  // May release the new object itself: with an expire time of 0, one registered unspawned,
  // unlocked and willing has expired already and is gone on return.
  Release();
}

bool ObjectPoolBase::CanSpawn(std::string_view name) const {
  for (const Entry& e : objects_) {
    // Being const, this cannot drop lost objects as SpawnObject does, so it skips them here.
    if (!e.spawned && e.object->TargetAlive() && e.object->Name() == name) return true;
  }
  return false;
}

ObjectBase* ObjectPoolBase::SpawnObject(std::string_view name) {
  DropLost();
  // The one unused last: its target is the most likely to be warm and in place.
  Entry* pick = nullptr;
  for (Entry& e : objects_) {
    if (e.spawned || e.object->Name() != name) continue;
    // On equal times the later entry wins: last uses of 5, 8 and 8 pick the third.
    if (pick == nullptr || e.object->LastUseTime() >= pick->object->LastUseTime()) pick = &e;
  }
  if (pick == nullptr) return nullptr;
  pick->spawned = true;
  // Copied out of the entry, because a hook that changes the list could leave `pick` dangling. If
  // the hook throws, the object still counts as spawned and is returned.
  ObjectBase* object = pick->object;
  object->lastUseTime_ = clock_;
  try {
    object->OnSpawn();
  } catch (const std::exception& e) {
    Log::Error("Object pool '{0}': OnSpawn failed: {1}", name_, e.what());
  }
  return object;
}

bool ObjectPoolBase::Unspawn(const engine::Object* target) {
  const std::size_t i = IndexOf(target);
  if (target == nullptr || i == objects_.size() || !objects_[i].spawned) {
    Log::Warning("Unspawn refused: the target is not a spawned object of the object pool '{0}'.",
                 name_);
    return false;
  }
  Entry& entry = objects_[i];
  entry.spawned = false;
  // The expire time counts from the return, not from the spawn.
  entry.object->lastUseTime_ = clock_;
  try {
    entry.object->OnUnspawn();
  } catch (const std::exception& e) {
    Log::Error("Object pool '{0}': OnUnspawn failed: {1}", name_, e.what());
  }
  // Can release the object just returned, so the caller should not rely on the target after this
  // call.
  Release();
  return true;
}

bool ObjectPoolBase::Unspawn(const ObjectBase* object) {
  for (const Entry& e : objects_) {
    // The pointer is used only once it is found in the list. If its target is gone, Target() is
    // null and the call is refused.
    if (e.object == object) return Unspawn(object->Target());
  }
  Log::Warning("Unspawn refused: the object is not in the object pool '{0}'.", name_);
  return false;
}

bool ObjectPoolBase::SetLocked(const engine::Object* target, bool locked) {
  const std::size_t i = IndexOf(target);
  if (i == objects_.size()) return false;
  // Unlocking releases nothing by itself; the next release pass takes the object into account.
  objects_[i].object->SetLocked(locked);
  return true;
}

void ObjectPoolBase::Release() {
  DropLost();
  // Negative when the pool is below capacity, for example 3 - 5 = -2; then only expired objects
  // go.
  ReleaseExpiredThen(Count() - capacity_);
}

void ObjectPoolBase::Release(int toReleaseCount) {
  DropLost();
  ReleaseExpiredThen(std::max(0, toReleaseCount));
}

void ObjectPoolBase::ReleaseAllUnused() {
  DropLost();
  for (std::size_t i = 0; i < objects_.size();) {
    if (Releasable(objects_[i])) {
      ReleaseAt(i, false);
    } else {
      ++i;
    }
  }
}

// Expired objects all go, whatever `extraCount` is, but they count towards it: with 12 objects, a
// capacity of 10 and one expired, a single further object is released.
void ObjectPoolBase::ReleaseExpiredThen(int extraCount) {
  // Expired first, then the lowest priority and the longest unused.
  for (std::size_t i = 0; i < objects_.size();) {
    const ObjectBase& o = *objects_[i].object;
    if (Releasable(objects_[i]) && clock_ - o.LastUseTime() >= static_cast<double>(expireTime_)) {
      // The erase moves the next entry into slot i, so i advances only when nothing is released.
      ReleaseAt(i, false);
      --extraCount;
    } else {
      ++i;
    }
  }
  while (extraCount > 0) {
    std::size_t best = objects_.size();
    for (std::size_t i = 0; i < objects_.size(); ++i) {
      if (!Releasable(objects_[i])) continue;
      const ObjectBase& o = *objects_[i].object;
      // With priorities 0, 0 and 5 and last uses 9, 4 and 1, the second goes first, then the
      // first, then the third.
      if (best == objects_.size() || o.Priority() < objects_[best].object->Priority() ||
          (o.Priority() == objects_[best].object->Priority() &&
           o.LastUseTime() < objects_[best].object->LastUseTime())) {
        best = i;
      }
    }
    // Everything left is spawned, locked or refuses, so the pool may stay above its capacity.
    if (best == objects_.size()) return;
    ReleaseAt(best, false);
    --extraCount;
  }
}

void ObjectPoolBase::ReleaseAt(std::size_t index, bool isShutdown) {
  // Out of the list before its hook runs, so the pool is consistent whatever the hook does.
  ObjectBase* object = objects_[index].object;
  objects_.erase(objects_.begin() + static_cast<std::ptrdiff_t>(index));
  try {
    object->Release(isShutdown);
  } catch (const std::exception& e) {
    Log::Error("Object pool '{0}': releasing an object failed: {1}", name_, e.what());
  }
  // Reached even when the hook threw, so the record still goes back to the reference pool.
  ReferencePool::TryRelease(object);
}

void ObjectPoolBase::DropLost() {
  for (std::size_t i = 0; i < objects_.size();) {
    if (objects_[i].object->TargetAlive()) {
      ++i;
      continue;
    }
    Log::Warning("Object pool '{0}': an object whose target was destroyed elsewhere is dropped.",
                 name_);
    // Spawned and locked objects are dropped too. Their Release hook runs with Target() already
    // null, so subclasses must cope with that.
    ReleaseAt(i, false);
  }
}

void ObjectPoolBase::Update(float realElapseSeconds) {
  clock_ += realElapseSeconds;
  sinceRelease_ += realElapseSeconds;
  // An interval of 0 runs a release pass on every update.
  if (sinceRelease_ < autoReleaseInterval_) return;
  sinceRelease_ = 0.0;
  Release();
}

// Lets every object go, spawned and locked ones included. Working from the end means no entries
// shift, and a second call finds an empty list.
void ObjectPoolBase::Shutdown() {
  while (!objects_.empty()) ReleaseAt(objects_.size() - 1, true);
}

}  // namespace ruvo::framework
