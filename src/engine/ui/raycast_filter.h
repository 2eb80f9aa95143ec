#pragma once
// Implemented by components that refine where a UI graphic catches the pointer (a mask with a
// hole lets touches through there). The event system's ray cast asks every enabled component
// implementing this on the graphic's object and its ancestors; a graphic is hit only where all
// of them answer true.
#include "engine/math/vector2.h"

namespace ruvo::engine {

class Camera;

class RaycastFilter {
 public:
  virtual ~RaycastFilter() = default;
  /// True when a pointer at `screenPoint`, seen through `eventCamera` (null for a screen
  /// overlay), may hit the graphic.
  virtual bool IsRaycastLocationValid(Vector2 screenPoint, const Camera* eventCamera) const = 0;
};

}  // namespace ruvo::engine
