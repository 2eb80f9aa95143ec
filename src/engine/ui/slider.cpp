/*
 * Holds a number within a range and mirrors it in the anchors of a fill rectangle. Every change of
 * value goes through Set, which checks it, stores it, updates the fill and only then raises the
 * callbacks, so listeners find the bar already moved. New bounds and whole-number mode send the
 * current value down the same path.
 */
#include "engine/ui/slider.h"

#include <cmath>
#include <string>

#include "common/errors.h"
#include "engine/component_registry.h"
#include "engine/math/mathf.h"
#include "engine/ui/rect_transform.h"

namespace ruvo::engine {
namespace {

void CheckFinite(float value, const char* what) {
  if (!std::isfinite(value)) {
    throw ArgumentOutOfRangeError(std::string("a slider's ") + what + " must be finite");
  }
}

}  // namespace

Slider::Slider() = default;

Slider::~Slider() = default;

float Slider::Checked(float value) const {
  if (std::isnan(value)) throw ArgumentOutOfRangeError("a slider's value cannot be NaN");
  // The bounds may be reversed, even briefly during loading: minValue 5 set while maxValue is
  // still 1 clamps between 1 and 5.
  float lo = std::fmin(min_, max_);
  float hi = std::fmax(min_, max_);
  value = Mathf::Clamp(value, lo, hi);
  return whole_ ? std::round(value) : value;
}

void Slider::Set(float value, bool notify) {
  float next = Checked(value);
  if (next == value_) return;
  value_ = next;
  UpdateFill();
  if (notify) onValueChanged_.Invoke(value_);
}

void Slider::SetMinValue(float value) {
  CheckFinite(value, "minimum");
  min_ = value;
  Set(value_, true);
  // Set returns early when the value is unchanged, yet its fraction can still move: 5 in 0 to 10
  // is 0.5, but 0.75 once the minimum is -10.
  UpdateFill();
}

void Slider::SetMaxValue(float value) {
  CheckFinite(value, "maximum");
  max_ = value;
  Set(value_, true);
  UpdateFill();
}

void Slider::SetWholeNumbers(bool value) {
  whole_ = value;
  // The range is untouched, so the fill needs updating only if the value changes, which Set
  // handles.
  Set(value_, true);
}

void Slider::SetValue(float value) { Set(value, true); }

void Slider::SetValueWithoutNotify(float value) { Set(value, false); }

float Slider::NormalizedValue() const { return Mathf::InverseLerp(min_, max_, value_); }

void Slider::SetNormalizedValue(float fraction) {
  if (std::isnan(fraction)) throw ArgumentOutOfRangeError("a slider's value cannot be NaN");
  // Interpolation follows a reversed range too: minimum 10, maximum 0 and fraction 0.25 give 7.5.
  SetValue(Mathf::Lerp(min_, max_, fraction));
}

// The raw pointer is handed out only while its life reference is alive, so a destroyed rectangle
// reads as none.
RectTransform* Slider::FillRect() const { return fillLife_.Alive() ? fill_ : nullptr; }

void Slider::SetFillRect(RectTransform* rect) {
  fill_ = rect;
  fillLife_ = rect != nullptr ? rect->Life() : LifeRef();
  UpdateFill();
}

void Slider::UpdateFill() {
  RectTransform* fill = FillRect();
  if (fill == nullptr) return;
  Vector2 min = fill->AnchorMin();
  Vector2 max = fill->AnchorMax();
  // Anchors are written only when they differ, which avoids re-laying the fill's descendants
  // needlessly; the vertical anchors are kept.
  if (min.x != 0.0f) fill->SetAnchorMin({0.0f, min.y});
  if (max.x != NormalizedValue()) fill->SetAnchorMax({NormalizedValue(), max.y});
}

void Slider::Register(ComponentRegistry& registry) {
  // Each setter clamps the value again, so any order of a document's fields ends in range.
  registry.Add(ComponentTypeBuilder<Slider>("Slider")
                   .OnePerObject()
                   .Field("minValue", &Slider::MinValue, &Slider::SetMinValue)
                   .Field("maxValue", &Slider::MaxValue, &Slider::SetMaxValue)
                   .Field("wholeNumbers", &Slider::WholeNumbers, &Slider::SetWholeNumbers)
                   .Field("value", &Slider::Value, &Slider::SetValue)
                   .Field("fillRect", &Slider::FillRect, &Slider::SetFillRect));
}

}  // namespace ruvo::engine
