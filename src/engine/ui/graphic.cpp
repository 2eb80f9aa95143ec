#include "engine/ui/graphic.h"

#include "engine/game_object.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/rect_transform.h"

namespace ruvo::engine {

Graphic::Graphic() = default;

Graphic::~Graphic() = default;

RectTransform* Graphic::GetRectTransform() const {
  return dynamic_cast<RectTransform*>(&GetTransform());
}

Canvas* Graphic::GetCanvas() const {
  for (const Transform* t = &GetTransform(); t != nullptr; t = t->Parent()) {
    for (Canvas* c : t->GetGameObject().GetComponents<Canvas>()) {
      if (c->Enabled()) return c;
    }
  }
  return nullptr;
}

Color Graphic::DrawnColor() const {
  return color_.WithAlpha(color_.a * CanvasGroup::GroupAlpha(GetGameObject()));
}

}  // namespace ruvo::engine
