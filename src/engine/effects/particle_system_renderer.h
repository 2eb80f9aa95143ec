#pragma once
// Draws the particles of the ParticleSystem on the same object, headless: it keeps what a
// renderer needs to know. The component's enabled flag says whether the system is drawn at
// all; the object's layer is its render layer; the sorting layer and order place it among
// other transparent things.
#include <string>
#include <utility>

#include "engine/component.h"

namespace ruvo::engine {

class ComponentRegistry;

class ParticleSystemRenderer : public Component {
 public:
  ParticleSystemRenderer();
  ~ParticleSystemRenderer() override;

  /// Order within the sorting layer, higher draws later; 0 by default.
  int SortingOrder() const { return sortingOrder_; }
  void SetSortingOrder(int order) { sortingOrder_ = order; }
  /// The sorting layer; "Default" by default.
  const std::string& SortingLayerName() const { return sortingLayerName_; }
  void SetSortingLayerName(std::string name) { sortingLayerName_ = std::move(name); }

  /// Adds the type and its prefab fields to `registry`.
  static void Register(ComponentRegistry& registry);

 private:
  int sortingOrder_ = 0;
  std::string sortingLayerName_ = "Default";
};

}  // namespace ruvo::engine
