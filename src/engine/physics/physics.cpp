#include "engine/physics/physics.h"

#include <algorithm>
#include <cstdint>

#include "engine/game_object.h"
#include "engine/physics/collider.h"
#include "engine/scene.h"

namespace ruvo::engine {
namespace {

// Calls `f` for every collider that a cast with `layerMask` may hit, in scene order. A linear
// walk over the scene: enough for a board of a few hundred tiles. A spatial index (a bounding
// volume tree kept up to date as colliders move, enable and disable) would replace this walk
// when casts or colliders grow in number.
template <class F>
void ForEachCandidate(const Scene& scene, std::int32_t layerMask, F&& f) {
  for (GameObject* root : scene.Roots()) {
    for (Collider* collider : root->GetComponentsInChildren<Collider>()) {
      if (!collider->IsActiveAndEnabled()) continue;
      if (!Physics::LayerInMask(collider->GetGameObject().Layer(), layerMask)) continue;
      f(*collider);
    }
  }
}

}  // namespace

bool Physics::LayerInMask(int layer, std::int32_t layerMask) {
  if (layer < 0 || layer >= Layers::kCount) return false;
  return ((static_cast<std::uint32_t>(layerMask) >> layer) & 1u) != 0;
}

std::optional<RaycastHit> Physics::Raycast(const Scene& scene, const Ray& ray, float maxDistance,
                                           std::int32_t layerMask) {
  Collider::CheckCast(ray, maxDistance);
  std::optional<RaycastHit> nearest;
  ForEachCandidate(scene, layerMask, [&](const Collider& collider) {
    RaycastHit hit;
    if (!collider.IntersectRay(ray, maxDistance, hit)) return;
    if (!nearest || hit.Distance() < nearest->Distance()) nearest = hit;
  });
  return nearest;
}

std::vector<RaycastHit> Physics::RaycastAll(const Scene& scene, const Ray& ray, float maxDistance,
                                            std::int32_t layerMask) {
  Collider::CheckCast(ray, maxDistance);
  std::vector<RaycastHit> hits;
  ForEachCandidate(scene, layerMask, [&](const Collider& collider) {
    RaycastHit hit;
    if (collider.IntersectRay(ray, maxDistance, hit)) hits.push_back(hit);
  });
  std::stable_sort(hits.begin(), hits.end(), [](const RaycastHit& a, const RaycastHit& b) {
    return a.Distance() < b.Distance();
  });
  return hits;
}

}  // namespace ruvo::engine
