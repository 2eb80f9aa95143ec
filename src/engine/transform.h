#pragma once
// Placement of a game object in the hierarchy: parent, ordered children, local position,
// rotation and scale. World values are derived from the parent chain on every read, so they
// are always current. Derived transforms (UI rectangles) replace the plain one through
// GameObject::AddComponent.
#include <string_view>
#include <vector>

#include "engine/component.h"
#include "engine/math/quaternion.h"
#include "engine/math/vector3.h"

namespace ruvo::engine {

/// The frame a translation or rotation is expressed in.
enum class Space { World, Self };

class Transform : public Component {
 public:
  Transform();
  ~Transform() override;

  // ---- hierarchy ----
  /// The parent, null for a root.
  Transform* Parent() const { return parent_; }
  /// Makes this a child of `parent` (null: a root), appended after its siblings. With
  /// `worldPositionStays` the world position, rotation and scale are kept. Parenting to itself
  /// or a descendant, or to an object of another scene, raises ArgumentError.
  void SetParent(Transform* parent, bool worldPositionStays = true);
  /// Number of children.
  int ChildCount() const { return static_cast<int>(children_.size()); }
  /// Child at `index`; ArgumentOutOfRangeError outside [0, ChildCount).
  Transform& GetChild(int index) const;
  /// Position among the siblings (roots: among the scene's roots).
  int GetSiblingIndex() const;
  /// Moves to position `index` among the siblings, clamped to the valid range.
  void SetSiblingIndex(int index);
  /// Moves to the first position among the siblings.
  void SetAsFirstSibling() { SetSiblingIndex(0); }
  /// Moves to the last position among the siblings.
  void SetAsLastSibling();
  /// The descendant at a child name or slash-separated path ("a/b"); null if none. Objects
  /// marked for destruction are not found.
  Transform* Find(std::string_view path) const;
  /// The topmost ancestor (itself for a root).
  Transform& Root() const;
  /// True when `ancestor` is this transform or one of its ancestors.
  bool IsChildOf(const Transform& ancestor) const;
  /// Makes every child a root, keeping its world placement.
  void DetachChildren();

  // ---- local values ----
  /// Position relative to the parent.
  Vector3 LocalPosition() const { return local_position_; }
  /// Sets the position relative to the parent.
  void SetLocalPosition(Vector3 p) { local_position_ = p; }
  /// Rotation relative to the parent.
  Quaternion LocalRotation() const { return local_rotation_; }
  /// Sets the rotation relative to the parent (normalised; zero becomes identity).
  void SetLocalRotation(Quaternion q) { local_rotation_ = q.Normalized(); }
  /// Local rotation as Euler angles in degrees, each in [0, 360).
  Vector3 LocalEulerAngles() const { return local_rotation_.EulerAngles(); }
  /// Sets the local rotation from Euler angles in degrees.
  void SetLocalEulerAngles(Vector3 degrees) { local_rotation_ = Quaternion::Euler(degrees); }
  /// Scale relative to the parent.
  Vector3 LocalScale() const { return local_scale_; }
  /// Sets the scale relative to the parent.
  void SetLocalScale(Vector3 s) { local_scale_ = s; }

  // ---- world values ----
  /// World position.
  Vector3 Position() const;
  /// Sets the world position.
  void SetPosition(Vector3 p);
  /// World rotation.
  Quaternion Rotation() const;
  /// Sets the world rotation.
  void SetRotation(Quaternion q);
  /// World rotation as Euler angles in degrees.
  Vector3 EulerAngles() const { return Rotation().EulerAngles(); }
  /// Sets the world rotation from Euler angles in degrees.
  void SetEulerAngles(Vector3 degrees) { SetRotation(Quaternion::Euler(degrees)); }
  /// Sets world position and rotation at once.
  void SetPositionAndRotation(Vector3 p, Quaternion q);
  /// World scale as the product of the local scales up the chain (exact without rotated
  /// non-uniform parents).
  Vector3 LossyScale() const;
  /// World +z axis of the object.
  Vector3 Forward() const { return Rotation() * Vector3::Forward; }
  /// Turns the object so its +z axis points along `direction`.
  void SetForward(Vector3 direction) { SetRotation(Quaternion::LookRotation(direction)); }
  /// World +x axis of the object.
  Vector3 Right() const { return Rotation() * Vector3::Right; }
  /// Turns the object so its +x axis points along `direction`.
  void SetRight(Vector3 direction);
  /// World +y axis of the object.
  Vector3 Up() const { return Rotation() * Vector3::Up; }
  /// Turns the object so its +y axis points along `direction`.
  void SetUp(Vector3 direction);

  // ---- conversions ----
  /// A local point in world space (position, rotation and scale of the whole chain).
  Vector3 TransformPoint(Vector3 local) const;
  /// A world point in local space; a zero scale component maps to 0.
  Vector3 InverseTransformPoint(Vector3 world) const;
  /// A local direction in world space (rotation only).
  Vector3 TransformDirection(Vector3 local) const { return Rotation() * local; }
  /// A world direction in local space (rotation only).
  Vector3 InverseTransformDirection(Vector3 world) const;
  /// A local vector in world space (rotation and scale, no translation).
  Vector3 TransformVector(Vector3 local) const;
  /// A world vector in local space (rotation and scale, no translation).
  Vector3 InverseTransformVector(Vector3 world) const;

  // ---- motion ----
  /// Moves by `delta` along the object's own axes (Self) or the world axes.
  void Translate(Vector3 delta, Space relativeTo = Space::Self);
  /// Rotates by Euler angles (z, x, y order) about the own (Self) or the world axes.
  void Rotate(Vector3 eulerDegrees, Space relativeTo = Space::Self);
  /// Rotates by `degrees` about `axis`, given in the own (Self) or the world frame.
  void Rotate(Vector3 axis, float degrees, Space relativeTo = Space::Self);
  /// Rotates position and rotation by `degrees` about the world axis through `point`.
  void RotateAround(Vector3 point, Vector3 axis, float degrees);
  /// Turns the forward axis toward the world point, the up axis as near `worldUp` as it can.
  void LookAt(Vector3 worldPosition, Vector3 worldUp = Vector3::Up);
  /// Turns the forward axis toward the target's position.
  void LookAt(const Transform& target, Vector3 worldUp = Vector3::Up) {
    LookAt(target.Position(), worldUp);
  }

 protected:
  // Copies placement (not hierarchy) from the transform being replaced.
  void CopyPlacementFrom(const Transform& other);
  /// Runs once the parent link has changed and the local placement is settled: after
  /// SetParent, and after a derived transform took over an object (for it and its children).
  virtual void OnParentChanged() {}

 private:
  friend class GameObject;
  friend class Scene;

  // The list that holds this transform: the parent's children or the scene's roots.
  std::vector<Transform*>& SiblingList() const;

  Transform* parent_ = nullptr;
  std::vector<Transform*> children_;
  Vector3 local_position_{};
  Quaternion local_rotation_ = Quaternion::Identity;
  Vector3 local_scale_ = Vector3::One;
};

}  // namespace ruvo::engine
