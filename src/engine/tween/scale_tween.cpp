/*
 * Interpolates local scale from the value read in Begin to a fixed end value.
 */
#include "engine/tween/scale_tween.h"

#include "engine/transform.h"

namespace ruvo::engine {

ScaleTween::ScaleTween(Transform& target, Vector3 to, float seconds)
    : Tween(seconds), target_(&target), to_(to) {
  SetTarget(target);
}

bool ScaleTween::Begin() {
  from_ = target_->LocalScale();
  return true;
}

bool ScaleTween::Apply(float eased) {
  // Assigning the end value directly avoids rounding error in the final scale.
  target_->SetLocalScale(eased >= 1.0f ? to_ : Vector3::LerpUnclamped(from_, to_, eased));
  return true;
}

}  // namespace ruvo::engine
