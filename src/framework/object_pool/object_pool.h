#pragma once
// A single-spawn object pool of the object-pool service: a named set of pooled objects
// (ObjectBase records) of one type, each either spawned (handed out, in use) or unused. The
// pool owns its records from Register until it releases them back to the reference pool.
//
// Capacity is the most objects the pool wants to hold; it is a target, not a limit: Register
// and Unspawn never refuse, but once the pool holds more than Capacity objects the next
// Release (run at once by Register and Unspawn, and every AutoReleaseInterval seconds of
// unscaled time by the service) lets unused objects go: first every one unused for ExpireTime
// seconds or more, then, while the pool is still above capacity, the lowest priority and
// longest unused first. Locked objects and those whose CustomCanReleaseFlag is false are never
// released while the pool exists. An object whose target was destroyed elsewhere is dropped
// with a warning at the next operation. Main thread only; hooks must not call their own pool.
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <typeinfo>
#include <utility>
#include <vector>

#include "common/trackable.h"
#include "framework/object_pool/object_base.h"

namespace ruvo::engine {
class Object;
}

namespace ruvo::framework {

class ObjectPoolComponent;

// Trackable: scripts and host classes hold pools, and a destroyed pool must read as gone.
class ObjectPoolBase : public ruvo::Trackable {
 public:
  ObjectPoolBase(const ObjectPoolBase&) = delete;
  ObjectPoolBase& operator=(const ObjectPoolBase&) = delete;
  virtual ~ObjectPoolBase();

  /// The pool's name (may be empty).
  const std::string& Name() const { return name_; }
  /// The type of the objects it holds.
  std::type_index ObjectType() const { return type_; }
  /// False: an object is spawned to one user at a time.
  bool AllowMultiSpawn() const { return false; }
  /// Number of objects held, spawned and unused.
  int Count() const { return static_cast<int>(objects_.size()); }
  /// Number of unused objects that a release may let go.
  int CanReleaseCount() const;
  /// Number of spawned objects.
  int SpawnedCount() const;
  /// The capacity.
  int Capacity() const { return capacity_; }
  /// Sets the capacity and releases down to it; negative: ArgumentOutOfRangeError.
  void SetCapacity(int capacity);
  /// Seconds an object may stay unused before a release lets it go.
  float ExpireTime() const { return expireTime_; }
  /// Sets the expire time (infinity: never) and releases; negative or NaN: ArgumentOutOfRangeError.
  void SetExpireTime(float seconds);
  /// Unscaled seconds between two automatic releases.
  float AutoReleaseInterval() const { return autoReleaseInterval_; }
  /// Sets the interval; negative or NaN: ArgumentOutOfRangeError.
  void SetAutoReleaseInterval(float seconds);
  /// The pool's priority (kept for listings).
  int Priority() const { return priority_; }
  /// Sets the priority.
  void SetPriority(int priority) { priority_ = priority; }

  /// True when an unused object named `name` is at hand.
  bool CanSpawn(std::string_view name = {}) const;
  /// Gives back the spawned object of `target`; false with a warning for any other target.
  bool Unspawn(const engine::Object* target);
  /// Gives back a spawned object; false with a warning for any other object.
  bool Unspawn(const ObjectBase* object);
  /// Locks or unlocks the object of `target`; false when the pool has none.
  bool SetLocked(const engine::Object* target, bool locked);
  /// Releases down to the capacity (expired objects first), as the contract says.
  void Release();
  /// Releases up to `toReleaseCount` unused objects, expired first then by priority and age.
  void Release(int toReleaseCount);
  /// Releases every unused object that may be released.
  void ReleaseAllUnused();

 protected:
  /// Takes `object` (from ReferencePool::Acquire, with a target) into the pool, spawned or
  /// unused. Null: NullReferenceError; a record without a target, or whose target is already
  /// registered: ArgumentError (the record stays the caller's).
  void Register(ObjectBase* object, bool spawned);
  /// Hands out the unused object named `name` that was used last, or null when none is.
  ObjectBase* SpawnObject(std::string_view name);

  ObjectPoolBase(std::string name, std::type_index type, int capacity, float expireTime,
                 float autoReleaseInterval, int priority);

 private:
  friend class ObjectPoolComponent;
  struct Entry {
    ObjectBase* object;
    bool spawned;
  };

  void Update(float realElapseSeconds);
  void Shutdown();
  void DropLost();
  void ReleaseAt(std::size_t index, bool isShutdown);
  std::size_t IndexOf(const engine::Object* target) const;
  bool Releasable(const Entry& entry) const;
  void ReleaseExpiredThen(int extraCount);

  std::string name_;
  std::type_index type_;
  int capacity_;
  float expireTime_;
  float autoReleaseInterval_;
  int priority_;
  double clock_ = 0.0;          // unscaled seconds the pool has lived
  double sinceRelease_ = 0.0;   // unscaled seconds since the last automatic release
  std::vector<Entry> objects_;  // registration order
};

/// A pool of objects of type T (an ObjectBase).
template <class T>
class ObjectPool final : public ObjectPoolBase {
  static_assert(std::is_base_of_v<ObjectBase, T>, "pooled objects derive from ObjectBase");

 public:
  /// Registers `object` (see ObjectPoolBase::Register).
  void Register(T* object, bool spawned) { ObjectPoolBase::Register(object, spawned); }
  /// Hands out an unused object named `name`, or null.
  T* Spawn(std::string_view name = {}) { return static_cast<T*>(SpawnObject(name)); }

 private:
  friend class ObjectPoolComponent;
  ObjectPool(std::string name, int capacity, float expireTime, float autoReleaseInterval,
             int priority)
      : ObjectPoolBase(std::move(name), typeid(T), capacity, expireTime, autoReleaseInterval,
                       priority) {}
};

}  // namespace ruvo::framework
