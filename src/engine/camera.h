#pragma once
// A camera's settings, kept for the renderer and for projections that later code derives from
// them. Headless: a camera renders nothing.
#include <cstdint>

#include "engine/component.h"
#include "engine/math/color.h"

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
  void SetFieldOfView(float degrees) { field_of_view_ = degrees; }
  /// True for an orthographic projection; false (perspective) by default.
  bool Orthographic() const { return orthographic_; }
  void SetOrthographic(bool value) { orthographic_ = value; }
  /// Half the vertical view size of an orthographic camera; 5 by default.
  float OrthographicSize() const { return orthographic_size_; }
  void SetOrthographicSize(float size) { orthographic_size_ = size; }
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
  void SetNearClipPlane(float distance) { near_clip_plane_ = distance; }
  /// Distance of the far clipping plane; 1000 by default.
  float FarClipPlane() const { return far_clip_plane_; }
  void SetFarClipPlane(float distance) { far_clip_plane_ = distance; }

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
};

}  // namespace ruvo::engine
