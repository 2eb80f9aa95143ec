#pragma once
// One pooled object of the object-pool service: a record of the reference pool that wraps a
// target (an engine object, usually a game object or a component on one) and says what a
// release does to it. A subclass is acquired with ReferencePool::Acquire, given its target
// with Initialize, registered in a pool, and released by the pool back to the reference pool:
// Release(isShutdown) first (destroy the target, say), then Clear.
//
// The target is held with a liveness reference, so a target destroyed behind the pool's back
// reads as null and a pool forgets its object instead of touching a freed one.
#include <string>

#include "common/trackable.h"
#include "framework/pool/reference_pool.h"

namespace ruvo::engine {
class Object;
}

namespace ruvo::framework {

class ObjectBase : public IReference {
 public:
  ~ObjectBase() override;

  /// The object's name (may be empty).
  const std::string& Name() const { return name_; }
  /// The target, or null once it is destroyed.
  engine::Object* Target() const { return targetLife_.Alive() ? target_ : nullptr; }
  /// True while the target exists.
  bool TargetAlive() const { return targetLife_.Alive(); }
  /// A locked object is never released while unused.
  bool Locked() const { return locked_; }
  /// Locks or unlocks the object.
  void SetLocked(bool locked) { locked_ = locked; }
  /// Release order among unused objects: lower priorities go first.
  int Priority() const { return priority_; }
  /// Sets the release priority.
  void SetPriority(int priority) { priority_ = priority; }
  /// True when the object may be released while unused (a subclass may refuse).
  virtual bool CustomCanReleaseFlag() const { return true; }
  /// Unscaled seconds of the pool's clock when the object was last unspawned or registered.
  double LastUseTime() const { return lastUseTime_; }

  /// Base defaults; a subclass that overrides calls it.
  void Clear() override;

 protected:
  /// Names the object and its target (which must not be null).
  void Initialize(std::string name, engine::Object* target);
  /// The object was handed out by Spawn (or registered as spawned).
  virtual void OnSpawn() {}
  /// The object came back through Unspawn.
  virtual void OnUnspawn() {}
  /// The pool lets the object go (`isShutdown` while the service tears down); the object
  /// releases its target here.
  virtual void Release(bool isShutdown) = 0;

 private:
  friend class ObjectPoolBase;

  std::string name_;
  engine::Object* target_ = nullptr;
  LifeRef targetLife_;
  bool locked_ = false;
  int priority_ = 0;
  double lastUseTime_ = 0.0;
};

}  // namespace ruvo::framework
