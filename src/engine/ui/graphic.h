#pragma once
// Base of the UI elements that show something: a colour, a material, whether ray casts
// (pointer hits) stop on it, and a mesh. Headless: nothing is drawn; the values are kept for a
// renderer and for ray casts.
//
// The mesh is built on request: SetVerticesDirty (also implied by a new colour, a change of the
// rectangle, and enabling the graphic) marks it, and the engine's canvas update pass rebuilds it
// once, after the frame's phases (see canvas_update_registry.h); Rebuild builds it at once. A
// build fills a VertexHelper with OnPopulateMesh (by default the rectangle as one quad in the
// graphic's colour, uv (0, 0) to (1, 1)), hands it to each enabled MeshModifier on the object in
// component order, and keeps the result. Derived graphics that override OnEnable or OnDisable
// call the base's.
#include <memory>
#include <string>

#include "engine/component.h"
#include "engine/math/color.h"
#include "engine/math/rect.h"
#include "engine/render/material.h"
#include "engine/ui/vertex_helper.h"

namespace ruvo::engine {

class Canvas;
class RectTransform;

class Graphic : public Component {
 public:
  Graphic();
  ~Graphic() override;

  /// The tint of the element; white by default.
  Color GetColor() const { return color_; }
  /// Sets the tint (the mesh is rebuilt).
  void SetColor(Color color);
  /// True when pointer ray casts stop on this element; true by default.
  bool RaycastTarget() const { return raycastTarget_; }
  void SetRaycastTarget(bool value) { raycastTarget_ = value; }

  /// The material the element is drawn with; null for the default UI material.
  const std::shared_ptr<Material>& GetMaterial() const { return material_; }
  /// Sets the material (null for the default), shared with whoever else holds it.
  void SetMaterial(std::shared_ptr<Material> material);
  /// The material's shader, empty without one.
  std::string MaterialShader() const;
  /// Gives the element a new material of `shader` (empty: none), for prefabs.
  void SetMaterialShader(std::string shader);

  /// The element's rectangle; null while the object has a plain Transform.
  RectTransform* GetRectTransform() const;
  /// The nearest enabled canvas on the object or an ancestor; null when there is none.
  Canvas* GetCanvas() const;
  /// The colour with its alpha scaled by the canvas groups in effect.
  Color DrawnColor() const;

  /// Asks for the mesh to be rebuilt in this frame's canvas update.
  void SetVerticesDirty();
  /// Asks for the material to be re-applied (kept for a renderer).
  void SetMaterialDirty() { materialDirty_ = true; }
  /// Both of the above.
  void SetAllDirty();
  /// True when a rebuild was asked for and has not run.
  bool IsVerticesDirty() const { return verticesDirty_; }
  /// True when the rebuild pass has to build this graphic (dirty, or its rectangle changed).
  bool NeedsRebuild() const;
  /// Builds the mesh now (see the header comment).
  void Rebuild();
  /// The mesh as last built (empty before the first build).
  const UIMesh& GetMesh() const { return mesh_; }
  /// Number of builds so far.
  int RebuildCount() const { return rebuildCount_; }

  /// Adds the fields every graphic has to the description of a derived type.
  template <class Builder>
  static Builder& AddGraphicFields(Builder& builder) {
    return builder.Field("color", &Graphic::GetColor, &Graphic::SetColor)
        .Field("raycastTarget", &Graphic::RaycastTarget, &Graphic::SetRaycastTarget)
        .Field("material", &Graphic::MaterialShader, &Graphic::SetMaterialShader);
  }

 protected:
  void OnEnable() override;
  void OnDisable() override;
  /// Fills `vh` with the element's own mesh; the default is its rectangle as one quad.
  virtual void OnPopulateMesh(VertexHelper& vh);

 private:
  // The rectangle in local space as the mesh sees it (empty without a RectTransform).
  Rect CurrentRect() const;

  Color color_ = Color::White;
  bool raycastTarget_ = true;
  std::shared_ptr<Material> material_;
  bool verticesDirty_ = true;
  bool materialDirty_ = true;
  Rect builtRect_{};
  bool built_ = false;
  int rebuildCount_ = 0;
  UIMesh mesh_;
};

}  // namespace ruvo::engine
