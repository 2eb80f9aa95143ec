/*
 * Converts points between world, viewport and screen space for a camera, and checks the settings
 * those conversions depend on. Viewport space is the hub: a world point becomes a screen point, or
 * the reverse, by passing through it, so the lens math sits only in the two world/viewport
 * methods. The pixel size behind the aspect is worked out afresh on each call from the target
 * size, the application's screen and the viewport rect. Conversions that involve world space need
 * an attached component, because they read its transform.
 */
#include "engine/camera.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "common/errors.h"
#include "engine/component_registry.h"
#include "engine/engine.h"
#include "engine/game_object.h"

namespace ruvo::engine {
namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();

// num / den that never divides by zero: a zero denominator gives an infinity of the
// numerator's sign (0 for 0 / 0), so a degenerate view yields no NaN.
double Ratio(double num, double den) {
  // Negative zero compares equal to 0.0, so it also falls through, and the sign of the infinity
  // comes from the numerator alone.
  if (den != 0.0) return num / den;
  if (num == 0.0) return 0.0;
  return num > 0.0 ? kInfinity : -kInfinity;
}

// A double narrowed to float, saturating to an infinity instead of leaving the float range.
float Narrow(double d) {
  // The range tests come before the cast because converting a double beyond float's range is
  // undefined behaviour. NaN fails both tests and stays NaN.
  if (d > std::numeric_limits<float>::max()) return std::numeric_limits<float>::infinity();
  if (d < -std::numeric_limits<float>::max()) return -std::numeric_limits<float>::infinity();
  return static_cast<float>(d);
}

// Hands the value back so a setter can check and assign in one statement; when it throws, the
// previous setting is kept.
float RequireFinite(float value, const char* what) {
  if (!std::isfinite(value)) {
    throw ArgumentOutOfRangeError(std::string("Camera ") + what + " must be a finite number");
  }
  return value;
}

int RequireNonNegative(int pixels, const char* what) {
  if (pixels < 0) {
    throw ArgumentOutOfRangeError(std::string("Camera ") + what + " " + std::to_string(pixels) +
                                  " is negative");
  }
  return pixels;
}

}  // namespace

Camera::Camera() = default;

Camera::~Camera() = default;

bool Camera::SeesLayer(int layer) const {
  // Must precede the shift: shifting a 32-bit value by a negative amount, or by 32 or more, is
  // undefined.
  if (layer < 0 || layer >= 32) return false;
  // The unsigned cast lets layer 31 be read from the sign bit as plain data. A mask of 5 (binary
  // 101) sees layers 0 and 2.
  return ((static_cast<std::uint32_t>(culling_mask_) >> layer) & 1u) != 0;
}

void Camera::SetFieldOfView(float degrees) {
  // NaN is refused first because std::clamp compares, and NaN would pass through it; infinities
  // are simply clamped. Staying under 180 degrees keeps the tangent of the half angle finite and
  // positive.
  if (std::isnan(degrees)) throw ArgumentOutOfRangeError("Camera field of view must be a number");
  field_of_view_ = std::clamp(degrees, 0.00001f, 179.0f);
}

void Camera::SetOrthographicSize(float size) {
  orthographic_size_ = RequireFinite(size, "orthographic size");
}

void Camera::SetNearClipPlane(float distance) {
  near_clip_plane_ = RequireFinite(distance, "near clip plane");
}

void Camera::SetFarClipPlane(float distance) {
  far_clip_plane_ = RequireFinite(distance, "far clip plane");
}

void Camera::SetViewportRect(Rect rect) {
  if (!std::isfinite(rect.x) || !std::isfinite(rect.y) || !std::isfinite(rect.width) ||
      !std::isfinite(rect.height)) {
    throw ArgumentOutOfRangeError("Camera viewport rect must be made of finite numbers");
  }
  // Edges are clipped, not the size: x = -0.5 with width 1 gives edges 0 and 0.5, so the width
  // becomes 0.5. A rect wholly outside the unit square collapses to zero size, which the pixel
  // methods then treat as one pixel.
  const float xmin = std::clamp(rect.XMin(), 0.0f, 1.0f);
  const float ymin = std::clamp(rect.YMin(), 0.0f, 1.0f);
  const float xmax = std::clamp(rect.XMax(), 0.0f, 1.0f);
  const float ymax = std::clamp(rect.YMax(), 0.0f, 1.0f);
  rect_ = Rect::MinMaxRect(xmin, ymin, xmax, ymax);
}

void Camera::SetTargetWidth(int pixels) {
  targetWidth_ = RequireNonNegative(pixels, "target width");
}

void Camera::SetTargetHeight(int pixels) {
  targetHeight_ = RequireNonNegative(pixels, "target height");
}

Vector2 Camera::ScreenSize() const {
  int width = targetWidth_, height = targetHeight_;
  // Each dimension falls back separately: a target of 800 by 0 on a 1920 by 1080 screen yields 800
  // by 1080. The HasGameObject test matters because GetEngine throws for an unattached component;
  // there an unset dimension ends up as 1.
  if ((width == 0 || height == 0) && HasGameObject()) {
    const ScreenInfo& screen = GetEngine().GetApplication().GetScreen();
    if (width == 0) width = screen.width;
    if (height == 0) height = screen.height;
  }
  return {static_cast<float>(std::max(width, 1)), static_cast<float>(std::max(height, 1))};
}

Rect Camera::PixelRect() const {
  const Vector2 size = ScreenSize();
  return {rect_.x * size.x, rect_.y * size.y, rect_.width * size.x, rect_.height * size.y};
}

// Rounded for callers that need whole pixels; the projections use the fractional PixelRect
// instead.
int Camera::PixelWidth() const { return std::max(1, Mathf::RoundToInt(PixelRect().width)); }

int Camera::PixelHeight() const { return std::max(1, Mathf::RoundToInt(PixelRect().height)); }

// Applies the same one-pixel floor as the screen conversions, so an empty view has aspect 1 rather
// than 0 / 0.
float Camera::Aspect() const {
  const Rect px = PixelRect();
  return std::max(px.width, 1.0f) / std::max(px.height, 1.0f);
}

// For a view starting at pixel 960 and 960 wide, screen x 1440 gives (1440 - 960) / 960 = 0.5.
// Points outside the view are not clamped and fall outside 0 to 1.
Vector3 Camera::ScreenToViewportPoint(Vector3 screen) const {
  const Rect px = PixelRect();
  return {Narrow((double(screen.x) - px.x) / std::max(px.width, 1.0f)),
          Narrow((double(screen.y) - px.y) / std::max(px.height, 1.0f)), screen.z};
}

// Inverse of ScreenToViewportPoint; both must use the same one-pixel floor or round trips would
// drift.
Vector3 Camera::ViewportToScreenPoint(Vector3 viewport) const {
  const Rect px = PixelRect();
  return {Narrow(px.x + double(viewport.x) * std::max(px.width, 1.0f)),
          Narrow(px.y + double(viewport.y) * std::max(px.height, 1.0f)), viewport.z};
}

Vector3 Camera::WorldToViewportPoint(Vector3 world) const {
  const Transform& t = GetTransform();
  // Undoing the translation and then the rotation puts the point in camera axes, where z is the
  // depth.
  const Vector3 local = Quaternion::Inverse(t.Rotation()) * (world - t.Position());
  const double depth = local.z;
  // Half the height of the view at this depth: with a 60 degree field and depth 10 it is 10 *
  // tan(30) = about 5.77, so a local y of 5.77 lands at viewport y 1. Behind the camera it turns
  // negative, which mirrors x and y about the centre.
  const double halfHeight = orthographic_
                                ? double(orthographic_size_)
                                : depth * std::tan(double(field_of_view_) * Mathf::Deg2Rad * 0.5);
  const double halfWidth = halfHeight * Aspect();
  return {Narrow(0.5 + 0.5 * Ratio(local.x, halfWidth)),
          Narrow(0.5 + 0.5 * Ratio(local.y, halfHeight)), local.z};
}

Vector3 Camera::ViewportToWorldPoint(Vector3 viewport) const {
  const Transform& t = GetTransform();
  const double depth = viewport.z;
  // Must match the formula in WorldToViewportPoint for the two to stay inverses. At depth 0 a
  // perspective view has no extent, so finite x and y all lead back to the camera position.
  const double halfHeight = orthographic_
                                ? double(orthographic_size_)
                                : depth * std::tan(double(field_of_view_) * Mathf::Deg2Rad * 0.5);
  const double halfWidth = halfHeight * Aspect();
  const Vector3 local{Narrow((viewport.x - 0.5) * 2.0 * halfWidth),
                      Narrow((viewport.y - 0.5) * 2.0 * halfHeight), viewport.z};
  return t.Position() + t.Rotation() * local;
}

Vector3 Camera::WorldToScreenPoint(Vector3 world) const {
  return ViewportToScreenPoint(WorldToViewportPoint(world));
}

Vector3 Camera::ScreenToWorldPoint(Vector3 screen) const {
  return ViewportToWorldPoint(ScreenToViewportPoint(screen));
}

Ray Camera::ViewportPointToRay(Vector3 viewport) const {
  const Transform& t = GetTransform();
  const Vector3 origin = ViewportToWorldPoint({viewport.x, viewport.y, near_clip_plane_});
  // Orthographic rays are parallel; only their origins differ across the view.
  if (orthographic_) return Ray(origin, t.Forward());
  // Aimed through the point at depth 1, so a near plane at 0 still gives a direction.
  return Ray(origin, ViewportToWorldPoint({viewport.x, viewport.y, 1.0f}) - t.Position());
}

Ray Camera::ScreenPointToRay(Vector3 screen) const {
  return ViewportPointToRay(ScreenToViewportPoint(screen));
}

// Documents go through the same setters as code, so a targetWidth of -1 fits an int but is still
// refused by SetTargetWidth. The viewport rect is not offered, as Describe has no case for a Rect.
void Camera::Register(ComponentRegistry& registry) {
  registry.Add(
      ComponentTypeBuilder<Camera>("Camera")
          .Field("fieldOfView", &Camera::FieldOfView, &Camera::SetFieldOfView)
          .Field("orthographic", &Camera::Orthographic, &Camera::SetOrthographic)
          .Field("orthographicSize", &Camera::OrthographicSize, &Camera::SetOrthographicSize)
          .Field("depth", &Camera::Depth, &Camera::SetDepth)
          .Field("cullingMask", &Camera::CullingMask, &Camera::SetCullingMask)
          .EnumField("clearFlags", &Camera::ClearFlags, &Camera::SetClearFlags,
                     {{"Skybox", CameraClearFlags::Skybox},
                      {"SolidColor", CameraClearFlags::SolidColor},
                      {"Depth", CameraClearFlags::Depth},
                      {"Nothing", CameraClearFlags::Nothing}})
          .Field("backgroundColor", &Camera::BackgroundColor, &Camera::SetBackgroundColor)
          .Field("nearClipPlane", &Camera::NearClipPlane, &Camera::SetNearClipPlane)
          .Field("farClipPlane", &Camera::FarClipPlane, &Camera::SetFarClipPlane)
          .Field("targetWidth", &Camera::TargetWidth, &Camera::SetTargetWidth)
          .Field("targetHeight", &Camera::TargetHeight, &Camera::SetTargetHeight));
}

}  // namespace ruvo::engine
