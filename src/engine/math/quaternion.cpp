#include "engine/math/quaternion.h"

#include <algorithm>
#include <cmath>

namespace ruvo::engine {
namespace {

constexpr double kDeg2Rad = 3.14159265358979323846 / 180.0;
constexpr double kRad2Deg = 180.0 / 3.14159265358979323846;

// Angle in degrees reduced into [0, 360); rounding can make the result land on 360, and a
// negative zero reads badly in scripts.
float WrapDegrees(double degrees) {
  double r = std::fmod(degrees, 360.0);
  if (r < 0.0) r += 360.0;
  float f = static_cast<float>(r);
  return (f >= 360.0f || f == 0.0f) ? 0.0f : f;
}

// Quaternion of the rotation whose matrix has the given columns (unit, orthogonal).
Quaternion FromBasis(Vector3 right, Vector3 up, Vector3 forward) {
  // Matrix elements m[row][col]; columns are the rotated axes.
  double m00 = right.x, m01 = up.x, m02 = forward.x;
  double m10 = right.y, m11 = up.y, m12 = forward.y;
  double m20 = right.z, m21 = up.z, m22 = forward.z;
  double trace = m00 + m11 + m22;
  double x, y, z, w;
  if (trace > 0.0) {
    double s = std::sqrt(trace + 1.0) * 2.0;
    w = 0.25 * s;
    x = (m21 - m12) / s;
    y = (m02 - m20) / s;
    z = (m10 - m01) / s;
  } else if (m00 > m11 && m00 > m22) {
    double s = std::sqrt(1.0 + m00 - m11 - m22) * 2.0;
    w = (m21 - m12) / s;
    x = 0.25 * s;
    y = (m01 + m10) / s;
    z = (m02 + m20) / s;
  } else if (m11 > m22) {
    double s = std::sqrt(1.0 + m11 - m00 - m22) * 2.0;
    w = (m02 - m20) / s;
    x = (m01 + m10) / s;
    y = 0.25 * s;
    z = (m12 + m21) / s;
  } else {
    double s = std::sqrt(1.0 + m22 - m00 - m11) * 2.0;
    w = (m10 - m01) / s;
    x = (m02 + m20) / s;
    y = (m12 + m21) / s;
    z = 0.25 * s;
  }
  return Quaternion{float(x), float(y), float(z), float(w)}.Normalized();
}

}  // namespace

Quaternion Quaternion::Euler(Vector3 degrees) {
  double hx = degrees.x * kDeg2Rad * 0.5, hy = degrees.y * kDeg2Rad * 0.5,
         hz = degrees.z * kDeg2Rad * 0.5;
  double cx = std::cos(hx), sx = std::sin(hx);
  double cy = std::cos(hy), sy = std::sin(hy);
  double cz = std::cos(hz), sz = std::sin(hz);
  // Expanded qy * qx * qz.
  return Quaternion{float(cy * sx * cz + sy * cx * sz), float(sy * cx * cz - cy * sx * sz),
                    float(cy * cx * sz - sy * sx * cz), float(cy * cx * cz + sy * sx * sz)};
}

Quaternion Quaternion::AngleAxis(float degrees, Vector3 axis) {
  Vector3 n = axis.Normalized();
  if (n.SqrMagnitude() == 0.0f) return Identity;
  double half = degrees * kDeg2Rad * 0.5;
  float s = float(std::sin(half));
  return Quaternion{n.x * s, n.y * s, n.z * s, float(std::cos(half))};
}

Quaternion Quaternion::LookRotation(Vector3 forward, Vector3 up) {
  Vector3 f = forward.Normalized();
  if (f.SqrMagnitude() == 0.0f) return Identity;
  Vector3 r = Vector3::Cross(up, f);
  if (r.SqrMagnitude() < 1e-12f) return FromToRotation(Vector3::Forward, f);
  r.Normalize();
  Vector3 u = Vector3::Cross(f, r);
  return FromBasis(r, u, f);
}

Quaternion Quaternion::FromToRotation(Vector3 from, Vector3 to) {
  Vector3 a = from.Normalized(), b = to.Normalized();
  if (a.SqrMagnitude() == 0.0f || b.SqrMagnitude() == 0.0f) return Identity;
  float d = Vector3::Dot(a, b);
  if (d > 1.0f - 1e-6f) return Identity;
  if (d < -1.0f + 1e-6f) {
    // Opposite directions: half a turn about any axis perpendicular to `a`.
    Vector3 axis = Vector3::Cross(Vector3::Right, a);
    if (axis.SqrMagnitude() < 1e-6f) axis = Vector3::Cross(Vector3::Up, a);
    return AngleAxis(180.0f, axis);
  }
  Vector3 c = Vector3::Cross(a, b);
  return Quaternion{c.x, c.y, c.z, 1.0f + d}.Normalized();
}

Quaternion Quaternion::Inverse(Quaternion q) {
  float n = Dot(q, q);
  if (n < 1e-30f) return Identity;
  return {-q.x / n, -q.y / n, -q.z / n, q.w / n};
}

float Quaternion::Angle(Quaternion a, Quaternion b) {
  float d = std::fabs(Dot(a.Normalized(), b.Normalized()));
  if (d > 1.0f - 1e-6f) return 0.0f;
  return float(std::acos(std::min(d, 1.0f)) * 2.0 * kRad2Deg);
}

Quaternion Quaternion::Lerp(Quaternion a, Quaternion b, float t) {
  return LerpUnclamped(a, b, Mathf::Clamp01(t));
}

Quaternion Quaternion::LerpUnclamped(Quaternion a, Quaternion b, float t) {
  if (Dot(a, b) < 0.0f) b = {-b.x, -b.y, -b.z, -b.w};
  return Quaternion{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t,
                    a.w + (b.w - a.w) * t}
      .Normalized();
}

Quaternion Quaternion::Slerp(Quaternion a, Quaternion b, float t) {
  return SlerpUnclamped(a, b, Mathf::Clamp01(t));
}

Quaternion Quaternion::SlerpUnclamped(Quaternion a, Quaternion b, float t) {
  a = a.Normalized();
  b = b.Normalized();
  double d = Dot(a, b);
  if (d < 0.0) {
    b = {-b.x, -b.y, -b.z, -b.w};
    d = -d;
  }
  // Nearly equal rotations: the sine below vanishes; the normalised lerp is exact enough.
  if (d > 0.9995) return LerpUnclamped(a, b, t);
  double theta = std::acos(std::min(d, 1.0));
  double s = std::sin(theta);
  double wa = std::sin((1.0 - t) * theta) / s, wb = std::sin(t * theta) / s;
  return Quaternion{float(a.x * wa + b.x * wb), float(a.y * wa + b.y * wb),
                    float(a.z * wa + b.z * wb), float(a.w * wa + b.w * wb)}
      .Normalized();
}

Quaternion Quaternion::RotateTowards(Quaternion from, Quaternion to, float maxDegreesDelta) {
  float angle = Angle(from, to);
  if (angle == 0.0f) return to;
  return SlerpUnclamped(from, to, std::min(1.0f, maxDegreesDelta / angle));
}

Vector3 Quaternion::EulerAngles() const {
  Quaternion q = Normalized();
  double qx = q.x, qy = q.y, qz = q.z, qw = q.w;
  // x from the matrix R = Ry * Rx * Rz: R12 = -sin x, and cos x from R10, R11.
  double r10 = 2.0 * (qx * qy + qw * qz);
  double r11 = 1.0 - 2.0 * (qx * qx + qz * qz);
  double r12 = 2.0 * (qy * qz - qw * qx);
  double cosX = std::sqrt(r10 * r10 + r11 * r11);
  double ex = std::atan2(-r12, cosX);
  // y and z from their half-angle sum and difference, read straight off the quaternion:
  //   w - qx = (cos hx - sin hx) cos(hy + hz),  qy + qz = (cos hx - sin hx) sin(hy + hz),
  //   w + qx = (cos hx + sin hx) cos(hy - hz),  qy - qz = (cos hx + sin hx) sin(hy - hz).
  // Near x = +90 the sum is ill-conditioned but barely matters to the rotation (and the
  // other way round near -90), so the angles stay accurate right up to the poles.
  double sum = 2.0 * std::atan2(qy + qz, qw - qx);
  double diff = 2.0 * std::atan2(qy - qz, qw + qx);
  double ey, ez;
  if (cosX > 1e-5) {
    ey = 0.5 * (sum + diff);
    ez = 0.5 * (sum - diff);
  } else {
    // At the pole y and z turn about one axis; report all of it as y.
    ey = ex > 0.0 ? diff : sum;
    ez = 0.0;
  }
  return {WrapDegrees(ex * kRad2Deg), WrapDegrees(ey * kRad2Deg), WrapDegrees(ez * kRad2Deg)};
}

Quaternion Quaternion::Normalized() const {
  float n = std::sqrt(Dot(*this, *this));
  if (!(n > 1e-15f)) return Identity;
  return {x / n, y / n, z / n, w / n};
}

void Quaternion::ToAngleAxis(float& degrees, Vector3& axis) const {
  Quaternion q = Normalized();
  if (q.w < 0.0f) q = {-q.x, -q.y, -q.z, -q.w};
  double s = std::sqrt(std::max(0.0, 1.0 - double(q.w) * q.w));
  degrees = float(2.0 * std::acos(std::min(1.0, double(q.w))) * kRad2Deg);
  if (s < 1e-7) {
    axis = Vector3::Right;
    degrees = 0.0f;
  } else {
    axis = Vector3{float(q.x / s), float(q.y / s), float(q.z / s)};
  }
}

Vector3 Vector3::RotateTowards(Vector3 current, Vector3 target, float maxRadiansDelta,
                               float maxMagnitudeDelta) {
  float curLen = current.Magnitude(), tarLen = target.Magnitude();
  if (curLen < 1e-5f || tarLen < 1e-5f) return MoveTowards(current, target, maxRadiansDelta);
  float newLen = Mathf::MoveTowards(curLen, tarLen, maxMagnitudeDelta);
  Vector3 a = current / curLen, b = target / tarLen;
  double angle = std::acos(Mathf::Clamp(Dot(a, b), -1.0f, 1.0f));
  if (angle <= maxRadiansDelta) return b * newLen;
  Vector3 axis = Cross(a, b);
  if (axis.SqrMagnitude() < 1e-12f) {
    // Opposite directions: any perpendicular axis turns one into the other.
    axis = Cross(a, std::fabs(a.y) < 0.99f ? Up : Right);
  }
  Quaternion turn = Quaternion::AngleAxis(float(maxRadiansDelta * kRad2Deg), axis);
  return (turn * a).Normalized() * newLen;
}

}  // namespace ruvo::engine
