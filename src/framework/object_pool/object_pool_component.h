#pragma once
// The object-pool service (the registry's Game.ObjectPool): creates, finds and destroys named
// single-spawn pools of pooled objects (see object_pool.h for the pool's rules and
// object_base.h for the objects). A pool is known by its object type and its name; two pools of
// different types may share a name.
//
// Every frame (framework services phase) each pool advances its clock by the unscaled frame
// time and, once every AutoReleaseInterval, releases down to its capacity. Destroying a pool
// releases every object it holds, spawned ones too, with isShutdown = false; at the
// application's quit, or else when the service is destroyed, every pool is destroyed with
// isShutdown = true, and no pool can be created afterwards. Pools handed out read as dead
// (Trackable) from their destruction on. Main thread only.
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "framework/object_pool/object_pool.h"
#include "framework/service/service_component.h"

namespace ruvo::framework {

class ObjectPoolComponent : public ServiceComponent {
 public:
  /// Defaults of a new pool: release interval, capacity, expire time (never), priority.
  static constexpr float kDefaultAutoReleaseInterval = std::numeric_limits<float>::max();
  static constexpr int kDefaultCapacity = std::numeric_limits<int>::max();
  static constexpr float kDefaultExpireTime = std::numeric_limits<float>::infinity();

  ObjectPoolComponent();
  ~ObjectPoolComponent() override;

  /// Number of pools.
  int Count() const { return static_cast<int>(pools_.size()); }

  /// Creates the single-spawn pool of T named `name`. A name taken for T, or a call after
  /// teardown: InvalidOperationError; bad numbers: ArgumentOutOfRangeError.
  template <class T>
  ObjectPool<T>* CreateSingleSpawnObjectPool(
      std::string_view name, float autoReleaseInterval = kDefaultAutoReleaseInterval,
      int capacity = kDefaultCapacity, float expireTime = kDefaultExpireTime, int priority = 0) {
    CheckCreate(typeid(T), name);
    auto* pool =
        new ObjectPool<T>(std::string(name), capacity, expireTime, autoReleaseInterval, priority);
    pools_.push_back(std::unique_ptr<ObjectPoolBase>(pool));
    return pool;
  }
  /// Creates the single-spawn pool of T named `name` with `capacity` and the other defaults.
  template <class T>
  ObjectPool<T>* CreateSingleSpawnObjectPool(std::string_view name, int capacity) {
    return CreateSingleSpawnObjectPool<T>(name, kDefaultAutoReleaseInterval, capacity);
  }
  /// True when a pool of T is named `name`.
  template <class T>
  bool HasObjectPool(std::string_view name) const {
    return Find(typeid(T), name) != nullptr;
  }
  /// The pool of T named `name`, or null.
  template <class T>
  ObjectPool<T>* GetObjectPool(std::string_view name) const {
    return static_cast<ObjectPool<T>*>(Find(typeid(T), name));
  }
  /// Destroys the pool of T named `name`; false when there is none.
  template <class T>
  bool DestroyObjectPool(std::string_view name) {
    return Destroy(Find(typeid(T), name));
  }
  /// Destroys `pool`; false when it is not one of this service's pools.
  bool DestroyObjectPool(const ObjectPoolBase* pool) { return Destroy(pool); }
  /// Every pool, in creation order.
  std::vector<ObjectPoolBase*> GetAllObjectPools() const;
  /// Releases every pool down to its capacity.
  void Release();
  /// Releases every unused object of every pool.
  void ReleaseAllUnused();

 protected:
  /// The pools' clocks and automatic releases.
  void Update() override;
  /// Destroys every pool (isShutdown).
  void OnServiceDestroy() override;
  /// The same, while every target still exists.
  void OnApplicationQuit() override;

 private:
  void CheckCreate(std::type_index type, std::string_view name) const;
  ObjectPoolBase* Find(std::type_index type, std::string_view name) const;
  bool Destroy(const ObjectPoolBase* pool);

  std::vector<std::unique_ptr<ObjectPoolBase>> pools_;
  bool shutDown_ = false;
};

}  // namespace ruvo::framework
