#pragma once
// Easing curves of tweens: each maps the elapsed fraction t in [0, 1] to the fraction of the
// change applied, with 0 at 0 and 1 at 1. The default is OutQuad (fast start, gentle stop),
// the usual default of tween libraries.
namespace ruvo::engine {

enum class Ease {
  Linear = 0,
  InQuad = 1,
  OutQuad = 2,
  InOutQuad = 3,
  InCubic = 4,
  OutCubic = 5,
  InOutCubic = 6,
  InSine = 7,
  OutSine = 8,
  InOutSine = 9,
};

/// The ease every new tween starts with.
inline constexpr Ease kDefaultEase = Ease::OutQuad;

/// The eased fraction for elapsed fraction `t` (clamped to [0, 1]).
float Evaluate(Ease ease, float t);

}  // namespace ruvo::engine
