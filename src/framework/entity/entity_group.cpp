/*
 * Holds a group's pool settings and answers lookups on its pool and scene objects. The setters
 * check a value before storing it, so a rejected one leaves the old setting in force.
 */
#include "framework/entity/entity_group.h"

#include <cmath>
#include <string>
#include <utility>

#include "common/errors.h"
#include "engine/game_object.h"

namespace ruvo::framework {

namespace {

void CheckSeconds(float seconds, const char* what) {
  // The finite test is needed for NaN, since NaN < 0 is false and would pass the second test
  // alone; it also rejects infinity. Zero is accepted.
  if (!std::isfinite(seconds) || seconds < 0.0f) {
    throw ArgumentOutOfRangeError(std::string(what) + " must be a finite number of seconds >= 0.");
  }
}

}  // namespace

EntityGroup::EntityGroup(std::string name, float autoReleaseInterval, int capacity,
                         float expireTime, int priority)
    : name_(std::move(name)),
      autoReleaseInterval_(autoReleaseInterval),
      capacity_(capacity),
      expireTime_(expireTime),
      priority_(priority) {}

EntityGroup::~EntityGroup() = default;

void EntityGroup::SetInstanceAutoReleaseInterval(float seconds) {
  CheckSeconds(seconds, "The instance auto-release interval");
  autoReleaseInterval_ = seconds;
}

void EntityGroup::SetInstanceCapacity(int capacity) {
  if (capacity < 0) throw ArgumentOutOfRangeError("The instance capacity must be at least 0.");
  capacity_ = capacity;
}

void EntityGroup::SetInstanceExpireTime(float seconds) {
  CheckSeconds(seconds, "The instance expire time");
  expireTime_ = seconds;
}

bool EntityGroup::HasPooledInstance(const std::string& assetName) const {
  for (const auto& instance : pool_) {
    if (instance->assetName == assetName) return true;
  }
  return false;
}

engine::GameObject* EntityGroup::InstanceRoot() const {
  // root_ keeps its old address after the object is destroyed, so the liveness reference must be
  // asked before the pointer is handed out.
  return rootLife_.Alive() ? root_ : nullptr;
}

engine::GameObject* EntityGroup::PoolRoot() const {
  return poolRootLife_.Alive() ? poolRoot_ : nullptr;
}

}  // namespace ruvo::framework
