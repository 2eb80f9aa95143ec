/*
 * Runs a cast against one collider: arguments are checked first, then the active state, then the
 * shape's own test.
 */
#include "engine/physics/collider.h"

#include <cmath>

#include "common/errors.h"

namespace ruvo::engine {

Collider::~Collider() = default;

void Collider::CheckCast(const Ray& ray, float maxDistance) {
  if (!ray.IsValid()) {
    throw ArgumentError("a ray cast needs a finite origin and a finite, non-zero direction");
  }
  if (std::isnan(maxDistance)) throw ArgumentError("a ray cast's maximum distance is NaN");
}

bool Collider::Raycast(const Ray& ray, float maxDistance, RaycastHit& hit) const {
  CheckCast(ray, maxDistance);
  // An inactive collider returns false and leaves `hit` untouched.
  return IsActiveAndEnabled() && IntersectRay(ray, maxDistance, hit);
}

}  // namespace ruvo::engine
