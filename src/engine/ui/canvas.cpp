/*
 * Finds how canvases nest and keeps a root canvas's rectangle matched to the screen. Nesting is
 * not stored: ParentCanvas walks the transforms at each call, and the root and sorting lookups
 * build on it, so reparenting or disabling a canvas takes effect at the next query. UpdateRootRect
 * runs on enabling, on a mode change and in each LateUpdate. An enabled canvas is also listed in
 * the engine's CanvasUpdateRegistry, from which the event system takes its ray cast roots.
 */
#include "engine/ui/canvas.h"

#include <string>

#include "common/errors.h"
#include "engine/camera.h"
#include "engine/component_registry.h"
#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/ui/canvas_update_registry.h"
#include "engine/ui/rect_transform.h"

namespace ruvo::engine {
namespace {

Canvas* EnabledCanvasOn(const GameObject& go) {
  for (Canvas* c : go.GetComponents<Canvas>()) {
    if (c->Enabled()) return c;
  }
  return nullptr;
}

}  // namespace

Canvas::Canvas() = default;

Canvas::~Canvas() = default;

void Canvas::SetRenderMode(RenderMode mode) {
  if (render_mode_ == mode) return;
  render_mode_ = mode;
  if (IsActiveAndEnabled()) UpdateRootRect();
}

void Canvas::SetWorldCamera(Camera* camera) {
  camera_ = camera;
  // The life reference lets WorldCamera return null once the camera is destroyed, instead of a
  // dangling pointer.
  camera_life_ = camera != nullptr ? camera->Life() : LifeRef();
}

Canvas* Canvas::ParentCanvas() const {
  // Starts at the parent, so a canvas never finds itself.
  for (const Transform* t = GetTransform().Parent(); t != nullptr; t = t->Parent()) {
    if (Canvas* c = EnabledCanvasOn(t->GetGameObject())) return c;
  }
  return nullptr;
}

bool Canvas::IsRootCanvas() const { return ParentCanvas() == nullptr; }

Canvas& Canvas::RootCanvas() const {
  const Canvas* root = this;
  for (Canvas* up = ParentCanvas(); up != nullptr; up = up->ParentCanvas()) root = up;
  return const_cast<Canvas&>(*root);
}

// Climbs until a canvas overrides sorting or has no parent. With a root A, a nested B that
// overrides and a C inside B, C sorts as B; without the override, as A.
const Canvas& Canvas::SortingCanvas() const {
  const Canvas* c = this;
  while (!c->override_sorting_) {
    const Canvas* up = c->ParentCanvas();
    if (up == nullptr) break;
    c = up;
  }
  return *c;
}

void Canvas::UpdateRootRect() {
  if (!HasGameObject() || !Enabled() || render_mode_ == RenderMode::WorldSpace) return;
  auto* rect = dynamic_cast<RectTransform*>(&GetTransform());
  // IsRootCanvas is asked last because it walks the ancestors.
  if (rect == nullptr || !IsRootCanvas()) return;
  const ScreenInfo& screen = GetEngine().GetApplication().GetScreen();
  Vector2 size{static_cast<float>(screen.width), static_cast<float>(screen.height)};
  // Setters re-lay the whole UI below, so only what differs is written.
  if (rect->AnchorMin() != Vector2::Zero) rect->SetAnchorMin(Vector2::Zero);
  if (rect->AnchorMax() != Vector2::Zero) rect->SetAnchorMax(Vector2::Zero);
  if (rect->Pivot() != Vector2{0.5f, 0.5f}) rect->SetPivot({0.5f, 0.5f});
  if (rect->SizeDelta() != size) rect->SetSizeDelta(size);
  // With the anchors at the parent's origin and the pivot in the centre, half the size puts the
  // rectangle's minimum corner at (0, 0): a 1920 by 1080 screen gives position (960, 540).
  if (rect->AnchoredPosition() != size * 0.5f) rect->SetAnchoredPosition(size * 0.5f);
}

void Canvas::ForceUpdateCanvases(Scene& scene) {
  for (GameObject* root : scene.Roots()) {
    for (Canvas* c : root->GetComponentsInChildren<Canvas>()) c->UpdateRootRect();
  }
}

void Canvas::OnEnable() {
  GetEngine().GetCanvasUpdates().RegisterCanvas(*this);
  UpdateRootRect();
}

void Canvas::OnDisable() { GetEngine().GetCanvasUpdates().UnregisterCanvas(*this); }

// Repeated each frame to pick up a resized screen or a changed parent.
void Canvas::LateUpdate() { UpdateRootRect(); }

void Canvas::Register(ComponentRegistry& registry) {
  registry.Add(
      ComponentTypeBuilder<Canvas>("Canvas")
          .OnePerObject()
          .EnumField("renderMode", &Canvas::GetRenderMode, &Canvas::SetRenderMode,
                     {{"ScreenSpaceOverlay", RenderMode::ScreenSpaceOverlay},
                      {"ScreenSpaceCamera", RenderMode::ScreenSpaceCamera},
                      {"WorldSpace", RenderMode::WorldSpace}})
          .Field("worldCamera", &Canvas::WorldCamera, &Canvas::SetWorldCamera)
          .Field("planeDistance", &Canvas::PlaneDistance, &Canvas::SetPlaneDistance)
          .Field("overrideSorting", &Canvas::OverrideSorting, &Canvas::SetOverrideSorting)
          .Field("sortingOrder", &Canvas::SortingOrder, &Canvas::SetSortingOrder)
          .Field("sortingLayerName", &Canvas::SortingLayerName, &Canvas::SetSortingLayerName)
          .Field(
              "additionalShaderChannels",
              [](const Canvas& c) { return static_cast<int>(c.AdditionalShaderChannels()); },
              [](Canvas& c, int flags) {
                // Refuses values with bits outside the defined flags: 24 (Normal and Tangent)
                // passes, 32 does not.
                if (flags < 0 || static_cast<std::uint32_t>(flags) > kAllCanvasShaderChannels) {
                  throw ArgumentOutOfRangeError(
                      "additionalShaderChannels takes flags 0 to 31, got " + std::to_string(flags));
                }
                c.SetAdditionalShaderChannels(static_cast<AdditionalCanvasShaderChannels>(flags));
              }));
}

}  // namespace ruvo::engine
