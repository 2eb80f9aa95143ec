#pragma once
// A tween of one float, read and written through two functions (an opacity, a slider's value).
#include <functional>

#include "engine/tween/tween.h"

namespace ruvo::engine {

class ValueTween : public Tween {
 public:
  /// Tweens from what `get` returns at the start to `to` over `seconds`, writing with `set`.
  /// Empty functions raise ArgumentError; a non-finite `to` ArgumentOutOfRangeError.
  ValueTween(std::function<float()> get, std::function<void(float)> set, float to, float seconds);

  /// The start value (known from the first advance on).
  float From() const { return from_; }
  /// The end value.
  float To() const { return to_; }

 protected:
  bool Begin() override;
  bool Apply(float eased) override;

 private:
  std::function<float()> get_;
  std::function<void(float)> set_;
  float from_ = 0.0f;
  float to_;
};

}  // namespace ruvo::engine
