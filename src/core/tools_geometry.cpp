// The plane-geometry helpers of Tools: angles, ellipse points, line intersection and the point
// layouts for groups of characters.
#include <cmath>
#include <string>
#include <vector>

#include "core/tools.h"
#include "engine/math/mathf.h"
#include "engine/math/quaternion.h"

namespace Ruvo {

using ruvo::engine::Mathf;
using ruvo::engine::Quaternion;
using ruvo::engine::Vector2;
using ruvo::engine::Vector3;

namespace {

void CheckPointCount(int nNum, const char* operation) {
  if (nNum > Tools::kMaxLayoutPoints) {
    throw ruvo::ArgumentOutOfRangeError(std::string(operation) + ": " + std::to_string(nNum) +
                                        " points are more than " +
                                        std::to_string(Tools::kMaxLayoutPoints));
  }
}

// The multiple of the spacing for point i (1-based) of n: odd counts put the middle point at 0
// with the others at whole steps on either side, even counts at half steps.
float LayoutStep(int i, int n) {
  const int h = (n + 1) / 2;
  const int m = i % h;
  if (n % 2 == 1) {
    if (i < h) return -static_cast<float>(m);
    if (i == h) return 0.0f;
    return static_cast<float>(m);
  }
  if (i <= h) return 0.5f - static_cast<float>(m + 1);
  return static_cast<float>(m + 1) - 0.5f;
}

}  // namespace

float Tools::GetNormalizedAngle(float angle) {
  float a = std::fmod(angle, 360.0f);
  if (a < 0.0f) a += 360.0f;
  // A tiny negative remainder rounds up to 360 itself, and -0 should read as 0.
  if (a >= 360.0f || a == 0.0f) a = 0.0f;
  return a;
}

float Tools::Angle(Vector2 from, Vector2 to) {
  const Vector2 a = from.Normalized();
  const Vector2 b = to.Normalized();
  // The shortest turn between two directions of the plane is about +z; its angle is signed
  // counter-clockwise, as the z Euler angle is.
  const float degrees = std::atan2(a.x * b.y - a.y * b.x, Vector2::Dot(a, b)) * Mathf::Rad2Deg;
  return GetNormalizedAngle(degrees);
}

float Tools::AngleSignedInPlane(float x1, float z1, float x2, float z2) {
  return std::atan2(z1 * x2 - x1 * z2, x1 * x2 + z1 * z2) * 57.29578f;
}

Vector2 Tools::GetRelativePositionOfEllipse(float longTargetDistance, float shortDistance,
                                            float angle) {
  const float theta = angle * 0.017453292f;
  return {std::cos(theta) * longTargetDistance, std::sin(theta) * shortDistance};
}

bool Tools::LineIntersectionPoint(Vector2& point, Vector2 ps1, Vector2 pe1, Vector2 ps2,
                                  Vector2 pe2) {
  const float a1 = pe1.y - ps1.y;
  const float b1 = ps1.x - pe1.x;
  const float c1 = a1 * ps1.x + b1 * ps1.y;
  const float a2 = pe2.y - ps2.y;
  const float b2 = ps2.x - pe2.x;
  const float c2 = a2 * ps2.x + b2 * ps2.y;
  const float det = a1 * b2 - a2 * b1;
  if (det == 0.0f) {
    point = Vector2::Zero;
    return false;
  }
  point = {(b2 * c1 - b1 * c2) / det, (a1 * c2 - a2 * c1) / det};
  return true;
}

std::vector<Vector3> Tools::GetSmartNpcPoints(Vector3 startDirection, int nNum, Vector3 pAnchorPos,
                                              float fAngle, float nRadius) {
  std::vector<Vector3> points;
  if (nNum <= 0) return points;
  CheckPointCount(nNum, "GetSmartNpcPoints");
  points.reserve(static_cast<std::size_t>(nNum));
  const Vector3 v = startDirection * nRadius;
  for (int i = 1; i <= nNum; ++i) {
    const float degrees = LayoutStep(i, nNum) * fAngle;
    points.push_back(pAnchorPos + Quaternion::AngleAxis(degrees, Vector3::Forward) * v);
  }
  return points;
}

std::vector<Vector3> Tools::GetParallelPoints(Vector3 startPos, Vector3 startDirection, int nNum,
                                              float meterInterval) {
  std::vector<Vector3> points;
  if (nNum <= 0) return points;
  CheckPointCount(nNum, "GetParallelPoints");
  points.reserve(static_cast<std::size_t>(nNum));
  const Vector3 d = Quaternion::AngleAxis(90.0f, Vector3::Forward) * startDirection;
  for (int i = 1; i <= nNum; ++i) {
    points.push_back(startPos + d * (LayoutStep(i, nNum) * meterInterval));
  }
  return points;
}

}  // namespace Ruvo
