#pragma once
// An RGBA colour with float channels, nominally in [0, 1]. An aggregate: scripts convert it to
// and from {r=, g=, b=, a=} tables. Equality is approximate (each channel within 1e-5).
#include <cmath>

#include "engine/math/mathf.h"

namespace ruvo::engine {

struct Color {
  float r = 0.0f;
  float g = 0.0f;
  float b = 0.0f;
  float a = 0.0f;

  static const Color White;
  static const Color Black;
  static const Color Red;
  static const Color Green;
  static const Color Blue;
  static const Color Yellow;
  static const Color Cyan;
  static const Color Magenta;
  static const Color Gray;
  static const Color Clear;

  /// Interpolation with `t` clamped to [0, 1].
  static constexpr Color Lerp(Color x, Color y, float t) {
    return LerpUnclamped(x, y, Mathf::Clamp01(t));
  }
  /// Interpolation without clamping `t`.
  static constexpr Color LerpUnclamped(Color x, Color y, float t) {
    return {x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t,
            x.a + (y.a - x.a) * t};
  }
  /// The same colour with another alpha.
  constexpr Color WithAlpha(float alpha) const { return {r, g, b, alpha}; }
  /// The largest of the three colour channels.
  constexpr float MaxColorComponent() const {
    float m = r > g ? r : g;
    return m > b ? m : b;
  }

  friend constexpr Color operator+(Color x, Color y) {
    return {x.r + y.r, x.g + y.g, x.b + y.b, x.a + y.a};
  }
  friend constexpr Color operator-(Color x, Color y) {
    return {x.r - y.r, x.g - y.g, x.b - y.b, x.a - y.a};
  }
  /// Channel-wise product (tinting).
  friend constexpr Color operator*(Color x, Color y) {
    return {x.r * y.r, x.g * y.g, x.b * y.b, x.a * y.a};
  }
  friend constexpr Color operator*(Color c, float s) {
    return {c.r * s, c.g * s, c.b * s, c.a * s};
  }
  friend constexpr Color operator*(float s, Color c) { return c * s; }
  friend constexpr Color operator/(Color c, float s) {
    return {c.r / s, c.g / s, c.b / s, c.a / s};
  }
  /// Approximate equality: every channel within 1e-5.
  friend bool operator==(Color x, Color y) {
    return std::fabs(x.r - y.r) < 1e-5f && std::fabs(x.g - y.g) < 1e-5f &&
           std::fabs(x.b - y.b) < 1e-5f && std::fabs(x.a - y.a) < 1e-5f;
  }
  friend bool operator!=(Color x, Color y) { return !(x == y); }
};

inline constexpr Color Color::White{1.0f, 1.0f, 1.0f, 1.0f};
inline constexpr Color Color::Black{0.0f, 0.0f, 0.0f, 1.0f};
inline constexpr Color Color::Red{1.0f, 0.0f, 0.0f, 1.0f};
inline constexpr Color Color::Green{0.0f, 1.0f, 0.0f, 1.0f};
inline constexpr Color Color::Blue{0.0f, 0.0f, 1.0f, 1.0f};
inline constexpr Color Color::Yellow{1.0f, 0.92156863f, 0.015686275f, 1.0f};
inline constexpr Color Color::Cyan{0.0f, 1.0f, 1.0f, 1.0f};
inline constexpr Color Color::Magenta{1.0f, 0.0f, 1.0f, 1.0f};
inline constexpr Color Color::Gray{0.5f, 0.5f, 0.5f, 1.0f};
inline constexpr Color Color::Clear{0.0f, 0.0f, 0.0f, 0.0f};

}  // namespace ruvo::engine
