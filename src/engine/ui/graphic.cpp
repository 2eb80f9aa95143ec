/*
 * Holds the look of a UI element and turns it into a mesh on request. Setters store values and at
 * most raise flags; enabling enters the graphic in the engine's canvas update registry and
 * disabling takes it out. Rebuild measures the rectangle, has OnPopulateMesh fill a helper, passes
 * that through the object's modifiers and stores the outcome, so until the next build GetMesh
 * still returns the previous mesh.
 */
#include "engine/ui/graphic.h"

#include <utility>
#include <vector>

#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/canvas_update_registry.h"
#include "engine/ui/mesh_modifier.h"
#include "engine/ui/rect_transform.h"

namespace ruvo::engine {

Graphic::Graphic() = default;

Graphic::~Graphic() = default;

void Graphic::SetColor(Color color) {
  if (color == color_) return;
  color_ = color;
  SetVerticesDirty();
}

void Graphic::SetMaterial(std::shared_ptr<Material> material) {
  material_ = std::move(material);
  SetMaterialDirty();
}

std::string Graphic::MaterialShader() const {
  return material_ ? material_->ShaderName() : std::string();
}

void Graphic::SetMaterialShader(std::string shader) {
  // Each call with a name makes a separate material, so graphics given the same shader name here
  // do not share one.
  SetMaterial(shader.empty() ? nullptr : std::make_shared<Material>(std::move(shader)));
}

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
  // Group alpha is applied here and not in the default mesh, whose vertices carry color_ alone.
  return color_.WithAlpha(color_.a * CanvasGroup::GroupAlpha(GetGameObject()));
}

void Graphic::SetVerticesDirty() { verticesDirty_ = true; }

void Graphic::SetAllDirty() {
  SetVerticesDirty();
  SetMaterialDirty();
}

Rect Graphic::CurrentRect() const {
  if (!HasGameObject()) return {};
  const RectTransform* rect = GetRectTransform();
  return rect != nullptr ? rect->GetRect() : Rect{};
}

bool Graphic::NeedsRebuild() const {
  // Comparing rectangles catches a resize that raised no flag; a mere move leaves the local
  // rectangle equal and needs no build.
  return verticesDirty_ || !built_ || CurrentRect() != builtRect_;
}

void Graphic::OnEnable() {
  SetAllDirty();
  GetEngine().GetCanvasUpdates().Register(*this);
}

void Graphic::OnDisable() { GetEngine().GetCanvasUpdates().Unregister(*this); }

void Graphic::OnPopulateMesh(VertexHelper& vh) {
  vh.Clear();
  Rect r = CurrentRect();
  vh.AddVert({r.XMin(), r.YMin(), 0.0f}, color_, {0.0f, 0.0f});
  vh.AddVert({r.XMin(), r.YMax(), 0.0f}, color_, {0.0f, 1.0f});
  vh.AddVert({r.XMax(), r.YMax(), 0.0f}, color_, {1.0f, 1.0f});
  vh.AddVert({r.XMax(), r.YMin(), 0.0f}, color_, {1.0f, 0.0f});
  vh.AddTriangle(0, 1, 2);
  vh.AddTriangle(2, 3, 0);
}

void Graphic::Rebuild() {
  // Cleared first: a modifier that asks for another rebuild gets one in the next pass.
  verticesDirty_ = false;
  // Taken before the modifiers run: if one resizes the rectangle, NeedsRebuild still sees a
  // difference afterwards.
  builtRect_ = CurrentRect();
  built_ = true;
  ++rebuildCount_;
  VertexHelper vh;
  OnPopulateMesh(vh);
  if (HasGameObject()) {
    // A modifier may destroy components of the object; each is checked before its call.
    std::vector<std::pair<MeshModifier*, LifeRef>> modifiers;
    for (Component* c : GetGameObject().GetAllComponents()) {
      if (auto* m = dynamic_cast<MeshModifier*>(c)) modifiers.emplace_back(m, c->Life());
    }
    for (auto& [modifier, life] : modifiers) {
      // Life is tested first because the cast reads the object. The enabled state is read at call
      // time, so a modifier switched off by an earlier one is skipped.
      if (life.Alive() && dynamic_cast<Component*>(modifier)->IsActiveAndEnabled()) {
        modifier->ModifyMesh(vh);
      }
    }
  }
  mesh_ = vh.TakeMesh();
}

}  // namespace ruvo::engine
