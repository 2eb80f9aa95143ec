/*
 * Links a component to its game object and, through that, to the engine's frame loop and timed
 * steps. Without an owner, calls either throw from GetGameObject or give a neutral answer.
 */
#include "engine/component.h"

#include "common/errors.h"
#include "engine/engine.h"
#include "engine/game_object.h"

namespace ruvo::engine {

// The scene unregisters and tears a component down before freeing it.
Component::~Component() = default;

const std::string& Component::Name() const {
  // Static because the method returns a reference, which must outlive the call.
  static const std::string kNone;
  return owner_ != nullptr ? owner_->Name() : kNone;
}

GameObject& Component::GetGameObject() const {
  if (owner_ == nullptr) {
    throw InvalidOperationError("the component is not attached to a game object");
  }
  return *owner_;
}

Transform& Component::GetTransform() const { return GetGameObject().GetTransform(); }

Engine& Component::GetEngine() const { return GetGameObject().GetEngine(); }

void Component::SetEnabled(bool enabled) {
  if (is_transform_) throw InvalidOperationError("a Transform cannot be disabled");
  if (enabled_ == enabled) return;
  // Stored before Reconcile so the frame loop sees the new state. An unattached component just
  // keeps the flag.
  enabled_ = enabled;
  if (owner_ != nullptr) owner_->GetEngine().GetFrameLoop().Reconcile(*this);
}

bool Component::IsMarkedForDestroy() const {
  return marked_ || (owner_ != nullptr && owner_->IsMarkedForDestroy());
}

TimedStepHandle Component::StartTimedStep(TimedStepScheduler::StepFunction step) {
  return GetEngine().GetTimedSteps().Start(*this, std::move(step));
}

bool Component::StopTimedStep(TimedStepHandle handle) {
  // Tested first so that stopping on an unattached component returns false, whereas StartTimedStep
  // throws.
  return HasGameObject() && GetEngine().GetTimedSteps().Stop(handle);
}

std::size_t Component::StopAllTimedSteps() {
  return HasGameObject() ? GetEngine().GetTimedSteps().StopAll(*this) : 0;
}

}  // namespace ruvo::engine
