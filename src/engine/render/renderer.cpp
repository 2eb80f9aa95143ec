/*
 * Holds a renderer's material and swaps it for a private copy the first time GetMaterial is
 * called.
 */
#include "engine/render/renderer.h"

namespace ruvo::engine {

Renderer::Renderer() = default;

Renderer::~Renderer() = default;

void Renderer::SetSharedMaterial(std::shared_ptr<Material> material) {
  sharedMaterial_ = std::move(material);
  // Clearing the flag makes the next GetMaterial copy again, even after SetMaterialShader, whose
  // material is freshly made.
  ownsMaterial_ = false;
}

std::shared_ptr<Material> Renderer::GetMaterial() {
  if (!sharedMaterial_) return nullptr;
  if (!ownsMaterial_) {
    sharedMaterial_ = sharedMaterial_->Instantiate();
    ownsMaterial_ = true;
  }
  return sharedMaterial_;
}

std::string Renderer::MaterialShader() const {
  return sharedMaterial_ ? sharedMaterial_->ShaderName() : std::string();
}

void Renderer::SetMaterialShader(std::string shader) {
  SetSharedMaterial(shader.empty() ? nullptr : std::make_shared<Material>(std::move(shader)));
}

}  // namespace ruvo::engine
