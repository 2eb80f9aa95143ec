#pragma once
// A 3D single-precision vector. An aggregate: scripts convert it to and from {x=, y=, z=}
// tables. Axes: +x right, +y up, +z forward. Equality is approximate: two vectors are equal
// when their difference is shorter than 1e-5.
#include <cmath>

#include "engine/math/mathf.h"
#include "engine/math/vector2.h"

namespace ruvo::engine {

struct Vector3 {
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;

  static const Vector3 Zero;
  static const Vector3 One;
  static const Vector3 Up;
  static const Vector3 Down;
  static const Vector3 Left;
  static const Vector3 Right;
  static const Vector3 Forward;
  static const Vector3 Back;

  /// Squared length.
  constexpr float SqrMagnitude() const { return x * x + y * y + z * z; }
  /// Length.
  float Magnitude() const { return std::sqrt(SqrMagnitude()); }
  /// The vector scaled to length 1; a (near) zero vector stays zero.
  Vector3 Normalized() const {
    float m = Magnitude();
    return m > 1e-5f ? Vector3{x / m, y / m, z / m} : Vector3{};
  }
  /// Scales this vector to length 1 in place (zero stays zero).
  void Normalize() { *this = Normalized(); }
  /// The x and y components.
  constexpr Vector2 ToVector2() const { return {x, y}; }
  /// A 2D vector extended with `z`.
  static constexpr Vector3 FromVector2(Vector2 v, float z = 0.0f) { return {v.x, v.y, z}; }

  /// Dot product.
  static constexpr float Dot(Vector3 a, Vector3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
  /// Cross product; Cross(Up, Forward) is Right.
  static constexpr Vector3 Cross(Vector3 a, Vector3 b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
  }
  /// Component-wise product.
  static constexpr Vector3 Scale(Vector3 a, Vector3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
  /// Distance between two points.
  static float Distance(Vector3 a, Vector3 b) {
    return Vector3{a.x - b.x, a.y - b.y, a.z - b.z}.Magnitude();
  }
  /// Interpolation with `t` clamped to [0, 1].
  static constexpr Vector3 Lerp(Vector3 a, Vector3 b, float t) {
    return LerpUnclamped(a, b, Mathf::Clamp01(t));
  }
  /// Interpolation without clamping `t`.
  static constexpr Vector3 LerpUnclamped(Vector3 a, Vector3 b, float t) {
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t};
  }
  /// `current` moved toward `target` by at most `maxDistanceDelta`, never past it.
  static Vector3 MoveTowards(Vector3 current, Vector3 target, float maxDistanceDelta) {
    Vector3 d{target.x - current.x, target.y - current.y, target.z - current.z};
    float sq = d.SqrMagnitude();
    if (sq == 0.0f || (maxDistanceDelta >= 0.0f && sq <= maxDistanceDelta * maxDistanceDelta))
      return target;
    float k = maxDistanceDelta / std::sqrt(sq);
    return {current.x + d.x * k, current.y + d.y * k, current.z + d.z * k};
  }
  /// Unsigned angle between two directions in degrees, [0, 180]; 0 if either is (near) zero.
  static float Angle(Vector3 from, Vector3 to) {
    float denom = std::sqrt(from.SqrMagnitude() * to.SqrMagnitude());
    if (denom < 1e-15f) return 0.0f;
    return std::acos(Mathf::Clamp(Dot(from, to) / denom, -1.0f, 1.0f)) * Mathf::Rad2Deg;
  }
  /// Angle from `from` to `to` in degrees, signed by the turn's sense about `axis`.
  static float SignedAngle(Vector3 from, Vector3 to, Vector3 axis) {
    return Angle(from, to) * Mathf::Sign(Dot(axis, Cross(from, to)));
  }
  /// The projection of `v` onto the line of `onNormal`; zero for a (near) zero normal.
  static Vector3 Project(Vector3 v, Vector3 onNormal) {
    float sq = onNormal.SqrMagnitude();
    if (sq < 1e-15f) return {};
    return onNormal * (Dot(v, onNormal) / sq);
  }
  /// `v` without its component along the plane's normal.
  static Vector3 ProjectOnPlane(Vector3 v, Vector3 planeNormal) {
    Vector3 p = Project(v, planeNormal);
    return {v.x - p.x, v.y - p.y, v.z - p.z};
  }
  /// `v` mirrored by the plane with normal `n` (n of length 1).
  static constexpr Vector3 Reflect(Vector3 v, Vector3 n) { return v - n * (2.0f * Dot(n, v)); }
  /// Component-wise minimum.
  static constexpr Vector3 Min(Vector3 a, Vector3 b) {
    return {a.x < b.x ? a.x : b.x, a.y < b.y ? a.y : b.y, a.z < b.z ? a.z : b.z};
  }
  /// Component-wise maximum.
  static constexpr Vector3 Max(Vector3 a, Vector3 b) {
    return {a.x > b.x ? a.x : b.x, a.y > b.y ? a.y : b.y, a.z > b.z ? a.z : b.z};
  }
  /// The vector shortened to at most `maxLength`.
  static Vector3 ClampMagnitude(Vector3 v, float maxLength) {
    float sq = v.SqrMagnitude();
    if (sq <= maxLength * maxLength) return v;
    return v * (maxLength / std::sqrt(sq));
  }
  /// `current` turned toward `target` by at most `maxRadiansDelta` and its length moved toward
  /// the target's by at most `maxMagnitudeDelta` (defined in quaternion.cpp).
  static Vector3 RotateTowards(Vector3 current, Vector3 target, float maxRadiansDelta,
                               float maxMagnitudeDelta);

  constexpr Vector3 operator-() const { return {-x, -y, -z}; }
  constexpr Vector3& operator+=(Vector3 o) {
    x += o.x;
    y += o.y;
    z += o.z;
    return *this;
  }
  constexpr Vector3& operator-=(Vector3 o) {
    x -= o.x;
    y -= o.y;
    z -= o.z;
    return *this;
  }
  constexpr Vector3& operator*=(float s) {
    x *= s;
    y *= s;
    z *= s;
    return *this;
  }
  constexpr Vector3& operator/=(float s) {
    x /= s;
    y /= s;
    z /= s;
    return *this;
  }

  friend constexpr Vector3 operator+(Vector3 a, Vector3 b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z};
  }
  friend constexpr Vector3 operator-(Vector3 a, Vector3 b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
  }
  friend constexpr Vector3 operator*(Vector3 v, float s) { return {v.x * s, v.y * s, v.z * s}; }
  friend constexpr Vector3 operator*(float s, Vector3 v) { return {v.x * s, v.y * s, v.z * s}; }
  friend constexpr Vector3 operator/(Vector3 v, float s) { return {v.x / s, v.y / s, v.z / s}; }
  /// Approximate equality: the difference is shorter than 1e-5.
  friend constexpr bool operator==(Vector3 a, Vector3 b) { return (a - b).SqrMagnitude() < 1e-10f; }
  friend constexpr bool operator!=(Vector3 a, Vector3 b) { return !(a == b); }
};

inline constexpr Vector3 Vector3::Zero{0.0f, 0.0f, 0.0f};
inline constexpr Vector3 Vector3::One{1.0f, 1.0f, 1.0f};
inline constexpr Vector3 Vector3::Up{0.0f, 1.0f, 0.0f};
inline constexpr Vector3 Vector3::Down{0.0f, -1.0f, 0.0f};
inline constexpr Vector3 Vector3::Left{-1.0f, 0.0f, 0.0f};
inline constexpr Vector3 Vector3::Right{1.0f, 0.0f, 0.0f};
inline constexpr Vector3 Vector3::Forward{0.0f, 0.0f, 1.0f};
inline constexpr Vector3 Vector3::Back{0.0f, 0.0f, -1.0f};

}  // namespace ruvo::engine
