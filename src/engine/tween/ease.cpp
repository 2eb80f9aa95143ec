/*
 * Computes each easing curve directly from the clamped fraction, without any state.
 */
#include "engine/tween/ease.h"

#include <cmath>

#include "engine/math/mathf.h"

namespace ruvo::engine {

float Evaluate(Ease ease, float t) {
  t = Mathf::Clamp01(t);
  switch (ease) {
    case Ease::Linear:
      return t;
    case Ease::InQuad:
      return t * t;
    case Ease::OutQuad:
      return t * (2.0f - t);
    case Ease::InOutQuad:
      // Both halves give 0.5 at t = 0.5, so the curve has no jump.
      return t < 0.5f ? 2.0f * t * t : 1.0f - 2.0f * (1.0f - t) * (1.0f - t);
    case Ease::InCubic:
      return t * t * t;
    case Ease::OutCubic: {
      float u = 1.0f - t;
      return 1.0f - u * u * u;
    }
    case Ease::InOutCubic: {
      // The halves meet here too: 4 * 0.125 = 0.5.
      if (t < 0.5f) return 4.0f * t * t * t;
      float u = 1.0f - t;
      return 1.0f - 4.0f * u * u * u;
    }
    case Ease::InSine:
      return 1.0f - std::cos(t * Mathf::PI * 0.5f);
    case Ease::OutSine:
      return std::sin(t * Mathf::PI * 0.5f);
    case Ease::InOutSine:
      return 0.5f * (1.0f - std::cos(t * Mathf::PI));
  }
  // Reached only by a value that matches no enumerator, which then eases linearly.
  return t;
}

}  // namespace ruvo::engine
