#pragma once
// One UI graphic under a screen point, as the event system's ray cast reports it.
#include "engine/game_object_ref.h"
#include "engine/math/vector2.h"
#include "engine/math/vector3.h"

namespace ruvo::engine {

class Graphic;

struct RaycastResult {
  GameObjectRef gameObject;          // the graphic's object
  const Graphic* graphic = nullptr;  // valid while gameObject is
  int sortingOrder = 0;              // of the canvas the graphic sorts with
  int depth = 0;                     // draw order within its root canvas, later is higher
  float distance = 0.0f;             // from the event camera to the hit point (0 for an overlay)
  Vector2 screenPosition;
  Vector3 worldPosition;  // the hit point on the graphic's plane

  /// True when something was hit.
  bool IsValid() const { return static_cast<bool>(gameObject); }
};

}  // namespace ruvo::engine
