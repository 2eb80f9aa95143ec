#pragma once
// A 2D vector of 32-bit integers (grid cells). An aggregate: scripts convert it to and from
// {x=, y=} tables. Arithmetic wraps on overflow (two's complement) instead of being undefined.
#include <cmath>
#include <cstdint>

#include "common/errors.h"
#include "engine/math/mathf.h"
#include "engine/math/vector2.h"

namespace ruvo::engine {

namespace detail {
constexpr std::int32_t WrapAdd(std::int32_t a, std::int32_t b) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}
constexpr std::int32_t WrapSub(std::int32_t a, std::int32_t b) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) - static_cast<std::uint32_t>(b));
}
constexpr std::int32_t WrapMul(std::int32_t a, std::int32_t b) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) * static_cast<std::uint32_t>(b));
}
// Truncating division; INT32_MIN / -1 wraps to INT32_MIN, a zero divisor is refused.
inline std::int32_t CheckedDiv(std::int32_t a, std::int32_t b) {
  if (b == 0) throw ArgumentOutOfRangeError("Vector2Int division by zero");
  if (b == -1) return WrapSub(0, a);
  return a / b;
}
}  // namespace detail

struct Vector2Int {
  std::int32_t x = 0;
  std::int32_t y = 0;

  static const Vector2Int Zero;
  static const Vector2Int One;
  static const Vector2Int Up;
  static const Vector2Int Down;
  static const Vector2Int Left;
  static const Vector2Int Right;

  /// Squared length, exact (64-bit).
  constexpr std::int64_t SqrMagnitude() const { return std::int64_t{x} * x + std::int64_t{y} * y; }
  /// Length.
  float Magnitude() const { return static_cast<float>(std::sqrt(double(SqrMagnitude()))); }
  /// The same vector as floats.
  constexpr Vector2 ToVector2() const { return {float(x), float(y)}; }

  /// Distance between two cells.
  static float Distance(Vector2Int a, Vector2Int b) {
    double dx = double(a.x) - b.x, dy = double(a.y) - b.y;
    return static_cast<float>(std::sqrt(dx * dx + dy * dy));
  }
  /// Component-wise product.
  static constexpr Vector2Int Scale(Vector2Int a, Vector2Int b) {
    return {detail::WrapMul(a.x, b.x), detail::WrapMul(a.y, b.y)};
  }
  /// Component-wise minimum.
  static constexpr Vector2Int Min(Vector2Int a, Vector2Int b) {
    return {a.x < b.x ? a.x : b.x, a.y < b.y ? a.y : b.y};
  }
  /// Component-wise maximum.
  static constexpr Vector2Int Max(Vector2Int a, Vector2Int b) {
    return {a.x > b.x ? a.x : b.x, a.y > b.y ? a.y : b.y};
  }
  /// Each component rounded to the nearest integer (saturating).
  static Vector2Int RoundToInt(Vector2 v) {
    return {Mathf::RoundToInt(v.x), Mathf::RoundToInt(v.y)};
  }
  /// Each component rounded down (saturating).
  static Vector2Int FloorToInt(Vector2 v) {
    return {Mathf::FloorToInt(v.x), Mathf::FloorToInt(v.y)};
  }
  /// Each component rounded up (saturating).
  static Vector2Int CeilToInt(Vector2 v) { return {Mathf::CeilToInt(v.x), Mathf::CeilToInt(v.y)}; }

  constexpr Vector2Int operator-() const { return {detail::WrapSub(0, x), detail::WrapSub(0, y)}; }
  constexpr Vector2Int& operator+=(Vector2Int o) {
    x = detail::WrapAdd(x, o.x);
    y = detail::WrapAdd(y, o.y);
    return *this;
  }
  constexpr Vector2Int& operator-=(Vector2Int o) {
    x = detail::WrapSub(x, o.x);
    y = detail::WrapSub(y, o.y);
    return *this;
  }
};

inline constexpr Vector2Int Vector2Int::Zero{0, 0};
inline constexpr Vector2Int Vector2Int::One{1, 1};
inline constexpr Vector2Int Vector2Int::Up{0, 1};
inline constexpr Vector2Int Vector2Int::Down{0, -1};
inline constexpr Vector2Int Vector2Int::Left{-1, 0};
inline constexpr Vector2Int Vector2Int::Right{1, 0};

constexpr Vector2Int operator+(Vector2Int a, Vector2Int b) {
  return {detail::WrapAdd(a.x, b.x), detail::WrapAdd(a.y, b.y)};
}
constexpr Vector2Int operator-(Vector2Int a, Vector2Int b) {
  return {detail::WrapSub(a.x, b.x), detail::WrapSub(a.y, b.y)};
}
constexpr Vector2Int operator*(Vector2Int v, std::int32_t s) {
  return {detail::WrapMul(v.x, s), detail::WrapMul(v.y, s)};
}
constexpr Vector2Int operator*(std::int32_t s, Vector2Int v) { return v * s; }
/// Truncating component-wise division; a zero divisor raises ArgumentOutOfRangeError.
inline Vector2Int operator/(Vector2Int v, std::int32_t s) {
  return {detail::CheckedDiv(v.x, s), detail::CheckedDiv(v.y, s)};
}
/// Exact equality.
constexpr bool operator==(Vector2Int a, Vector2Int b) { return a.x == b.x && a.y == b.y; }
constexpr bool operator!=(Vector2Int a, Vector2Int b) { return !(a == b); }

}  // namespace ruvo::engine
