/*
 * Keeps a sphere in its object's local space and answers ray tests against it in world space. The
 * setters let only finite values in, but the transform can still flatten the sphere or make it
 * infinite, so the ray test checks the derived centre and radius again. It then solves a quadratic
 * in doubles and reports the nearer crossing. Register hands out the same setters, so values set
 * through the registry meet the same checks.
 */
#include "engine/physics/sphere_collider.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "common/errors.h"
#include "engine/component_registry.h"
#include "engine/game_object.h"

namespace ruvo::engine {
namespace {

bool IsFinite(Vector3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

}  // namespace

SphereCollider::SphereCollider() = default;

SphereCollider::~SphereCollider() = default;

void SphereCollider::SetCenter(Vector3 center) {
  if (!IsFinite(center)) throw ArgumentOutOfRangeError("SphereCollider center must be finite");
  center_ = center;
}

void SphereCollider::SetRadius(float radius) {
  if (!std::isfinite(radius) || radius < 0.0f) {
    throw ArgumentOutOfRangeError("SphereCollider radius must be finite and not negative");
  }
  radius_ = radius;
}

Vector3 SphereCollider::WorldCenter() const { return GetTransform().TransformPoint(center_); }

float SphereCollider::WorldRadius() const {
  const Vector3 s = GetTransform().LossyScale();
  // Absolute values, since a mirrored axis has a negative scale: radius 0.5 under scale (-2, 1, 1)
  // gives 1.
  return radius_ * std::max({std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)});
}

bool SphereCollider::IntersectRay(const Ray& ray, float maxDistance, RaycastHit& hit) const {
  const Vector3 s = GetTransform().LossyScale();
  if (s.x == 0.0f || s.y == 0.0f || s.z == 0.0f) return false;  // squashed to nothing
  const Vector3 center = WorldCenter();
  const double radius = WorldRadius();
  if (!IsFinite(center) || !std::isfinite(radius)) return false;
  // |m + t d|^2 = r^2 with d of unit length: t^2 + 2 b t + c = 0.
  const Vector3 o = ray.Origin(), d = ray.Direction();
  const double mx = double(o.x) - center.x, my = double(o.y) - center.y,
               mz = double(o.z) - center.z;
  const double b = mx * d.x + my * d.y + mz * d.z;
  const double c = mx * mx + my * my + mz * mz - radius * radius;
  if (c <= 0.0) {
    if (maxDistance < 0.0f) return false;
    hit = InsideHit(ray);
    return true;
  }
  // c is positive here, so real roots share a sign; a positive b makes both negative, behind the
  // origin.
  if (b > 0.0) return false;  // outside and heading away
  const double disc = b * b - c;
  if (disc < 0.0) return false;
  // The smaller root is the entry point: from (0, 0, -5) along +z to a unit sphere at the origin,
  // b = -5, c = 24, disc = 1 and the distance is 4.
  const double distance = -b - std::sqrt(disc);
  // The negated test also refuses a NaN, and the float limit matters when maxDistance is infinite.
  if (!(distance <= maxDistance) || distance > std::numeric_limits<float>::max()) return false;
  const Vector3 point = ray.GetPoint(static_cast<float>(distance));
  Vector3 normal = (point - center).Normalized();
  if (normal.SqrMagnitude() == 0.0f) normal = -d;  // a sphere of radius 0 has no surface
  hit = RaycastHit(*this, point, normal, static_cast<float>(distance));
  return true;
}

void SphereCollider::Register(ComponentRegistry& registry) {
  registry.Add(ComponentTypeBuilder<SphereCollider>("SphereCollider")
                   .Field("center", &SphereCollider::Center, &SphereCollider::SetCenter)
                   .Field("radius", &SphereCollider::Radius, &SphereCollider::SetRadius));
}

}  // namespace ruvo::engine
