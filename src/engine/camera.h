#pragma once
// A camera's settings and the projections between world, viewport and screen that follow from
// them. Headless: a camera renders nothing, but pointer picking and world-anchored UI need
// the same mappings a renderer would use.
//
// Conventions (those of Transform and math/: left-handed, +x right, +y up, +z forward):
// - The camera sits at its object's world position and looks along its world +z, with +y up
//   on the screen. Only position and rotation count; the object's scale is ignored.
// - Viewport points are normalised to the camera's view: (0, 0) bottom-left, (1, 1) top-right.
//   Screen points are in pixels with the origin at the bottom-left of the screen (the view
//   is the viewport rect of the screen). The z of either is the depth of the point in front
//   of the camera in world units, measured along the camera's forward axis (negative behind).
// - The screen is the application's screen (Application::GetScreen) unless the camera has a
//   target size of its own; a view of less than a pixel counts as one pixel.
// - A perspective camera's field of view is vertical; an orthographic camera sees a box whose
//   half height is the orthographic size. Both keep the aspect of the view in pixels.
// - Rays start on the near plane: through the point for a perspective camera, along the
//   forward axis for an orthographic one. Their direction is of unit length.
// - A world point at depth 0 of a perspective camera has no image; it maps to an infinite
//   x and y on the side it lies (the view centre for the camera's own position), never NaN.
#include <cstdint>

#include "engine/component.h"
#include "engine/math/color.h"
#include "engine/math/ray.h"
#include "engine/math/rect.h"
#include "engine/math/vector3.h"

namespace ruvo::engine {

class ComponentRegistry;

/// What a camera clears its view to before drawing.
enum class CameraClearFlags { Skybox = 1, SolidColor = 2, Depth = 3, Nothing = 4 };

class Camera : public Component {
 public:
  Camera();
  ~Camera() override;

  /// Vertical field of view in degrees of a perspective camera; 60 by default.
  float FieldOfView() const { return field_of_view_; }
  /// Sets the field of view, clamped to [0.00001, 179]; ArgumentOutOfRangeError for NaN.
  void SetFieldOfView(float degrees);
  /// True for an orthographic projection; false (perspective) by default.
  bool Orthographic() const { return orthographic_; }
  void SetOrthographic(bool value) { orthographic_ = value; }
  /// Half the vertical view size of an orthographic camera; 5 by default.
  float OrthographicSize() const { return orthographic_size_; }
  /// Sets the orthographic size; ArgumentOutOfRangeError unless finite.
  void SetOrthographicSize(float size);
  /// Drawing order among cameras, lower first; 0 by default.
  float Depth() const { return depth_; }
  void SetDepth(float depth) { depth_ = depth; }
  /// Bit mask of the layers the camera sees; every layer by default.
  std::int32_t CullingMask() const { return culling_mask_; }
  void SetCullingMask(std::int32_t mask) { culling_mask_ = mask; }
  /// True when the camera sees `layer` (0 to 31; others are never seen).
  bool SeesLayer(int layer) const;
  /// What the view is cleared to; the sky box by default.
  CameraClearFlags ClearFlags() const { return clear_flags_; }
  void SetClearFlags(CameraClearFlags flags) { clear_flags_ = flags; }
  /// The colour of a solid-colour clear.
  Color BackgroundColor() const { return background_color_; }
  void SetBackgroundColor(Color color) { background_color_ = color; }
  /// Distance of the near clipping plane; 0.3 by default.
  float NearClipPlane() const { return near_clip_plane_; }
  /// Sets the near plane; ArgumentOutOfRangeError unless finite.
  void SetNearClipPlane(float distance);
  /// Distance of the far clipping plane; 1000 by default.
  float FarClipPlane() const { return far_clip_plane_; }
  /// Sets the far plane; ArgumentOutOfRangeError unless finite.
  void SetFarClipPlane(float distance);

  // ---- view size ----
  /// The part of the screen the camera draws to, normalised; (0, 0, 1, 1) by default.
  Rect ViewportRect() const { return rect_; }
  /// Sets the viewport rect, clipped to the unit square; ArgumentOutOfRangeError unless finite.
  void SetViewportRect(Rect rect);
  /// Pixel width of the camera's own target; 0 (the default) follows the application's screen.
  int TargetWidth() const { return targetWidth_; }
  /// Sets the target width; ArgumentOutOfRangeError when negative.
  void SetTargetWidth(int pixels);
  /// Pixel height of the camera's own target; 0 (the default) follows the application's screen.
  int TargetHeight() const { return targetHeight_; }
  /// Sets the target height; ArgumentOutOfRangeError when negative.
  void SetTargetHeight(int pixels);
  /// Width and height in pixels of what the camera draws to (target or screen).
  Vector2 ScreenSize() const;
  /// The view in screen pixels: the viewport rect scaled by the screen size.
  Rect PixelRect() const;
  /// Width of the view in whole pixels (at least 1).
  int PixelWidth() const;
  /// Height of the view in whole pixels (at least 1).
  int PixelHeight() const;
  /// Width over height of the view.
  float Aspect() const;

  // ---- projections (see the conventions above) ----
  /// A world point as a screen point (pixels, depth in z).
  Vector3 WorldToScreenPoint(Vector3 world) const;
  /// A screen point (pixels, depth in z) as a world point.
  Vector3 ScreenToWorldPoint(Vector3 screen) const;
  /// A world point as a viewport point (normalised, depth in z).
  Vector3 WorldToViewportPoint(Vector3 world) const;
  /// A viewport point (normalised, depth in z) as a world point.
  Vector3 ViewportToWorldPoint(Vector3 viewport) const;
  /// A screen point as a viewport point; z is kept.
  Vector3 ScreenToViewportPoint(Vector3 screen) const;
  /// A viewport point as a screen point; z is kept.
  Vector3 ViewportToScreenPoint(Vector3 viewport) const;
  /// The ray from the camera through a screen point (its z is ignored).
  Ray ScreenPointToRay(Vector3 screen) const;
  /// The ray from the camera through a viewport point (its z is ignored).
  Ray ViewportPointToRay(Vector3 viewport) const;

  /// Adds the type and its prefab fields to `registry`.
  static void Register(ComponentRegistry& registry);

 private:
  float field_of_view_ = 60.0f;
  bool orthographic_ = false;
  float orthographic_size_ = 5.0f;
  float depth_ = 0.0f;
  std::int32_t culling_mask_ = -1;
  CameraClearFlags clear_flags_ = CameraClearFlags::Skybox;
  Color background_color_{0.19215687f, 0.3019608f, 0.4745098f, 0.019607844f};
  float near_clip_plane_ = 0.3f;
  float far_clip_plane_ = 1000.0f;
  Rect rect_{0.0f, 0.0f, 1.0f, 1.0f};
  int targetWidth_ = 0;
  int targetHeight_ = 0;
};

}  // namespace ruvo::engine
