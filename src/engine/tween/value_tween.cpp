/*
 * Moves a float from the value its getter gives at the start to a fixed end value, handing each
 * interpolated value to its setter.
 */
#include "engine/tween/value_tween.h"

#include <cmath>

#include "common/errors.h"
#include "engine/math/mathf.h"

namespace ruvo::engine {

ValueTween::ValueTween(std::function<float()> get, std::function<void(float)> set, float to,
                       float seconds)
    : Tween(seconds), get_(std::move(get)), set_(std::move(set)), to_(to) {
  if (!get_ || !set_) throw ArgumentError("a value tween needs a getter and a setter");
  if (!std::isfinite(to)) throw ArgumentOutOfRangeError("a tween's end value must be finite");
}

bool ValueTween::Begin() {
  // Read here and not in the constructor, so changes made before the start are respected.
  from_ = get_();
  return true;
}

bool ValueTween::Apply(float eased) {
  set_(eased >= 1.0f ? to_ : Mathf::LerpUnclamped(from_, to_, eased));
  return true;
}

}  // namespace ruvo::engine
