#pragma once
// A sphere collider: a sphere of `radius` around `center`, both in the object's local space.
// In the world the centre follows the object's transform and the radius is scaled by the
// largest axis of the object's world scale, so the sphere stays round.
#include "engine/math/vector3.h"
#include "engine/physics/collider.h"

namespace ruvo::engine {

class ComponentRegistry;

class SphereCollider : public Collider {
 public:
  SphereCollider();
  ~SphereCollider() override;

  /// Centre of the sphere in local space; (0, 0, 0) by default.
  Vector3 Center() const { return center_; }
  /// Sets the centre; ArgumentOutOfRangeError unless finite.
  void SetCenter(Vector3 center);
  /// Radius in local units; 0.5 by default.
  float Radius() const { return radius_; }
  /// Sets the radius; ArgumentOutOfRangeError for a negative or non-finite one.
  void SetRadius(float radius);
  /// Centre of the sphere in world space.
  Vector3 WorldCenter() const;
  /// Radius in world units (the local radius times the largest axis of the world scale).
  float WorldRadius() const;

  /// Adds the type and its prefab fields to `registry`.
  static void Register(ComponentRegistry& registry);

 protected:
  bool IntersectRay(const Ray& ray, float maxDistance, RaycastHit& hit) const override;

 private:
  Vector3 center_{};
  float radius_ = 0.5f;
};

}  // namespace ruvo::engine
