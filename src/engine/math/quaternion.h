#pragma once
// A rotation as a unit quaternion (x, y, z imaginary, w real). An aggregate: scripts convert it
// to and from {x=, y=, z=, w=} tables.
//
// Conventions:
// - Axes: +x right, +y up, +z forward (left-handed). A positive angle about an axis turns, seen
//   from the axis' tip, clockwise: 90 degrees about +y takes Forward to Right, about +x takes Up
//   to Forward, about +z takes Right to Up.
// - Euler angles are in degrees and applied z first, then x, then y, each about the fixed
//   parent axes: Euler(x, y, z) = AngleAxis(y, Up) * AngleAxis(x, Right) * AngleAxis(z, Forward).
//   EulerAngles() returns each angle in [0, 360); at the poles (x = 90 or 270) the y and z
//   turns share one axis and the whole turn is reported in y with z = 0.
// - The default value is the identity (w = 1), not all zeros: a zero quaternion is no rotation
//   and would silently collapse every vector it touches.
// - Equality: a and b are equal when |Dot(a, b)| > 1 - 1e-6, i.e. they describe the same
//   rotation up to float rounding; q and -q are the same rotation and compare equal.
#include "engine/math/vector3.h"

namespace ruvo::engine {

struct Quaternion {
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;
  float w = 1.0f;

  static const Quaternion Identity;

  /// Rotation by Euler angles in degrees (z, then x, then y).
  static Quaternion Euler(Vector3 degrees);
  /// Rotation by Euler angles in degrees (z, then x, then y).
  static Quaternion Euler(float x, float y, float z) { return Euler(Vector3{x, y, z}); }
  /// Rotation by `degrees` about `axis`; identity for a (near) zero axis.
  static Quaternion AngleAxis(float degrees, Vector3 axis);
  /// Rotation whose forward is `forward` and whose up is as close to `up` as possible;
  /// identity for a zero forward; a forward parallel to `up` keeps the shortest turn from +z.
  static Quaternion LookRotation(Vector3 forward, Vector3 up = Vector3::Up);
  /// Shortest rotation that turns direction `from` into direction `to`.
  static Quaternion FromToRotation(Vector3 from, Vector3 to);
  /// Inverse rotation (conjugate divided by the squared norm); identity for zero.
  static Quaternion Inverse(Quaternion q);
  /// Four-component dot product.
  static constexpr float Dot(Quaternion a, Quaternion b) {
    return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
  }
  /// Angle in degrees between two rotations, [0, 180].
  static float Angle(Quaternion a, Quaternion b);
  /// Normalised linear interpolation the short way, `t` clamped to [0, 1].
  static Quaternion Lerp(Quaternion a, Quaternion b, float t);
  /// Normalised linear interpolation the short way, `t` not clamped.
  static Quaternion LerpUnclamped(Quaternion a, Quaternion b, float t);
  /// Spherical interpolation the short way, `t` clamped to [0, 1].
  static Quaternion Slerp(Quaternion a, Quaternion b, float t);
  /// Spherical interpolation the short way, `t` not clamped.
  static Quaternion SlerpUnclamped(Quaternion a, Quaternion b, float t);
  /// `from` turned toward `to` by at most `maxDegreesDelta`, never past it.
  static Quaternion RotateTowards(Quaternion from, Quaternion to, float maxDegreesDelta);

  /// Euler angles in degrees, each in [0, 360) (see the conventions above).
  Vector3 EulerAngles() const;
  /// The quaternion scaled to unit length; identity for a (near) zero one.
  Quaternion Normalized() const;
  /// Normalises in place.
  void Normalize() { *this = Normalized(); }
  /// The rotation as an angle in degrees [0, 180] and a unit axis (Right for no rotation).
  void ToAngleAxis(float& degrees, Vector3& axis) const;

  /// Composition: (a * b) rotates by b first, then by a.
  friend constexpr Quaternion operator*(Quaternion a, Quaternion b) {
    return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y,
            a.w * b.y + a.y * b.w + a.z * b.x - a.x * b.z,
            a.w * b.z + a.z * b.w + a.x * b.y - a.y * b.x,
            a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
  }
  /// The vector rotated by q (q assumed of unit length).
  friend constexpr Vector3 operator*(Quaternion q, Vector3 v) {
    // v + 2w(u x v) + 2u x (u x v), with u the imaginary part.
    Vector3 u{q.x, q.y, q.z};
    Vector3 t = Vector3::Cross(u, v) * 2.0f;
    return v + t * q.w + Vector3::Cross(u, t);
  }
  /// Same rotation up to float rounding (q and -q included).
  friend constexpr bool operator==(Quaternion a, Quaternion b) {
    float d = Dot(a, b);
    return (d < 0.0f ? -d : d) > 1.0f - 1e-6f;
  }
  friend constexpr bool operator!=(Quaternion a, Quaternion b) { return !(a == b); }
};

inline constexpr Quaternion Quaternion::Identity{0.0f, 0.0f, 0.0f, 1.0f};

}  // namespace ruvo::engine
