#pragma once
// Ray casts against the colliders of a scene. Only colliders that are enabled, whose object is
// active in the hierarchy and whose object's layer is in the mask are hit; a hit counts when
// its distance is at most maxDistance (infinity: no limit; a negative distance hits nothing).
// Colliders follow the conventions of collider.h, a ray starting inside one included.
//
// Refused with ArgumentError: a ray whose origin or direction is not finite or whose
// direction is zero, and a NaN maxDistance. Main thread only, like the scene.
#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

#include "engine/layers.h"
#include "engine/math/ray.h"
#include "engine/physics/raycast_hit.h"

namespace ruvo::engine {

class Scene;

class Physics {
 public:
  /// Every layer.
  static constexpr std::int32_t kAllLayers = -1;
  /// Every layer except "Ignore Raycast": the mask when none is given.
  static constexpr std::int32_t kDefaultRaycastLayers = ~(1 << Layers::kIgnoreRaycast);
  /// No distance limit.
  static constexpr float kInfinity = std::numeric_limits<float>::infinity();

  /// The nearest hit, or none; of equally near hits the collider met first in the scene
  /// (roots in order, depth first, components in order) wins.
  static std::optional<RaycastHit> Raycast(const Scene& scene, const Ray& ray,
                                           float maxDistance = kInfinity,
                                           std::int32_t layerMask = kDefaultRaycastLayers);
  /// Every hit, nearest first (equal distances in scene order); one per collider.
  static std::vector<RaycastHit> RaycastAll(const Scene& scene, const Ray& ray,
                                            float maxDistance = kInfinity,
                                            std::int32_t layerMask = kDefaultRaycastLayers);
  /// True when `layer` (0 to 31) is in `layerMask`; false for any other index.
  static bool LayerInMask(int layer, std::int32_t layerMask);
};

}  // namespace ruvo::engine
