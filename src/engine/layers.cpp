/*
 * Keeps a table of 32 names indexed by layer and finds a name by scanning it from 0 up. An empty
 * string marks an unnamed layer, so it is never accepted as a name. SetLayerName keeps names
 * unique, so a name leads to at most one layer.
 */
#include "engine/layers.h"

#include <string>

#include "common/errors.h"

namespace ruvo::engine {

void CheckLayerIndex(int layer) {
  if (layer < 0 || layer >= Layers::kCount) {
    throw ArgumentOutOfRangeError("layer " + std::to_string(layer) +
                                  " is outside the range 0 to 31");
  }
}

Layers::Layers() {
  names_[kDefault] = "Default";
  names_[kTransparentFX] = "TransparentFX";
  names_[kIgnoreRaycast] = "Ignore Raycast";
  names_[kWater] = "Water";
  names_[kUI] = "UI";
}

bool Layers::IsBuiltIn(int layer) {
  return layer == kDefault || layer == kTransparentFX || layer == kIgnoreRaycast ||
         layer == kWater || layer == kUI;
}

int Layers::NameToLayer(std::string_view name) const {
  // Without this test an empty name would match the first unnamed slot, layer 3 in a new table.
  if (name.empty()) return -1;
  for (int i = 0; i < kCount; ++i) {
    if (names_[i] == name) return i;
  }
  return -1;
}

std::string Layers::LayerToName(int layer) const {
  if (layer < 0 || layer >= kCount) return {};
  return names_[layer];
}

void Layers::SetLayerName(int layer, std::string name) {
  CheckLayerIndex(layer);
  if (IsBuiltIn(layer)) {
    throw InvalidOperationError("layer " + std::to_string(layer) + " is built in (\"" +
                                names_[layer] + "\") and cannot be renamed");
  }
  if (name.empty()) throw ArgumentError("a layer name must not be empty");
  int existing = NameToLayer(name);
  // Giving a layer the name it already has is allowed.
  if (existing >= 0 && existing != layer) {
    throw ArgumentError("layer name \"" + name + "\" is already used by layer " +
                        std::to_string(existing));
  }
  names_[layer] = std::move(name);
}

std::int32_t Layers::GetMask(std::initializer_list<std::string_view> names) const {
  // Unsigned so that layer 31 can set the top bit; "Default" and "UI" give 1 | 32 = 33.
  std::uint32_t mask = 0;
  for (std::string_view n : names) {
    int layer = NameToLayer(n);
    if (layer >= 0) mask |= std::uint32_t{1} << layer;
  }
  return static_cast<std::int32_t>(mask);
}

}  // namespace ruvo::engine
