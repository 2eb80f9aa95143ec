#pragma once
// Mappings between screen points and UI rectangles. A screen point is seen through a camera
// (the canvas's event camera); a null camera stands for a screen-space overlay, where world x
// and y are screen pixels and the point is taken straight along +z onto the rectangle's plane.
// Through a camera the point is the camera's ray through the screen point, hitting the plane in
// front of the camera. A plane seen edge-on, or behind the camera, cannot be mapped.
#include <optional>

#include "engine/math/vector2.h"
#include "engine/math/vector3.h"

namespace ruvo::engine {

class Camera;
class RectTransform;

struct RectTransformUtility {
  /// The world point of `rect`'s plane under `screenPoint`; none when it cannot be mapped.
  static std::optional<Vector3> ScreenPointToWorldPointInRectangle(const RectTransform& rect,
                                                                   Vector2 screenPoint,
                                                                   const Camera* camera);
  /// The same point in `rect`'s local space (x and y); none when it cannot be mapped.
  static std::optional<Vector2> ScreenPointToLocalPointInRectangle(const RectTransform& rect,
                                                                   Vector2 screenPoint,
                                                                   const Camera* camera);
  /// True when `screenPoint` lies inside `rect` (its minimum edges included, maximum excluded).
  static bool RectangleContainsScreenPoint(const RectTransform& rect, Vector2 screenPoint,
                                           const Camera* camera);
  /// A world point as a screen point through `camera` (null: its x and y as they are).
  static Vector2 WorldToScreenPoint(const Camera* camera, Vector3 world);
};

}  // namespace ruvo::engine
