// The movement and rotation helpers of Tools: steps toward a point or a direction, turns about
// an axis, and the look-ahead of path tweens.
#include <string>

#include "core/tools.h"
#include "engine/engine.h"
#include "engine/math/vector2.h"
#include "engine/transform.h"
#include "engine/tween/path_tween.h"
#include "engine/ui/rect_transform.h"

namespace Ruvo {

using ruvo::engine::RectTransform;
using ruvo::engine::Transform;
using ruvo::engine::Vector2;
using ruvo::engine::Vector3;

// Moves the anchored position by one frame's share of `speed`: a speed of 300 with a frame time of
// 0.02 gives a step of 6. The z argument is ignored.
bool Tools::ScreenScreenTowards(Transform* rect, float speed, float x, float y, float /*z*/,
                                float precision) {
  Transform& t = Require(rect, "ScreenScreenTowards");
  // The pointer form of the cast gives null for a plain transform, which lets the error name the
  // object.
  auto* r = dynamic_cast<RectTransform*>(&t);
  if (r == nullptr) {
    throw ruvo::InvalidCastError("ScreenScreenTowards: '" + t.Name() + "' has no UI rectangle");
  }
  const Vector2 target{x, y};
  const float step = speed * t.GetEngine().GetTime().DeltaTime();
  const Vector2 moved = Vector2::MoveTowards(r->AnchoredPosition(), target, step);
  r->SetAnchoredPosition(moved);
  // The comparison is strict, here and in the helpers below: with a precision of 0 even an exact
  // arrival returns false.
  return Vector2::Distance(moved, target) < precision;
}

// `step` is the distance for this one call, with no frame time applied. The last step is shortened
// to end on the target: 0 toward 10 by 3 gives 3, 6, 9, 10.
bool Tools::MoveTowards(Transform* transform, float step, float x, float y, float z,
                        float precision) {
  Transform& t = Require(transform, "MoveTowards");
  const Vector3 target{x, y, z};
  const Vector3 moved = Vector3::MoveTowards(t.Position(), target, step);
  t.SetPosition(moved);
  return Vector3::Distance(moved, target) < precision;
}

// Treats (x, y, z) as a direction, not a place, since it is compared with the forward vector
// itself. Length counts too: a forward of length 1 stays at least 4 away from a target of length
// 5.
bool Tools::ForwardTowards(Transform* transform, float step, float x, float y, float z,
                           float precision) {
  Transform& t = Require(transform, "ForwardTowards");
  const Vector3 target{x, y, z};
  const Vector3 forward = Vector3::RotateTowards(t.Forward(), target, step, 0.0f);
  t.SetForward(forward);
  return Vector3::Distance(forward, target) < precision;
}

// The same step as MoveTowards on plain numbers. The outputs are written on every call, whether or
// not the target is reached.
bool Tools::V3_MoveTowards(float x, float y, float z, float step, float dx, float dy, float dz,
                           float& fx, float& fy, float& fz, float precision) {
  const Vector3 target{dx, dy, dz};
  const Vector3 moved = Vector3::MoveTowards({x, y, z}, target, step);
  fx = moved.x;
  fy = moved.y;
  fz = moved.z;
  return Vector3::Distance(moved, target) < precision;
}

// `speed` is the angle for this one call; no frame time is applied.
void Tools::RotateUpAround(Transform* transform, float cx, float cy, float cz, float speed) {
  Require(transform, "RotateUpAround").RotateAround({cx, cy, cz}, Vector3::Up, speed);
}

void Tools::RotateRightAround(Transform* transform, float cx, float cy, float cz, float speed) {
  Require(transform, "RotateRightAround").RotateAround({cx, cy, cz}, Vector3::Right, speed);
}

// The axis comes last here but before the angle in the Transform method, hence the changed order.
void Tools::RotateAround(Transform* transform, float cx, float cy, float cz, float speed, float ax,
                         float ay, float az) {
  Require(transform, "RotateAround").RotateAround({cx, cy, cz}, {ax, ay, az}, speed);
}

void Tools::SetTwennerExtLookAt(ruvo::engine::PathTween* tween, float lookAhead) {
  Require(tween, "SetTwennerExtLookAt").SetLookAhead(lookAhead);
}

}  // namespace Ruvo
