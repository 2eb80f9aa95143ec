#pragma once
// A tween of a transform's local scale (a button shrinking while pressed).
#include "engine/math/vector3.h"
#include "engine/tween/tween.h"

namespace ruvo::engine {

class Transform;

class ScaleTween : public Tween {
 public:
  /// Tweens `target`'s local scale to `to` over `seconds`; the tween ends with the transform.
  ScaleTween(Transform& target, Vector3 to, float seconds);

  /// The start scale (known from the first advance on).
  Vector3 From() const { return from_; }
  /// The end scale.
  Vector3 To() const { return to_; }

 protected:
  bool Begin() override;
  bool Apply(float eased) override;

 private:
  Transform* target_;
  Vector3 from_;
  Vector3 to_;
};

}  // namespace ruvo::engine
