/*
 * Stores a material's values in two maps, one for floats and one for colours, so one name can hold
 * a value in both. The property setters reject an empty name before touching a map, while the
 * getters fall back to a default without inserting anything.
 */
#include "engine/render/material.h"

#include "common/errors.h"

namespace ruvo::engine {
namespace {

void CheckName(std::string_view name) {
  if (name.empty()) throw ArgumentError("a material property needs a name");
}

}  // namespace

// name_ is declared before shader_, so it copies the parameter before shader_ moves from it; with
// the members declared the other way round, the name would be built from a moved-from string.
Material::Material(std::string shaderName) : name_(shaderName), shader_(std::move(shaderName)) {}

Material::~Material() = default;

std::shared_ptr<Material> Material::Instantiate() const {
  // The private copy constructor copies the values; Trackable gives the copy its own life.
  std::shared_ptr<Material> copy(new Material(*this));
  copy->name_ = name_ + " (Instance)";
  return copy;
}

void Material::SetRenderQueue(int queue) {
  if (queue < 0 || queue > RenderQueue::Max) {
    throw ArgumentOutOfRangeError("a render queue must lie in [0, 5000], got " +
                                  std::to_string(queue));
  }
  renderQueue_ = queue;
}

bool Material::HasProperty(std::string_view name) const {
  return floats_.find(name) != floats_.end() || colors_.find(name) != colors_.end();
}

void Material::SetFloat(std::string_view name, float value) {
  CheckName(name);
  // The map compares with std::less<>, so this lookup builds no std::string; one is built just for
  // a new key.
  auto it = floats_.find(name);
  if (it != floats_.end()) {
    it->second = value;
  } else {
    floats_.emplace(std::string(name), value);
  }
}

float Material::GetFloat(std::string_view name) const {
  auto it = floats_.find(name);
  return it != floats_.end() ? it->second : 0.0f;
}

void Material::SetColor(std::string_view name, Color value) {
  CheckName(name);
  auto it = colors_.find(name);
  if (it != colors_.end()) {
    it->second = value;
  } else {
    colors_.emplace(std::string(name), value);
  }
}

Color Material::GetColor(std::string_view name) const {
  auto it = colors_.find(name);
  return it != colors_.end() ? it->second : Color::Clear;
}

}  // namespace ruvo::engine
