#pragma once
// A half-line: an origin and a unit direction. Building one normalises the direction, so a
// distance along the ray is a distance in world units; a (near) zero direction stays zero and
// such a ray hits nothing. Scripts build one with Ruvo.Engine.Ray(origin, direction).
#include <cmath>

#include "engine/math/vector3.h"

namespace ruvo::engine {

class Ray {
 public:
  /// A ray from the origin along +z.
  constexpr Ray() = default;
  /// A ray from `origin` along `direction` (normalised here).
  Ray(Vector3 origin, Vector3 direction) : origin_(origin), direction_(direction.Normalized()) {}

  /// Where the ray starts.
  constexpr Vector3 Origin() const { return origin_; }
  /// Moves the start of the ray.
  constexpr void SetOrigin(Vector3 origin) { origin_ = origin; }
  /// The unit direction (zero for a ray built from a zero direction).
  constexpr Vector3 Direction() const { return direction_; }
  /// Sets the direction (normalised here).
  void SetDirection(Vector3 direction) { direction_ = direction.Normalized(); }
  /// The point `distance` units along the ray.
  constexpr Vector3 GetPoint(float distance) const { return origin_ + direction_ * distance; }
  /// True when origin and direction are finite and the direction is not zero: a ray that can
  /// hit something.
  bool IsValid() const {
    return std::isfinite(origin_.x) && std::isfinite(origin_.y) && std::isfinite(origin_.z) &&
           std::isfinite(direction_.x) && std::isfinite(direction_.y) &&
           std::isfinite(direction_.z) && direction_.SqrMagnitude() > 0.5f;
  }

 private:
  Vector3 origin_{};
  Vector3 direction_ = Vector3::Forward;
};

}  // namespace ruvo::engine
