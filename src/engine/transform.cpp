/*
 * Reads and writes an object's placement through its parent chain. A world read recurses up to the
 * root and composes the local values on the way; a world write converts the value into the
 * parent's frame and stores it as local state. Nothing is cached, so moving a parent needs no
 * update in its descendants, but a world read costs one step per ancestor. The hierarchy methods
 * rely on a transform standing in the list that SiblingList picks from parent_, so list and link
 * must change together.
 */
#include "engine/transform.h"

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

#include "common/errors.h"
#include "engine/game_object.h"
#include "engine/scene.h"

namespace ruvo::engine {

namespace {

// The position of `t` in `list`, which holds it. Searched from both ends at once: a child that
// leaves is usually among the oldest or the newest (pools hand out their newest instance, and
// entities leave in the order they came), and an object may hold thousands of children.
std::ptrdiff_t FindFromBothEnds(const std::vector<Transform*>& list, const Transform* t) {
  // back is one past the last unchecked entry, so the two probes close in without skipping any:
  // three entries are checked in the order 0, 2, 1.
  std::size_t front = 0, back = list.size();
  while (front < back) {
    if (list[front] == t) return static_cast<std::ptrdiff_t>(front);
    if (list[--back] == t) return static_cast<std::ptrdiff_t>(back);
    ++front;
  }
  return static_cast<std::ptrdiff_t>(list.size());
}

// Component-wise a / b with 0 where b is 0, so a collapsed scale gives 0 instead of inf/NaN.
Vector3 SafeDivide(Vector3 a, Vector3 b) {
  return {b.x != 0.0f ? a.x / b.x : 0.0f, b.y != 0.0f ? a.y / b.y : 0.0f,
          b.z != 0.0f ? a.z / b.z : 0.0f};
}

}  // namespace

Transform::Transform() { is_transform_ = true; }

Transform::~Transform() = default;

// Picks the list from parent_ as it is at the call, so SetParent calls it once before and once
// after changing the link to get the old and the new list.
std::vector<Transform*>& Transform::SiblingList() const {
  return parent_ != nullptr ? parent_->children_ : GetGameObject().GetScene().roots_;
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
  GameObject& go = GetGameObject();
  // Keeps the sibling order too: naming the current parent again does not move the object to the
  // end of the list.
  if (parent == parent_) return;
  if (go.destroying_) {
    throw InvalidOperationError("cannot move game object '" + go.Name() +
                                "' while it is being destroyed");
  }
  // These checks come before the first change, so a throw here leaves the hierarchy as it was.
  if (parent != nullptr) {
    GameObject& target = parent->GetGameObject();
    if (&target.GetScene() != &go.GetScene()) {
      throw ArgumentError("cannot parent '" + go.Name() + "' to '" + target.Name() +
                          "' of another scene");
    }
    // IsChildOf counts the transform itself, so this one test covers both cases. A cycle would
    // make the upward walks, such as Root and Position, run without end.
    if (parent->IsChildOf(*this)) {
      throw ArgumentError("cannot parent '" + go.Name() + "' to itself or to its descendant '" +
                          target.Name() + "'");
    }
    if (target.destroying_) {
      throw InvalidOperationError("cannot parent '" + go.Name() + "' to '" + target.Name() +
                                  "' while it is being destroyed");
    }
  }
  Vector3 worldPos{}, worldScale{};
  Quaternion worldRot{};
  // World values depend on the parent chain, so they must be read before the link changes.
  if (worldPositionStays) {
    worldPos = Position();
    worldRot = Rotation();
    worldScale = LossyScale();
  }
  // Must run while parent_ still names the old parent, or the wrong list would be searched.
  auto& from = SiblingList();
  from.erase(from.begin() + FindFromBothEnds(from, this));
  parent_ = parent;
  SiblingList().push_back(this);
  if (worldPositionStays) {
    SetPosition(worldPos);
    SetRotation(worldRot);
    // Dividing by the new parent's scale undoes the product in LossyScale: world scale 6 under a
    // parent of scale 2 gives local scale 3. Under a parent scale of 0 the result is 0, so the old
    // world scale is not kept on that axis.
    local_scale_ =
        SafeDivide(worldScale, parent_ != nullptr ? parent_->LossyScale() : Vector3::One);
  }
  OnParentChanged();
  // An object inactive itself is inactive throughout, under any parent: nothing to reconcile
  // (pools move thousands of them a frame).
  if (go.ActiveSelf()) go.GetScene().RefreshSubtree(go);
}

Transform& Transform::GetChild(int index) const {
  if (index < 0 || index >= ChildCount()) {
    throw ArgumentOutOfRangeError("child index " + std::to_string(index) + " is out of range: '" +
                                  Name() + "' has " + std::to_string(ChildCount()) + " children");
  }
  return *children_[static_cast<std::size_t>(index)];
}

int Transform::GetSiblingIndex() const {
  const auto& list = SiblingList();
  return static_cast<int>(std::find(list.begin(), list.end(), this) - list.begin());
}

// The index counts positions after the move: in A, B, C, D, moving B to 2 first leaves A, C, D and
// then gives A, C, B, D. Clamping to the old size minus one keeps the insertion point valid, since
// that is the list's size once the entry is erased.
void Transform::SetSiblingIndex(int index) {
  auto& list = SiblingList();
  int last = static_cast<int>(list.size()) - 1;
  index = std::clamp(index, 0, last);
  list.erase(std::find(list.begin(), list.end(), this));
  list.insert(list.begin() + index, this);
}

void Transform::SetAsLastSibling() { SetSiblingIndex(static_cast<int>(SiblingList().size()) - 1); }

// Takes the first unmarked child that matches each segment and does not go back: if two children
// are named "a" and only the second has a child "b", "a/b" gives null. A leading or doubled slash
// makes an empty segment and gives null, while "a/" finds the same child as "a".
Transform* Transform::Find(std::string_view path) const {
  if (path.empty()) return nullptr;
  const Transform* at = this;
  while (!path.empty()) {
    std::size_t slash = path.find('/');
    std::string_view segment = path.substr(0, slash);
    path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
    if (segment.empty()) return nullptr;
    const Transform* next = nullptr;
    for (const Transform* child : at->children_) {
      const GameObject& go = *child->owner_;
      if (!go.marked_ && go.Name() == segment) {
        next = child;
        break;
      }
    }
    if (next == nullptr) return nullptr;
    at = next;
  }
  return const_cast<Transform*>(at);
}

Transform& Transform::Root() const {
  const Transform* t = this;
  while (t->parent_ != nullptr) t = t->parent_;
  return const_cast<Transform&>(*t);
}

bool Transform::IsChildOf(const Transform& ancestor) const {
  for (const Transform* t = this; t != nullptr; t = t->parent_) {
    if (t == &ancestor) return true;
  }
  return false;
}

void Transform::DetachChildren() {
  // SetParent erases each child from children_, which would invalidate a loop running over that
  // list itself.
  std::vector<Transform*> children = children_;
  for (Transform* child : children) child->SetParent(nullptr, true);
}

// A transform's own rotation and scale do not affect its position, only those of its ancestors do.
Vector3 Transform::Position() const {
  return parent_ != nullptr ? parent_->TransformPoint(local_position_) : local_position_;
}

// On an axis where an ancestor's scale is 0, the local value becomes 0 and the requested world
// position may not be reached.
void Transform::SetPosition(Vector3 p) {
  local_position_ = parent_ != nullptr ? parent_->InverseTransformPoint(p) : p;
}

Quaternion Transform::Rotation() const {
  // Normalising at each level keeps rounding errors from building up along a deep chain.
  return parent_ != nullptr ? (parent_->Rotation() * local_rotation_).Normalized()
                            : local_rotation_;
}

// World rotation is parent times local, so the local part is the parent's inverse times the wanted
// rotation.
void Transform::SetRotation(Quaternion q) {
  q = q.Normalized();
  local_rotation_ =
      parent_ != nullptr ? (Quaternion::Inverse(parent_->Rotation()) * q).Normalized() : q;
}

void Transform::SetPositionAndRotation(Vector3 p, Quaternion q) {
  SetPosition(p);
  SetRotation(q);
}

Vector3 Transform::LossyScale() const {
  return parent_ != nullptr ? Vector3::Scale(parent_->LossyScale(), local_scale_) : local_scale_;
}

void Transform::SetRight(Vector3 direction) {
  // The turn is measured from the world axis and replaces the whole rotation, so any earlier roll
  // about the object's own axis is lost.
  SetRotation(Quaternion::FromToRotation(Vector3::Right, direction));
}

void Transform::SetUp(Vector3 direction) {
  SetRotation(Quaternion::FromToRotation(Vector3::Up, direction));
}

// The order is scale, rotate, translate, then the parent's turn. With scale 2, no rotation and
// position (5, 0, 0), the local point (1, 0, 0) becomes (7, 0, 0).
Vector3 Transform::TransformPoint(Vector3 local) const {
  Vector3 p = local_position_ + local_rotation_ * Vector3::Scale(local_scale_, local);
  return parent_ != nullptr ? parent_->TransformPoint(p) : p;
}

// Undoes TransformPoint from the outside in, so the parent goes first. In a root at x = 5 with
// scale 2, world x = 7 gives (7 - 5) / 2 = 1.
Vector3 Transform::InverseTransformPoint(Vector3 world) const {
  Vector3 p = parent_ != nullptr ? parent_->InverseTransformPoint(world) : world;
  return SafeDivide(Quaternion::Inverse(local_rotation_) * (p - local_position_), local_scale_);
}

Vector3 Transform::InverseTransformDirection(Vector3 world) const {
  return Quaternion::Inverse(Rotation()) * world;
}

Vector3 Transform::TransformVector(Vector3 local) const {
  Vector3 v = local_rotation_ * Vector3::Scale(local_scale_, local);
  return parent_ != nullptr ? parent_->TransformVector(v) : v;
}

Vector3 Transform::InverseTransformVector(Vector3 world) const {
  Vector3 v = parent_ != nullptr ? parent_->InverseTransformVector(world) : world;
  return SafeDivide(Quaternion::Inverse(local_rotation_) * v, local_scale_);
}

void Transform::Translate(Vector3 delta, Space relativeTo) {
  // TransformDirection leaves scale out, so a Self delta follows the turned axes but its length
  // stays in world units.
  SetPosition(Position() + (relativeTo == Space::Self ? TransformDirection(delta) : delta));
}

void Transform::Rotate(Vector3 eulerDegrees, Space relativeTo) {
  Quaternion turn = Quaternion::Euler(eulerDegrees);
  if (relativeTo == Space::Self) {
    // Multiplying on the right turns about the object's own axes. World rotation is parent times
    // local, so the parent is not needed here; the world case multiplies on the left of the full
    // world rotation instead.
    local_rotation_ = (local_rotation_ * turn).Normalized();
  } else {
    SetRotation(turn * Rotation());
  }
}

void Transform::Rotate(Vector3 axis, float degrees, Space relativeTo) {
  Quaternion turn = Quaternion::AngleAxis(degrees, axis);
  if (relativeTo == Space::Self) {
    local_rotation_ = (local_rotation_ * turn).Normalized();
  } else {
    SetRotation(turn * Rotation());
  }
}

void Transform::RotateAround(Vector3 point, Vector3 axis, float degrees) {
  Quaternion turn = Quaternion::AngleAxis(degrees, axis);
  // Turns the offset from the point, not the position itself: 180 degrees about the y axis through
  // the origin takes (1, 0, 0) to (-1, 0, 0).
  SetPosition(point + turn * (Position() - point));
  SetRotation(turn * Rotation());
}

void Transform::LookAt(Vector3 worldPosition, Vector3 worldUp) {
  Vector3 forward = worldPosition - Position();
  // The length is squared, so the limit is a distance of one millionth.
  if (forward.SqrMagnitude() < 1e-12f) return;  // looking at its own position: no direction
  SetRotation(Quaternion::LookRotation(forward, worldUp));
}

// These are local values, so the world placement carries over only if both transforms have the
// same parent placement.
void Transform::CopyPlacementFrom(const Transform& other) {
  local_position_ = other.local_position_;
  local_rotation_ = other.local_rotation_;
  local_scale_ = other.local_scale_;
}

}  // namespace ruvo::engine
