#include "engine/physics/box_collider.h"

#include <cmath>
#include <limits>
#include <utility>

#include "common/errors.h"
#include "engine/component_registry.h"
#include "engine/game_object.h"

namespace ruvo::engine {
namespace {

bool IsFinite(Vector3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

double Axis(Vector3 v, int axis) { return axis == 0 ? v.x : (axis == 1 ? v.y : v.z); }

Vector3 UnitAxis(int axis, float sign) {
  return {axis == 0 ? sign : 0.0f, axis == 1 ? sign : 0.0f, axis == 2 ? sign : 0.0f};
}

}  // namespace

BoxCollider::BoxCollider() = default;

BoxCollider::~BoxCollider() = default;

void BoxCollider::SetCenter(Vector3 center) {
  if (!IsFinite(center)) throw ArgumentOutOfRangeError("BoxCollider center must be finite");
  center_ = center;
}

void BoxCollider::SetSize(Vector3 size) {
  if (!IsFinite(size) || size.x < 0.0f || size.y < 0.0f || size.z < 0.0f) {
    throw ArgumentOutOfRangeError("BoxCollider size must be finite and not negative");
  }
  size_ = size;
}

bool BoxCollider::IntersectRay(const Ray& ray, float maxDistance, RaycastHit& hit) const {
  const Transform& t = GetTransform();
  const Vector3 scale = t.LossyScale();
  if (scale.x == 0.0f || scale.y == 0.0f || scale.z == 0.0f) return false;  // no volume left
  // In local space the box is axis-aligned, and the affine map keeps the ray's parameter, so
  // the slab test there yields world distances along the unit world direction.
  const Vector3 origin = t.InverseTransformPoint(ray.Origin());
  const Vector3 direction = t.InverseTransformVector(ray.Direction());
  if (!IsFinite(origin) || !IsFinite(direction)) return false;
  const Vector3 lo = center_ - size_ * 0.5f, hi = center_ + size_ * 0.5f;

  double enter = -std::numeric_limits<double>::infinity();
  double exit = std::numeric_limits<double>::infinity();
  int enterAxis = 0;
  float enterSign = 1.0f;
  for (int axis = 0; axis < 3; ++axis) {
    const double o = Axis(origin, axis), d = Axis(direction, axis);
    const double min = Axis(lo, axis), max = Axis(hi, axis);
    if (d == 0.0) {
      if (o < min || o > max) return false;  // parallel to this slab and outside it
      continue;
    }
    double near = (min - o) / d, far = (max - o) / d;
    float sign = -1.0f;  // entering through the min face, whose normal is -axis
    if (near > far) {
      std::swap(near, far);
      sign = 1.0f;
    }
    if (near > enter) {
      enter = near;
      enterAxis = axis;
      enterSign = sign;
    }
    if (far < exit) exit = far;
  }
  if (!(enter <= exit) || exit < 0.0) return false;  // missed, or the box lies behind
  if (enter <= 0.0) {
    if (maxDistance < 0.0f) return false;
    hit = InsideHit(ray);
    return true;
  }
  if (enter > maxDistance || enter > std::numeric_limits<float>::max()) return false;

  // The face's world normal is perpendicular to its two world edges; the local normal's image
  // tells outward from inward, whatever shear or mirroring the transform has.
  const Vector3 edgeA = t.TransformVector(UnitAxis((enterAxis + 1) % 3, 1.0f));
  const Vector3 edgeB = t.TransformVector(UnitAxis((enterAxis + 2) % 3, 1.0f));
  Vector3 normal = Vector3::Cross(edgeA, edgeB).Normalized();
  if (Vector3::Dot(normal, t.TransformVector(UnitAxis(enterAxis, enterSign))) < 0.0f) {
    normal = -normal;
  }
  const float distance = static_cast<float>(enter);
  hit = RaycastHit(*this, ray.GetPoint(distance), normal, distance);
  return true;
}

void BoxCollider::Register(ComponentRegistry& registry) {
  registry.Add(ComponentTypeBuilder<BoxCollider>("BoxCollider")
                   .Field("center", &BoxCollider::Center, &BoxCollider::SetCenter)
                   .Field("size", &BoxCollider::Size, &BoxCollider::SetSize));
}

}  // namespace ruvo::engine
