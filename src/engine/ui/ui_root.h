#pragma once
// Helpers that set up the usual UI objects.
#include <string>

#include "engine/ui/canvas.h"

namespace ruvo::engine {

class Camera;
class GameObject;
class RectTransform;
class Scene;

/// Creates a root object on the UI layer with a RectTransform and a Canvas in `mode` (with
/// `camera` as its world camera), its rectangle sized to the screen.
GameObject& CreateUIRoot(Scene& scene, std::string name = "UI Root",
                         RenderMode mode = RenderMode::ScreenSpaceOverlay,
                         Camera* camera = nullptr);
/// Stretches `rect` over its parent's rectangle: anchors (0, 0) and (1, 1), anchored position
/// and size delta zero; the pivot is kept.
void StretchToParent(RectTransform& rect);

}  // namespace ruvo::engine
