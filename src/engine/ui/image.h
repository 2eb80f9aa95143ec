#pragma once
// A UI element showing a sprite, named as text until sprite assets exist. A filled image
// shows only the fraction fillAmount of itself (a progress bar, a cool-down dial).
#include <string>

#include "engine/ui/graphic.h"

namespace ruvo::engine {

class ComponentRegistry;

class Image : public Graphic {
 public:
  /// How the sprite covers the rectangle.
  enum class Type { Simple = 0, Sliced = 1, Tiled = 2, Filled = 3 };
  /// How a filled image grows with its fill amount.
  enum class FillMethod {
    Horizontal = 0,
    Vertical = 1,
    Radial90 = 2,
    Radial180 = 3,
    Radial360 = 4
  };

  Image();
  ~Image() override;

  /// The sprite's name; empty for none.
  const std::string& SpriteName() const { return sprite_; }
  void SetSpriteName(std::string name) { sprite_ = std::move(name); }
  /// How the sprite covers the rectangle; Simple by default.
  Type GetType() const { return type_; }
  void SetType(Type type) { type_ = type; }
  /// The shown fraction of a filled image, 0 to 1; 1 by default.
  float FillAmount() const { return fill_amount_; }
  /// Sets the shown fraction clamped to [0, 1]; NaN raises ArgumentError.
  void SetFillAmount(float amount);
  /// The direction of filling; Radial360 by default.
  FillMethod GetFillMethod() const { return fill_method_; }
  void SetFillMethod(FillMethod method) { fill_method_ = method; }
  /// The edge or corner filling starts from (its meaning depends on the method); 0 by default.
  int FillOrigin() const { return fill_origin_; }
  void SetFillOrigin(int origin) { fill_origin_ = origin; }
  /// True when a radial fill runs clockwise; true by default.
  bool FillClockwise() const { return fill_clockwise_; }
  void SetFillClockwise(bool value) { fill_clockwise_ = value; }
  /// True when the sprite keeps its aspect ratio inside the rectangle; false by default.
  bool PreserveAspect() const { return preserve_aspect_; }
  void SetPreserveAspect(bool value) { preserve_aspect_ = value; }

  /// Adds the type and its prefab fields to `registry`.
  static void Register(ComponentRegistry& registry);

 private:
  std::string sprite_;
  Type type_ = Type::Simple;
  float fill_amount_ = 1.0f;
  FillMethod fill_method_ = FillMethod::Radial360;
  int fill_origin_ = 0;
  bool fill_clockwise_ = true;
  bool preserve_aspect_ = false;
};

}  // namespace ruvo::engine
