#pragma once
// A named group of entities and its pool of unused instances. The game adds groups to the
// entity service; a group lives as long as the service. Its instances sit below the group's
// object in the scene; pooled ones below its inactive "Pool" child.
//
// Pool rules: an instance enters the pool when its entity is hidden (or when a show that was
// cancelled gets its instance). The pool keeps at most InstanceCapacity instances: entering one
// more destroys the one unused longest. Once every InstanceAutoReleaseInterval seconds of
// unscaled time the pool also destroys the instances unused for InstanceExpireTime seconds or
// more, and those beyond a capacity that was lowered meanwhile. InstancePriority is kept for
// the game's own use (tools, listings); the service does not order anything by it.
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "common/trackable.h"
#include "framework/entity/entity_logic.h"

namespace ruvo::engine {
class GameObject;
}

namespace ruvo::framework {

class EntityComponent;

namespace detail {
// One instantiated prefab, owned by the entity it shows or by its group's pool.
struct EntityInstance {
  std::string assetName;
  engine::GameObject* root = nullptr;
  LifeRef rootLife;
  EntityLogic* logic = nullptr;  // null until a show adds one
  LifeRef logicLife;
  double lastUse = 0.0;  // unscaled time it entered the pool

  bool RootAlive() const { return rootLife.Alive(); }
  EntityLogic* Logic() const { return logicLife.Alive() ? logic : nullptr; }
};
}  // namespace detail

// Trackable: scripts hold groups, and a group goes with its service.
class EntityGroup : public ruvo::Trackable {
 public:
  EntityGroup(const EntityGroup&) = delete;
  EntityGroup& operator=(const EntityGroup&) = delete;
  ~EntityGroup();

  /// The group's name.
  const std::string& Name() const { return name_; }
  /// Seconds of unscaled time between two releases of expired instances.
  float InstanceAutoReleaseInterval() const { return autoReleaseInterval_; }
  /// Sets the release interval; negative or not finite: ArgumentOutOfRangeError.
  void SetInstanceAutoReleaseInterval(float seconds);
  /// Most unused instances the pool keeps.
  int InstanceCapacity() const { return capacity_; }
  /// Sets the capacity (applied at the next release or entry); negative: ArgumentOutOfRangeError.
  void SetInstanceCapacity(int capacity);
  /// Seconds an instance may stay unused before a release destroys it.
  float InstanceExpireTime() const { return expireTime_; }
  /// Sets the expire time; negative or not finite: ArgumentOutOfRangeError.
  void SetInstanceExpireTime(float seconds);
  /// The pool's priority.
  int InstancePriority() const { return priority_; }
  /// Sets the pool's priority.
  void SetInstancePriority(int priority) { priority_ = priority; }

  /// Number of shown entities of the group.
  int EntityCount() const { return shownCount_; }
  /// Number of entities of the group still loading.
  int LoadingEntityCount() const { return loadingCount_; }
  /// Number of unused instances in the pool.
  int PooledInstanceCount() const { return static_cast<int>(pool_.size()); }
  /// True when the pool holds an unused instance of `assetName`.
  bool HasPooledInstance(const std::string& assetName) const;

  /// The group's object in the scene (null once it is gone).
  engine::GameObject* InstanceRoot() const;
  /// The inactive holder of the pooled instances (null once it is gone).
  engine::GameObject* PoolRoot() const;

 private:
  friend class EntityComponent;

  EntityGroup(std::string name, float autoReleaseInterval, int capacity, float expireTime,
              int priority);

  std::string name_;
  float autoReleaseInterval_;
  int capacity_;
  float expireTime_;
  int priority_;
  double sinceRelease_ = 0.0;
  int shownCount_ = 0;
  int loadingCount_ = 0;
  engine::GameObject* root_ = nullptr;
  LifeRef rootLife_;
  engine::GameObject* poolRoot_ = nullptr;
  LifeRef poolRootLife_;
  std::vector<std::unique_ptr<detail::EntityInstance>> pool_;  // oldest entry first
};

}  // namespace ruvo::framework
