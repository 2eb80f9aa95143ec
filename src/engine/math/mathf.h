#pragma once
// Scalar helpers of the engine's single-precision math. Float-to-int conversions saturate
// (NaN gives 0) because a plain cast of an out-of-range float is undefined behaviour.
#include <cmath>
#include <cstdint>
#include <limits>

namespace ruvo::engine {

struct Mathf {
  static constexpr float PI = 3.14159265358979323846f;
  static constexpr float Deg2Rad = PI / 180.0f;
  static constexpr float Rad2Deg = 180.0f / PI;
  /// Smallest positive float; the tolerance floor of Approximately.
  static constexpr float Epsilon = std::numeric_limits<float>::denorm_min();
  static constexpr float Infinity = std::numeric_limits<float>::infinity();
  static constexpr float NegativeInfinity = -std::numeric_limits<float>::infinity();

  /// `value` limited to [min, max].
  static constexpr float Clamp(float value, float min, float max) {
    return value < min ? min : (value > max ? max : value);
  }
  /// Integer `value` limited to [min, max].
  static constexpr int Clamp(int value, int min, int max) {
    return value < min ? min : (value > max ? max : value);
  }
  /// `value` limited to [0, 1].
  static constexpr float Clamp01(float value) { return Clamp(value, 0.0f, 1.0f); }
  /// Linear interpolation with `t` clamped to [0, 1].
  static constexpr float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }
  /// Linear interpolation without clamping `t`.
  static constexpr float LerpUnclamped(float a, float b, float t) { return a + (b - a) * t; }
  /// Where `value` lies between a and b, clamped to [0, 1]; 0 when a == b.
  static constexpr float InverseLerp(float a, float b, float value) {
    return a != b ? Clamp01((value - a) / (b - a)) : 0.0f;
  }
  /// `current` moved toward `target` by at most `maxDelta`, never past it.
  static float MoveTowards(float current, float target, float maxDelta) {
    if (std::fabs(target - current) <= maxDelta) return target;
    return current + std::copysign(maxDelta, target - current);
  }
  /// True when a and b differ by less than 1e-6 of the larger magnitude (or a few denormals).
  static bool Approximately(float a, float b) {
    float tolerance = std::fmax(1e-6f * std::fmax(std::fabs(a), std::fabs(b)), Epsilon * 8.0f);
    return std::fabs(b - a) < tolerance;
  }
  /// -1 for negative values, +1 otherwise (including zero).
  static constexpr float Sign(float f) { return f >= 0.0f ? 1.0f : -1.0f; }
  /// `t` wrapped into [0, length); 0 when length is 0.
  static float Repeat(float t, float length) {
    if (length == 0.0f) return 0.0f;
    return Clamp(t - std::floor(t / length) * length, 0.0f, length);
  }
  /// `t` bounced back and forth between 0 and length.
  static float PingPong(float t, float length) {
    t = Repeat(t, length * 2.0f);
    return length - std::fabs(t - length);
  }
  /// Shortest signed difference from angle `current` to `target`, in degrees in [-180, 180].
  static float DeltaAngle(float current, float target) {
    float delta = Repeat(target - current, 360.0f);
    if (delta > 180.0f) delta -= 360.0f;
    return delta;
  }
  /// Angle interpolation the short way round, `t` clamped.
  static float LerpAngle(float a, float b, float t) { return a + DeltaAngle(a, b) * Clamp01(t); }
  /// Angle moved toward `target` the short way by at most `maxDelta` degrees.
  static float MoveTowardsAngle(float current, float target, float maxDelta) {
    float delta = DeltaAngle(current, target);
    if (-maxDelta < delta && delta < maxDelta) return target;
    return MoveTowards(current, current + delta, maxDelta);
  }
  /// Hermite smoothing between from and to, `t` clamped.
  static float SmoothStep(float from, float to, float t) {
    t = Clamp01(t);
    t = -2.0f * t * t * t + 3.0f * t * t;
    return to * t + from * (1.0f - t);
  }
  /// Critically damped approach of `current` to `target`; updates `velocity`.
  static float SmoothDamp(float current, float target, float& velocity, float smoothTime,
                          float deltaTime, float maxSpeed = Infinity) {
    smoothTime = std::fmax(0.0001f, smoothTime);
    float omega = 2.0f / smoothTime;
    float x = omega * deltaTime;
    float exp = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    float change = current - target;
    float originalTo = target;
    float maxChange = maxSpeed * smoothTime;
    change = Clamp(change, -maxChange, maxChange);
    target = current - change;
    float temp = (velocity + omega * change) * deltaTime;
    velocity = (velocity - omega * temp) * exp;
    float output = target + (change + temp) * exp;
    if ((originalTo - current > 0.0f) == (output > originalTo)) {
      output = originalTo;
      velocity = deltaTime > 0.0f ? (output - originalTo) / deltaTime : 0.0f;
    }
    return output;
  }
  /// `value` rounded to the nearest integer (halves to even), saturated to the int range.
  static int RoundToInt(float value) { return SaturateToInt(std::nearbyint(value)); }
  /// Largest integer not above `value`, saturated.
  static int FloorToInt(float value) { return SaturateToInt(std::floor(value)); }
  /// Smallest integer not below `value`, saturated.
  static int CeilToInt(float value) { return SaturateToInt(std::ceil(value)); }
  /// An integral float converted to int, saturating at the range ends; NaN gives 0.
  static int SaturateToInt(float integral) {
    if (std::isnan(integral)) return 0;
    if (integral <= -2147483648.0f) return std::numeric_limits<int>::min();
    if (integral >= 2147483648.0f) return std::numeric_limits<int>::max();
    return static_cast<int>(integral);
  }
};

}  // namespace ruvo::engine
