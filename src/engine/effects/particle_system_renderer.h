#pragma once
// Draws the particles of the ParticleSystem on the same object, headless: it keeps what a
// renderer needs to know (material, sorting layer and order; see Renderer).
#include "engine/render/renderer.h"

namespace ruvo::engine {

class ComponentRegistry;

class ParticleSystemRenderer : public Renderer {
 public:
  ParticleSystemRenderer();
  ~ParticleSystemRenderer() override;

  /// Adds the type and its prefab fields to `registry`.
  static void Register(ComponentRegistry& registry);
};

}  // namespace ruvo::engine
