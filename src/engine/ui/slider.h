#pragma once
// A value between a minimum and a maximum shown as a bar (a progress bar, a volume control).
// Setting the value clamps it to the range (and rounds it with wholeNumbers) and raises
// onValueChanged when it changed; SetValueWithoutNotify does the same silently. With a fill
// rectangle, the fill spans from the left edge to the value: its maximum anchor x is the
// normalised value (its minimum anchor x is 0). Headless: nothing is drawn.
#include "engine/callback_list.h"
#include "engine/component.h"

namespace ruvo::engine {

class ComponentRegistry;
class RectTransform;

class Slider : public Component {
 public:
  using ValueChangedEvent = CallbackList<float>;

  Slider();
  ~Slider() override;

  /// The smallest value; 0 by default.
  float MinValue() const { return min_; }
  /// Sets the minimum (the value is clamped again); non-finite raises ArgumentOutOfRangeError.
  void SetMinValue(float value);
  /// The largest value; 1 by default.
  float MaxValue() const { return max_; }
  /// Sets the maximum (the value is clamped again); non-finite raises ArgumentOutOfRangeError.
  void SetMaxValue(float value);
  /// True when the value is rounded to whole numbers; false by default.
  bool WholeNumbers() const { return whole_; }
  void SetWholeNumbers(bool value);

  /// The value, within [min, max] (or [max, min] when the range is reversed).
  float Value() const { return value_; }
  /// Sets the value (clamped, rounded) and raises onValueChanged if it changed. NaN raises
  /// ArgumentOutOfRangeError.
  void SetValue(float value);
  /// Sets the value like SetValue without raising onValueChanged.
  void SetValueWithoutNotify(float value);
  /// Where the value lies in the range, 0 to 1 (0 for an empty range).
  float NormalizedValue() const;
  /// Sets the value from a fraction of the range.
  void SetNormalizedValue(float fraction);

  /// The callbacks a change of value raises, with the new value.
  ValueChangedEvent& OnValueChanged() { return onValueChanged_; }
  /// The rectangle showing the filled part; null for none.
  RectTransform* FillRect() const;
  /// Sets the fill rectangle (null for none) and lays it out.
  void SetFillRect(RectTransform* rect);

  /// Adds the type and its prefab fields to `registry`.
  static void Register(ComponentRegistry& registry);

 private:
  // Clamps and rounds `value`; NaN raises.
  float Checked(float value) const;
  void Set(float value, bool notify);
  void UpdateFill();

  float min_ = 0.0f;
  float max_ = 1.0f;
  bool whole_ = false;
  float value_ = 0.0f;
  RectTransform* fill_ = nullptr;
  LifeRef fillLife_;
  ValueChangedEvent onValueChanged_;
};

}  // namespace ruvo::engine
