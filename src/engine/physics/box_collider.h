#pragma once
// A box collider: a box of `size` centred on `center`, both in the object's local space. In
// the world it is the image of that box under the object's transform: an oriented box, scaled
// per axis (a box under a rotated, non-uniformly scaled parent is sheared the same way).
#include "engine/math/vector3.h"
#include "engine/physics/collider.h"

namespace ruvo::engine {

class ComponentRegistry;

class BoxCollider : public Collider {
 public:
  BoxCollider();
  ~BoxCollider() override;

  /// Centre of the box in local space; (0, 0, 0) by default.
  Vector3 Center() const { return center_; }
  /// Sets the centre; ArgumentOutOfRangeError unless finite.
  void SetCenter(Vector3 center);
  /// Edge lengths of the box in local space; (1, 1, 1) by default.
  Vector3 Size() const { return size_; }
  /// Sets the edge lengths; ArgumentOutOfRangeError for a negative or non-finite one (0 makes
  /// a flat box).
  void SetSize(Vector3 size);

  /// Adds the type and its prefab fields to `registry`.
  static void Register(ComponentRegistry& registry);

 protected:
  bool IntersectRay(const Ray& ray, float maxDistance, RaycastHit& hit) const override;

 private:
  Vector3 center_{};
  Vector3 size_ = Vector3::One;
};

}  // namespace ruvo::engine
