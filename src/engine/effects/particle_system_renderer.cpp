#include "engine/effects/particle_system_renderer.h"

#include "engine/component_registry.h"

namespace ruvo::engine {

ParticleSystemRenderer::ParticleSystemRenderer() = default;

ParticleSystemRenderer::~ParticleSystemRenderer() = default;

void ParticleSystemRenderer::Register(ComponentRegistry& registry) {
  registry.Add(ComponentTypeBuilder<ParticleSystemRenderer>("ParticleSystemRenderer")
                   .OnePerObject()
                   .Field("sortingOrder", &ParticleSystemRenderer::SortingOrder,
                          &ParticleSystemRenderer::SetSortingOrder)
                   .Field("sortingLayerName", &ParticleSystemRenderer::SortingLayerName,
                          &ParticleSystemRenderer::SetSortingLayerName));
}

}  // namespace ruvo::engine
