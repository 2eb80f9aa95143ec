#pragma once
// The surface UI elements are drawn on. A canvas with no enabled canvas above it is a root
// canvas: in the two screen-space modes it sizes its rectangle to the screen (anchors and
// pivot fixed, the rectangle spanning (0, 0) to the screen size in its parent's space); in
// world space its rectangle is left as authored. A nested canvas draws within its root's
// mode and, unless it overrides sorting, with the sorting of the canvas above it.
// Headless: nothing is drawn; a renderer reads these values.
#include <string>

#include "common/trackable.h"
#include "engine/component.h"
#include "engine/ui/canvas_shader_channels.h"

namespace ruvo::engine {

class Camera;
class ComponentRegistry;
class Scene;

/// How a canvas is placed.
enum class RenderMode {
  ScreenSpaceOverlay = 0,  // over everything, in screen pixels
  ScreenSpaceCamera = 1,   // in front of a camera (like the overlay without one)
  WorldSpace = 2,          // an object of the scene
};

class Canvas : public Component {
 public:
  Canvas();
  ~Canvas() override;

  /// The placement mode; ScreenSpaceOverlay by default.
  RenderMode GetRenderMode() const { return render_mode_; }
  /// Sets the placement mode (a root canvas re-sizes at once when it enters a screen mode).
  void SetRenderMode(RenderMode mode);
  /// The camera of the ScreenSpaceCamera mode (and of events in world space); null when none
  /// was set or it was destroyed.
  Camera* WorldCamera() const { return camera_life_.Alive() ? camera_ : nullptr; }
  /// Sets the camera (null for none).
  void SetWorldCamera(Camera* camera);
  /// Distance in front of the camera in ScreenSpaceCamera mode; 100 by default.
  float PlaneDistance() const { return plane_distance_; }
  void SetPlaneDistance(float distance) { plane_distance_ = distance; }
  /// True when a nested canvas sorts by its own order and layer instead of its parent's.
  bool OverrideSorting() const { return override_sorting_; }
  void SetOverrideSorting(bool value) { override_sorting_ = value; }
  /// The canvas's own sorting order (higher draws later); 0 by default.
  int SortingOrder() const { return sorting_order_; }
  void SetSortingOrder(int order) { sorting_order_ = order; }
  /// The canvas's own sorting layer; "Default" by default.
  const std::string& SortingLayerName() const { return sorting_layer_name_; }
  void SetSortingLayerName(std::string name) { sorting_layer_name_ = std::move(name); }

  /// The vertex channels passed to shaders beyond the usual ones; None by default.
  AdditionalCanvasShaderChannels AdditionalShaderChannels() const { return shaderChannels_; }
  void SetAdditionalShaderChannels(AdditionalCanvasShaderChannels channels) {
    shaderChannels_ = channels;
  }

  /// True when no ancestor carries an enabled canvas.
  bool IsRootCanvas() const;
  /// The topmost enabled canvas at or above this one (itself for a root).
  Canvas& RootCanvas() const;
  /// The canvas whose sorting order and layer this one draws with: itself when it is a root
  /// or overrides sorting, otherwise that of the nearest canvas above it.
  const Canvas& SortingCanvas() const;
  /// The nearest enabled canvas on an ancestor; null for a root.
  Canvas* ParentCanvas() const;

  /// Sizes a root screen-space canvas's rectangle to the screen; nothing for other canvases
  /// or when the object has no RectTransform.
  void UpdateRootRect();
  /// Runs UpdateRootRect on every active canvas of `scene` (each also does it once a frame).
  static void ForceUpdateCanvases(Scene& scene);

  /// Adds the type and its prefab fields to `registry`.
  static void Register(ComponentRegistry& registry);

 protected:
  void OnEnable() override;
  void OnDisable() override;
  void LateUpdate() override;

 private:
  RenderMode render_mode_ = RenderMode::ScreenSpaceOverlay;
  Camera* camera_ = nullptr;
  LifeRef camera_life_;
  float plane_distance_ = 100.0f;
  bool override_sorting_ = false;
  int sorting_order_ = 0;
  std::string sorting_layer_name_ = "Default";
  AdditionalCanvasShaderChannels shaderChannels_ = AdditionalCanvasShaderChannels::None;
};

}  // namespace ruvo::engine
