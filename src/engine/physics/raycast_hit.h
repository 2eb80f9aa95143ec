#pragma once
// What a ray cast hit: the collider, where and at which distance along the ray, and the
// surface normal there. A value; it holds the collider through a liveness reference, so a hit
// kept after its collider was destroyed reads a null collider instead of a dangling one.
#include "common/trackable.h"
#include "engine/math/vector3.h"

namespace ruvo::engine {

class Collider;
class GameObject;
class Transform;

class RaycastHit {
 public:
  /// A hit of nothing (null collider, zero values).
  RaycastHit() = default;
  /// A hit of `collider` at `point`, `distance` along the ray, with the unit surface `normal`.
  RaycastHit(const Collider& collider, Vector3 point, Vector3 normal, float distance);

  /// The collider hit; null for an empty hit or once the collider is destroyed.
  Collider* GetCollider() const;
  /// The game object of the collider; null when GetCollider is.
  GameObject* GetGameObject() const;
  /// The transform of the collider's object; null when GetCollider is.
  Transform* GetTransform() const;
  /// The world point hit.
  Vector3 Point() const { return point_; }
  /// The unit surface normal at the point, pointing out of the collider.
  Vector3 Normal() const { return normal_; }
  /// Distance from the ray's origin to the point, in world units.
  float Distance() const { return distance_; }

 private:
  Collider* collider_ = nullptr;
  LifeRef life_;
  Vector3 point_{};
  Vector3 normal_{};
  float distance_ = 0.0f;
};

}  // namespace ruvo::engine
