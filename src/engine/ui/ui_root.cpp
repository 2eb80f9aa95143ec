/*
 * Creates a canvas object inside a given scene and fits rectangles to their parents through plain
 * calls on engine objects, with no state kept here.
 */
#include "engine/ui/ui_root.h"

#include "engine/game_object.h"
#include "engine/layers.h"
#include "engine/scene.h"
#include "engine/ui/rect_transform.h"

namespace ruvo::engine {

GameObject& CreateUIRoot(Scene& scene, std::string name, RenderMode mode, Camera* camera) {
  GameObject& go = scene.CreateGameObject(std::move(name));
  go.SetLayer(Layers::kUI);
  go.AddComponent<RectTransform>();
  Canvas* canvas = go.AddComponent<Canvas>();
  canvas->SetWorldCamera(camera);
  canvas->SetRenderMode(mode);
  return go;
}

void StretchToParent(RectTransform& rect) {
  rect.SetAnchorMin(Vector2::Zero);
  rect.SetAnchorMax(Vector2::One);
  rect.SetAnchoredPosition(Vector2::Zero);
  // With the anchors on opposite corners, a zero size delta adds nothing to the parent's size.
  rect.SetSizeDelta(Vector2::Zero);
}

}  // namespace ruvo::engine
