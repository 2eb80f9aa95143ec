#pragma once
// The UI event system: it finds the UI graphics under the pointer and turns the frame's
// pointer input into events on the components that handle them. It runs in the Input phase,
// after the frame's input has been applied.
//
// Ray cast (RaycastAll): every active, enabled graphic under an active root canvas that is a
// raycast target, whose canvas groups block ray casts, whose rectangle contains the screen
// point (seen through the root canvas's camera; none, for an overlay or a camera canvas
// without a camera), and for which every enabled RaycastFilter on its object and its ancestors
// up to the root canvas answers true. Results are sorted topmost first: higher sorting order of
// the canvas each graphic sorts with; then overlay canvases above camera and world ones; then,
// between two camera canvases, the nearer; then the root canvas later in the scene; then the
// graphic drawn later (later in depth-first order of its root canvas).
//
// Dispatch, for each pointer event of the frame in order (and once at the pointer's position in
// a frame without events), after a ray cast at its position:
// - enter and exit: the topmost hit object and its ancestors are hovered; objects no longer
//   hovered get exit (from the old hit object upward), newly hovered ones get enter (from the
//   new hit object upward); an object above both keeps its hover and gets neither;
// - with a button held: past the drag threshold (pixelDragThreshold pixels from the press), the
//   drag object gets begin drag, then drag at every move (a drag ends the press's click);
// - press: down goes to the first object, from the hit object upward, with a down handler (or
//   else a click handler), which becomes the pressed object; the first object upward with a
//   drag handler becomes the drag object;
// - release: up goes to the pressed object; click too when the first object upward of the
//   current hit with a click handler is the pressed object and no drag happened; then end drag
//   to the drag object if it was dragging.
// Each button has its own record (press, drag, click); enter and exit are the pointer's.
// What a handler throws is reported to the engine and dispatch goes on.
#include <array>
#include <vector>

#include "engine/component.h"
#include "engine/input/input.h"
#include "engine/math/vector2.h"
#include "engine/ui/pointer_event_data.h"
#include "engine/ui/raycast_result.h"

namespace ruvo::engine {

class ComponentRegistry;
class Engine;
class GameObject;

class EventSystem : public Component {
 public:
  EventSystem();
  ~EventSystem() override;

  /// The event system of `engine` enabled last and still enabled; null when none.
  static EventSystem* Current(const Engine& engine);

  /// Pixels the pointer must move from its press before a drag begins; 10 by default.
  int PixelDragThreshold() const { return dragThreshold_; }
  /// Sets the drag threshold; negative raises ArgumentOutOfRangeError.
  void SetPixelDragThreshold(int pixels);

  /// Every graphic under `screenPoint`, topmost first (see the header comment).
  std::vector<RaycastResult> RaycastAll(Vector2 screenPoint) const;
  /// True when a graphic lies under the pointer's current position.
  bool IsPointerOverGameObject() const;
  /// The record of `button`.
  const PointerEventData& PointerData(PointerButton button) const;

  /// The processing of one frame's input (what Update runs); public for front ends that
  /// process input themselves.
  void Process();

  /// Adds the type and its prefab fields to `registry`.
  static void Register(ComponentRegistry& registry);

  FramePhase UpdatePhase() const override { return FramePhase::Input; }

 protected:
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

 private:
  void ProcessMove(Vector2 position);
  void ProcessPress(PointerButton button);
  void ProcessRelease(PointerButton button);
  void HandleEnterExit(GameObject* target);
  PointerEventData& Data(PointerButton button);

  int dragThreshold_ = 10;
  std::array<PointerEventData, kPointerButtonCount> data_;
  std::array<bool, kPointerButtonCount> held_{};
  std::array<GameObjectRef, kPointerButtonCount> lastPressed_{};
  RaycastResult current_;
  std::vector<GameObjectRef> hovered_;
};

}  // namespace ruvo::engine
