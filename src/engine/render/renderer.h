#pragma once
// Base of the components that draw something of the scene (particle systems, meshes): a
// shared material, and a sorting layer and order that place it among other transparent
// things. The component's enabled flag says whether it is drawn; the object's layer is its
// render layer. Headless: the values are kept for a renderer front end.
//
// SharedMaterial is the material as given, possibly shared with other renderers; Material()
// gives this renderer a copy of its own on first use (and holds the copy as its shared one from
// then on), so a change through it stays on this renderer.
#include <memory>
#include <string>
#include <utility>

#include "engine/component.h"
#include "engine/render/material.h"

namespace ruvo::engine {

class Renderer : public Component {
 public:
  Renderer();
  ~Renderer() override;

  /// The material as given; null for none.
  const std::shared_ptr<Material>& SharedMaterial() const { return sharedMaterial_; }
  /// Sets the material (null for none), shared with whoever else holds it.
  void SetSharedMaterial(std::shared_ptr<Material> material);
  /// This renderer's own copy of its material, made on first use; null without a material.
  std::shared_ptr<Material> GetMaterial();
  /// The shader of the shared material, empty without one.
  std::string MaterialShader() const;
  /// Gives the renderer a new material of `shader` (empty: none), for prefabs.
  void SetMaterialShader(std::string shader);

  /// Order within the sorting layer, higher draws later; 0 by default.
  int SortingOrder() const { return sortingOrder_; }
  void SetSortingOrder(int order) { sortingOrder_ = order; }
  /// The sorting layer; "Default" by default.
  const std::string& SortingLayerName() const { return sortingLayerName_; }
  void SetSortingLayerName(std::string name) { sortingLayerName_ = std::move(name); }

  /// Adds the fields every renderer has to the description of a derived type.
  template <class Builder>
  static Builder& AddRendererFields(Builder& builder) {
    return builder.Field("sortingOrder", &Renderer::SortingOrder, &Renderer::SetSortingOrder)
        .Field("sortingLayerName", &Renderer::SortingLayerName, &Renderer::SetSortingLayerName)
        .Field("material", &Renderer::MaterialShader, &Renderer::SetMaterialShader);
  }

 private:
  std::shared_ptr<Material> sharedMaterial_;
  bool ownsMaterial_ = false;  // sharedMaterial_ is this renderer's own copy
  int sortingOrder_ = 0;
  std::string sortingLayerName_ = "Default";
};

}  // namespace ruvo::engine
