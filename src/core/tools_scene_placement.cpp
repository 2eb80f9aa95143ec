// The placement helpers of Tools: parenting, transform values and UI rectangle values set from
// plain numbers, so that scripts need not build vector values.
#include <string>

#include "core/tools.h"
#include "engine/math/quaternion.h"
#include "engine/transform.h"
#include "engine/ui/rect_transform.h"

namespace Ruvo {

using ruvo::engine::Quaternion;
using ruvo::engine::RectTransform;
using ruvo::engine::Transform;
using ruvo::engine::Vector2;
using ruvo::engine::Vector3;

namespace {

// Narrows a transform to its UI rectangle for the setters below. Null is tested first, since the
// cast would also give null for it and the second message reads the transform's name. `operation`
// goes in front of both messages, so the script author sees which call failed.
RectTransform& RequireRect(Transform* transform, const char* operation) {
  if (transform == nullptr) {
    throw ruvo::NullReferenceError(std::string(operation) + ": the object is missing");
  }
  auto* rect = dynamic_cast<RectTransform*>(transform);
  if (rect == nullptr) {
    throw ruvo::InvalidCastError(std::string(operation) + ": '" + transform->Name() +
                                 "' has no UI rectangle");
  }
  return *rect;
}

}  // namespace

// Detaches the child from its parent, then resets each part whose flag is false.
// `worldPositionStays` therefore shows only in the parts kept: with all three flags false the
// child ends at local position zero, no rotation and scale one, whichever value was passed.
void Tools::SetParent(Transform* child, bool worldPositionStays, bool selfPos, bool selfRotation,
                      bool selfScale) {
  Require(child, "SetParent").SetParent(nullptr, worldPositionStays);
  ResetTransform(child, selfPos, selfRotation, selfScale);
}

void Tools::SetParent(Transform* child, Transform* parent, bool selfPos, bool selfRotation,
                      bool selfScale) {
  // Parenting comes before the reset because the reset writes local values, which count from the
  // new parent. `parent` isn't checked here, so null goes on to the transform, the same argument
  // the overload above passes on purpose.
  Require(child, "SetParent").SetParent(parent, true);
  ResetTransform(child, selfPos, selfRotation, selfScale);
}

// A true flag keeps that part and a false one resets it: (true, false, false) leaves the local
// position alone, clears the rotation and sets the scale to one.
void Tools::ResetTransform(Transform* transform, bool selfPos, bool selfRotation, bool selfScale) {
  Transform& t = Require(transform, "ResetTransform");
  if (!selfPos) t.SetLocalPosition(Vector3::Zero);
  if (!selfRotation) t.SetLocalEulerAngles(Vector3::Zero);
  if (!selfScale) t.SetLocalScale(Vector3::One);
}

void Tools::SetPosition(Transform* transform, float x, float y, float z, bool world) {
  Transform& t = Require(transform, "SetPosition");
  if (world) {
    t.SetPosition({x, y, z});
  } else {
    t.SetLocalPosition({x, y, z});
  }
}

// Reads and writes in the same space, so the offset runs along the world axes or the parent's
// axes: local (1, 2, 3) plus (0, 0, 5) gives (1, 2, 8).
void Tools::AddPosition(Transform* transform, float x, float y, float z, bool world) {
  Transform& t = Require(transform, "AddPosition");
  if (world) {
    t.SetPosition(t.Position() + Vector3{x, y, z});
  } else {
    t.SetLocalPosition(t.LocalPosition() + Vector3{x, y, z});
  }
}

void Tools::SetEuler(Transform* transform, float x, float y, float z, bool world) {
  Transform& t = Require(transform, "SetEuler");
  if (world) {
    t.SetEulerAngles({x, y, z});
  } else {
    t.SetLocalEulerAngles({x, y, z});
  }
}

// Adds angle by angle, so (0, 90, 0) plus (0, 30, 0) writes (0, 120, 0). Once more than one axis
// is involved, this isn't the same as applying a second rotation on top of the first.
void Tools::AddEuler(Transform* transform, float x, float y, float z, bool world) {
  Transform& t = Require(transform, "AddEuler");
  if (world) {
    t.SetEulerAngles(t.EulerAngles() + Vector3{x, y, z});
  } else {
    t.SetLocalEulerAngles(t.LocalEulerAngles() + Vector3{x, y, z});
  }
}

// The four components are handed on as given, with no normalising here, so the caller should pass
// a unit quaternion.
void Tools::SetQuaternion(Transform* transform, float x, float y, float z, float w, bool world) {
  Transform& t = Require(transform, "SetQuaternion");
  if (world) {
    t.SetRotation(Quaternion{x, y, z, w});
  } else {
    t.SetLocalRotation(Quaternion{x, y, z, w});
  }
}

void Tools::SetScale(Transform* transform, float x, float y, float z) {
  Require(transform, "SetScale").SetLocalScale({x, y, z});
}

// The values are added, not multiplied: a scale of 2 with 0.5 becomes 2.5, and 0 leaves an axis
// unchanged. Like SetScale, it works on the local scale only.
void Tools::AddScale(Transform* transform, float x, float y, float z) {
  Transform& t = Require(transform, "AddScale");
  t.SetLocalScale(t.LocalScale() + Vector3{x, y, z});
}

void Tools::SetAnchorPosition(Transform* rect, float x, float y) {
  RequireRect(rect, "SetAnchorPosition").SetAnchoredPosition({x, y});
}

void Tools::AddAnchorPosition(Transform* rect, float x, float y) {
  RectTransform& r = RequireRect(rect, "AddAnchorPosition");
  r.SetAnchoredPosition(r.AnchoredPosition() + Vector2{x, y});
}

void Tools::SetAnchorPosition3D(Transform* rect, float x, float y, float z) {
  RequireRect(rect, "SetAnchorPosition3D").SetAnchoredPosition3D({x, y, z});
}

// Minimum and maximum anchors are set by separate calls, and neither compares its value with the
// other; keeping them in order is up to the caller.
void Tools::SetAnchorMin(Transform* rect, float x, float y) {
  RequireRect(rect, "SetAnchorMin").SetAnchorMin({x, y});
}

void Tools::SetAnchorMax(Transform* rect, float x, float y) {
  RequireRect(rect, "SetAnchorMax").SetAnchorMax({x, y});
}

void Tools::SetPivot(Transform* rect, float x, float y) {
  RequireRect(rect, "SetPivot").SetPivot({x, y});
}

void Tools::SetSizeDelta(Transform* rect, float x, float y) {
  RequireRect(rect, "SetSizeDelta").SetSizeDelta({x, y});
}

// Negative values shrink the rectangle's size delta, and the sum isn't held at zero: 10 plus -30
// writes -20.
void Tools::AddSizeDelta(Transform* rect, float x, float y) {
  RectTransform& r = RequireRect(rect, "AddSizeDelta");
  r.SetSizeDelta(r.SizeDelta() + Vector2{x, y});
}

}  // namespace Ruvo
