#pragma once
// Base of the shapes that ray casts hit. A collider takes its object's layer and whole world
// transform (position, rotation and scale of the chain); it is hit only while it is enabled
// and its object is active in the hierarchy (IsActiveAndEnabled).
//
// Rays: the ray's direction is of unit length, so a distance along it is in world units. A ray
// whose origin lies inside the shape or on its surface hits it at distance 0, at the origin,
// with the normal facing back along the ray (-direction). A shape squashed to nothing by a
// zero scale is never hit.
#include "engine/component.h"
#include "engine/math/ray.h"
#include "engine/physics/raycast_hit.h"

namespace ruvo::engine {

class Collider : public Component {
 public:
  ~Collider() override;

  /// Casts `ray` against this collider alone (layers not consulted): true with `hit` filled
  /// when it is active and enabled and hit within `maxDistance`. ArgumentError for a ray that
  /// is not finite or has no direction, or a NaN distance (see Physics::Raycast).
  bool Raycast(const Ray& ray, float maxDistance, RaycastHit& hit) const;

 protected:
  Collider() = default;
  /// The shape's test: the ray is valid and maxDistance is not NaN. Fills `hit` on a hit.
  virtual bool IntersectRay(const Ray& ray, float maxDistance, RaycastHit& hit) const = 0;
  /// The hit of a ray that starts inside the shape.
  RaycastHit InsideHit(const Ray& ray) const {
    return RaycastHit(*this, ray.Origin(), -ray.Direction(), 0.0f);
  }

 private:
  friend class Physics;
  // ArgumentError for an invalid ray or a NaN distance.
  static void CheckCast(const Ray& ray, float maxDistance);
};

}  // namespace ruvo::engine
