#pragma once
// The names of the 32 layers of one engine. Built-in names: 0 "Default", 1 "TransparentFX",
// 2 "Ignore Raycast", 4 "Water", 5 "UI"; the others are free for the project to name at
// start (for example "Grid").
#include <array>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace ruvo::engine {

class Layers {
 public:
  static constexpr int kCount = 32;
  static constexpr int kDefault = 0;
  static constexpr int kTransparentFX = 1;
  static constexpr int kIgnoreRaycast = 2;
  static constexpr int kWater = 4;
  static constexpr int kUI = 5;

  Layers();

  /// Index of the layer named `name`, -1 for an unknown name.
  int NameToLayer(std::string_view name) const;
  /// Name of layer `layer`; empty for an unnamed layer or an index outside 0..31.
  std::string LayerToName(int layer) const;
  /// Names a free layer. ArgumentOutOfRangeError outside 0..31; InvalidOperationError for a
  /// built-in layer; ArgumentError for an empty name or one another layer already has.
  void SetLayerName(int layer, std::string name);
  /// Mask with the bits of the named layers; unknown names add nothing.
  std::int32_t GetMask(std::initializer_list<std::string_view> names) const;
  /// True when `layer` is one of the built-in layers.
  static bool IsBuiltIn(int layer);

 private:
  std::array<std::string, kCount> names_;
};

/// Raises ArgumentOutOfRangeError unless 0 <= layer < 32.
void CheckLayerIndex(int layer);

}  // namespace ruvo::engine
