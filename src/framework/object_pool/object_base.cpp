/*
 * Binds a pooled object to its target and resets it for reuse.
 */
#include "framework/object_pool/object_base.h"

#include <utility>

#include "common/errors.h"
#include "engine/object.h"

namespace ruvo::framework {

ObjectBase::~ObjectBase() = default;

void ObjectBase::Initialize(std::string name, engine::Object* target) {
  if (target == nullptr) throw NullReferenceError("A pooled object needs a target.");
  name_ = std::move(name);
  target_ = target;
  // Lets Target() answer null after the target's destruction without touching the stale target_.
  targetLife_ = target->Life();
}

void ObjectBase::Clear() {
  name_.clear();
  target_ = nullptr;
  targetLife_ = LifeRef();
  locked_ = false;
  priority_ = 0;
  lastUseTime_ = 0.0;
}

}  // namespace ruvo::framework
