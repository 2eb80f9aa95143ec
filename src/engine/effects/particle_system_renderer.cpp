/*
 * Registers the renderer as a component type, at most one per object, whose fields all come from
 * the shared Renderer base; it adds no drawing code.
 */
#include "engine/effects/particle_system_renderer.h"

#include "engine/component_registry.h"

namespace ruvo::engine {

ParticleSystemRenderer::ParticleSystemRenderer() = default;

ParticleSystemRenderer::~ParticleSystemRenderer() = default;

void ParticleSystemRenderer::Register(ComponentRegistry& registry) {
  ComponentTypeBuilder<ParticleSystemRenderer> builder("ParticleSystemRenderer");
  builder.OnePerObject();
  Renderer::AddRendererFields(builder);
  registry.Add(builder);
}

}  // namespace ruvo::engine
