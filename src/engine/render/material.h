#pragma once
// A material: the shader something is drawn with, its place in the render queue, and named
// float and colour properties for that shader. Renderers and graphics hold materials through
// shared pointers: objects that hold the same material share every change to it (a render
// queue set once reaches every particle system using it); a copy (Instantiate) is a new
// material that changes alone. Headless: the values are kept for a renderer.
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "common/trackable.h"
#include "engine/math/color.h"

namespace ruvo::engine {

/// The usual render queue values; lower queues draw first.
struct RenderQueue {
  static constexpr int Background = 1000;
  static constexpr int Geometry = 2000;
  static constexpr int AlphaTest = 2450;
  static constexpr int Transparent = 3000;
  static constexpr int Overlay = 4000;
  static constexpr int Max = 5000;
};

class Material : public Trackable {
 public:
  /// A material of the shader `shaderName`, in the Geometry queue, named like its shader.
  explicit Material(std::string shaderName);
  ~Material() override;

  /// A new material with this one's shader, queue and properties, named "<name> (Instance)".
  std::shared_ptr<Material> Instantiate() const;

  /// The material's name.
  const std::string& Name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }
  /// The name of the shader it draws with.
  const std::string& ShaderName() const { return shader_; }
  void SetShaderName(std::string name) { shader_ = std::move(name); }
  /// The render queue; Geometry by default.
  int GetRenderQueue() const { return renderQueue_; }
  /// Sets the render queue; outside [0, RenderQueue::Max] raises ArgumentOutOfRangeError.
  void SetRenderQueue(int queue);

  /// True when a float or colour property named `name` was set.
  bool HasProperty(std::string_view name) const;
  /// Sets the float property `name`; an empty name raises ArgumentError.
  void SetFloat(std::string_view name, float value);
  /// The float property `name`; 0 when it was never set.
  float GetFloat(std::string_view name) const;
  /// Sets the colour property `name`; an empty name raises ArgumentError.
  void SetColor(std::string_view name, Color value);
  /// The colour property `name`; clear black (0, 0, 0, 0) when it was never set.
  Color GetColor(std::string_view name) const;

 private:
  Material(const Material&) = default;

  std::string name_;
  std::string shader_;
  int renderQueue_ = RenderQueue::Geometry;
  std::map<std::string, float, std::less<>> floats_;
  std::map<std::string, Color, std::less<>> colors_;
};

}  // namespace ruvo::engine
