/*
 * Turns a screen point into a ray, meets it with the plane of a rectangle, and refines the hit
 * step by step: the world point feeds the local point, which feeds the containment test. A point
 * that cannot be mapped travels up this chain as an empty optional and ends as false in the test.
 */
#include "engine/ui/rect_transform_utility.h"

#include <cmath>

#include "engine/camera.h"
#include "engine/math/ray.h"
#include "engine/ui/rect_transform.h"

namespace ruvo::engine {

std::optional<Vector3> RectTransformUtility::ScreenPointToWorldPointInRectangle(
    const RectTransform& rect, Vector2 screenPoint, const Camera* camera) {
  if (!std::isfinite(screenPoint.x) || !std::isfinite(screenPoint.y)) return std::nullopt;
  Vector3 planePoint = rect.Position();
  Vector3 normal = rect.Rotation() * Vector3::Back;
  Ray ray = camera != nullptr ? camera->ScreenPointToRay({screenPoint.x, screenPoint.y, 0.0f})
                              : Ray({screenPoint.x, screenPoint.y, 0.0f}, Vector3::Forward);
  if (!ray.IsValid()) return std::nullopt;
  float denom = Vector3::Dot(normal, ray.Direction());
  // A ray almost parallel to the plane would make the division below unbounded or divide by zero.
  if (std::fabs(denom) < 1e-6f) return std::nullopt;
  // Solves for the distance along the ray: an unrotated rectangle at z 5 and an overlay ray from z
  // 0 give -5 / -1 = 5.
  float t = Vector3::Dot(normal, planePoint - ray.Origin()) / denom;
  // The overlay has no eye: its planes count on both sides of z 0.
  if (camera != nullptr && t < 0.0f) return std::nullopt;
  Vector3 hit = ray.GetPoint(t);
  if (!std::isfinite(hit.x) || !std::isfinite(hit.y) || !std::isfinite(hit.z)) {
    return std::nullopt;
  }
  return hit;
}

std::optional<Vector2> RectTransformUtility::ScreenPointToLocalPointInRectangle(
    const RectTransform& rect, Vector2 screenPoint, const Camera* camera) {
  auto world = ScreenPointToWorldPointInRectangle(rect, screenPoint, camera);
  if (!world) return std::nullopt;
  Vector3 local = rect.InverseTransformPoint(*world);
  return Vector2{local.x, local.y};
}

bool RectTransformUtility::RectangleContainsScreenPoint(const RectTransform& rect,
                                                        Vector2 screenPoint, const Camera* camera) {
  auto local = ScreenPointToLocalPointInRectangle(rect, screenPoint, camera);
  // Both operands are in local space with the pivot at the origin, so they compare directly.
  return local && rect.GetRect().Contains(*local);
}

Vector2 RectTransformUtility::WorldToScreenPoint(const Camera* camera, Vector3 world) {
  if (camera == nullptr) return {world.x, world.y};
  Vector3 s = camera->WorldToScreenPoint(world);
  return {s.x, s.y};
}

}  // namespace ruvo::engine
