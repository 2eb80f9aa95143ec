#pragma once
// Base of the UI elements that show something: a colour and whether ray casts (pointer hits)
// stop on it. Headless: nothing is drawn; the values are kept for a renderer and for ray casts.
#include "engine/component.h"
#include "engine/math/color.h"

namespace ruvo::engine {

class Canvas;
class RectTransform;

class Graphic : public Component {
 public:
  Graphic();
  ~Graphic() override;

  /// The tint of the element; white by default.
  Color GetColor() const { return color_; }
  void SetColor(Color color) { color_ = color; }
  /// True when pointer ray casts stop on this element; true by default.
  bool RaycastTarget() const { return raycast_target_; }
  void SetRaycastTarget(bool value) { raycast_target_ = value; }

  /// The element's rectangle; null while the object has a plain Transform.
  RectTransform* GetRectTransform() const;
  /// The nearest enabled canvas on the object or an ancestor; null when there is none.
  Canvas* GetCanvas() const;
  /// The colour with its alpha scaled by the canvas groups in effect.
  Color DrawnColor() const;

  /// Adds the fields every graphic has to the description of a derived type.
  template <class Builder>
  static Builder& AddGraphicFields(Builder& builder) {
    return builder.Field("color", &Graphic::GetColor, &Graphic::SetColor)
        .Field("raycastTarget", &Graphic::RaycastTarget, &Graphic::SetRaycastTarget);
  }

 private:
  Color color_ = Color::White;
  bool raycast_target_ = true;
};

}  // namespace ruvo::engine
