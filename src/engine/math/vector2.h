#pragma once
// A 2D single-precision vector. An aggregate: scripts convert it to and from {x=, y=} tables.
// Equality is approximate: two vectors are equal when their difference is shorter than 1e-5.
#include <cmath>

#include "engine/math/mathf.h"

namespace ruvo::engine {

struct Vector2 {
  float x = 0.0f;
  float y = 0.0f;

  static const Vector2 Zero;
  static const Vector2 One;
  static const Vector2 Up;
  static const Vector2 Down;
  static const Vector2 Left;
  static const Vector2 Right;

  /// Squared length.
  constexpr float SqrMagnitude() const { return x * x + y * y; }
  /// Length.
  float Magnitude() const { return std::sqrt(SqrMagnitude()); }
  /// The vector scaled to length 1; a (near) zero vector stays zero.
  Vector2 Normalized() const {
    float m = Magnitude();
    return m > 1e-5f ? Vector2{x / m, y / m} : Vector2{};
  }
  /// Scales this vector to length 1 in place (zero stays zero).
  void Normalize() { *this = Normalized(); }

  /// Dot product.
  static constexpr float Dot(Vector2 a, Vector2 b) { return a.x * b.x + a.y * b.y; }
  /// Component-wise product.
  static constexpr Vector2 Scale(Vector2 a, Vector2 b) { return {a.x * b.x, a.y * b.y}; }
  /// Distance between two points.
  static float Distance(Vector2 a, Vector2 b) { return Vector2{a.x - b.x, a.y - b.y}.Magnitude(); }
  /// Interpolation with `t` clamped to [0, 1].
  static constexpr Vector2 Lerp(Vector2 a, Vector2 b, float t) {
    return LerpUnclamped(a, b, Mathf::Clamp01(t));
  }
  /// Interpolation without clamping `t`.
  static constexpr Vector2 LerpUnclamped(Vector2 a, Vector2 b, float t) {
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
  }
  /// `current` moved toward `target` by at most `maxDistanceDelta`, never past it.
  static Vector2 MoveTowards(Vector2 current, Vector2 target, float maxDistanceDelta) {
    Vector2 d{target.x - current.x, target.y - current.y};
    float sq = d.SqrMagnitude();
    if (sq == 0.0f || (maxDistanceDelta >= 0.0f && sq <= maxDistanceDelta * maxDistanceDelta))
      return target;
    float m = std::sqrt(sq);
    return {current.x + d.x / m * maxDistanceDelta, current.y + d.y / m * maxDistanceDelta};
  }
  /// Unsigned angle between two directions in degrees, [0, 180]; 0 if either is (near) zero.
  static float Angle(Vector2 from, Vector2 to) {
    float denom = std::sqrt(from.SqrMagnitude() * to.SqrMagnitude());
    if (denom < 1e-15f) return 0.0f;
    return std::acos(Mathf::Clamp(Dot(from, to) / denom, -1.0f, 1.0f)) * Mathf::Rad2Deg;
  }
  /// Signed angle in degrees from `from` to `to`, counter-clockwise positive.
  static float SignedAngle(Vector2 from, Vector2 to) {
    float sign = Mathf::Sign(from.x * to.y - from.y * to.x);
    return Angle(from, to) * sign;
  }
  /// The vector rotated 90 degrees counter-clockwise.
  static constexpr Vector2 Perpendicular(Vector2 v) { return {-v.y, v.x}; }
  /// Component-wise minimum.
  static constexpr Vector2 Min(Vector2 a, Vector2 b) {
    return {a.x < b.x ? a.x : b.x, a.y < b.y ? a.y : b.y};
  }
  /// Component-wise maximum.
  static constexpr Vector2 Max(Vector2 a, Vector2 b) {
    return {a.x > b.x ? a.x : b.x, a.y > b.y ? a.y : b.y};
  }
  /// The vector shortened to at most `maxLength`.
  static Vector2 ClampMagnitude(Vector2 v, float maxLength) {
    float sq = v.SqrMagnitude();
    if (sq <= maxLength * maxLength) return v;
    float m = std::sqrt(sq);
    return {v.x / m * maxLength, v.y / m * maxLength};
  }

  constexpr Vector2 operator-() const { return {-x, -y}; }
  constexpr Vector2& operator+=(Vector2 o) {
    x += o.x;
    y += o.y;
    return *this;
  }
  constexpr Vector2& operator-=(Vector2 o) {
    x -= o.x;
    y -= o.y;
    return *this;
  }
  constexpr Vector2& operator*=(float s) {
    x *= s;
    y *= s;
    return *this;
  }
  constexpr Vector2& operator/=(float s) {
    x /= s;
    y /= s;
    return *this;
  }
};

inline constexpr Vector2 Vector2::Zero{0.0f, 0.0f};
inline constexpr Vector2 Vector2::One{1.0f, 1.0f};
inline constexpr Vector2 Vector2::Up{0.0f, 1.0f};
inline constexpr Vector2 Vector2::Down{0.0f, -1.0f};
inline constexpr Vector2 Vector2::Left{-1.0f, 0.0f};
inline constexpr Vector2 Vector2::Right{1.0f, 0.0f};

constexpr Vector2 operator+(Vector2 a, Vector2 b) { return {a.x + b.x, a.y + b.y}; }
constexpr Vector2 operator-(Vector2 a, Vector2 b) { return {a.x - b.x, a.y - b.y}; }
constexpr Vector2 operator*(Vector2 v, float s) { return {v.x * s, v.y * s}; }
constexpr Vector2 operator*(float s, Vector2 v) { return {v.x * s, v.y * s}; }
constexpr Vector2 operator/(Vector2 v, float s) { return {v.x / s, v.y / s}; }
/// Approximate equality: the difference is shorter than 1e-5.
constexpr bool operator==(Vector2 a, Vector2 b) { return (a - b).SqrMagnitude() < 1e-10f; }
constexpr bool operator!=(Vector2 a, Vector2 b) { return !(a == b); }

}  // namespace ruvo::engine
