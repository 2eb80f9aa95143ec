#pragma once
// What the event system tells a handler about one pointer button: where the pointer is and
// was pressed, what it hit, and which objects took the press and the drag. One record per
// button lives in the event system and is updated as events arrive; handlers see it during
// their call. Objects are held so that a destroyed one reads as null.
#include <vector>

#include "engine/game_object_ref.h"
#include "engine/input/input.h"
#include "engine/math/vector2.h"
#include "engine/ui/raycast_result.h"

namespace ruvo::engine {

class PointerEventData {
 public:
  /// The button this record follows.
  PointerButton button = PointerButton::Left;
  /// The pointer's screen position.
  Vector2 position;
  /// Movement since the previous event of this record.
  Vector2 delta;
  /// Where the button was last pressed.
  Vector2 pressPosition;
  /// What lies under the pointer now.
  RaycastResult pointerCurrentRaycast;
  /// What lay under the pointer when it was pressed.
  RaycastResult pointerPressRaycast;
  /// The object that took the enter event (the hit object), null when none.
  GameObjectRef pointerEnter;
  /// The object that took the press (its down or click handler), null when none.
  GameObjectRef pointerPress;
  /// The object hit at the press, whether it handles it or not.
  GameObjectRef rawPointerPress;
  /// The object that takes the drag events, null when none.
  GameObjectRef pointerDrag;
  /// Objects the pointer is over, each of which took an enter event, the hit object first.
  std::vector<GameObjectRef> hovered;
  /// True from the begin-drag event to the end-drag event.
  bool dragging = false;
  /// True while a release on the pressed object is still a click.
  bool eligibleForClick = false;
  /// Number of quick presses in a row on the same object (1 for a single press).
  int clickCount = 0;
  /// Unscaled time of the last press.
  double clickTime = 0.0;
};

}  // namespace ruvo::engine
