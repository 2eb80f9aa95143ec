#pragma once
// A clickable UI element: a left click on it (press and release over it, without a drag)
// raises its onClick callbacks while it is interactable. It is interactable when its own flag
// is set, it is active and enabled, and every canvas group in effect on its object allows
// interaction. It also follows whether the pointer is over it and the left button held on it.
// Derived buttons override the handlers and call the base first.
#include "engine/callback_list.h"
#include "engine/component.h"
#include "engine/ui/event_handlers.h"

namespace ruvo::engine {

class ComponentRegistry;

class Button : public Component,
               public PointerEnterHandler,
               public PointerExitHandler,
               public PointerDownHandler,
               public PointerUpHandler,
               public PointerClickHandler {
 public:
  using ClickedEvent = CallbackList<>;

  Button();
  ~Button() override;

  /// The button's own interactable flag; true by default.
  bool Interactable() const { return interactable_; }
  /// Sets the flag; a press in progress is let go when it is cleared.
  void SetInteractable(bool value);
  /// True when a click now would be taken (see the header comment).
  bool IsInteractable() const;
  /// The callbacks a click raises, in order.
  ClickedEvent& OnClick() { return onClick_; }
  /// True while the pointer is over the button.
  bool IsPointerInside() const { return pointerInside_; }
  /// True while the left button is held after a press on it.
  bool IsPointerDown() const { return pointerDown_; }

  void OnPointerEnter(PointerEventData& data) override;
  void OnPointerExit(PointerEventData& data) override;
  void OnPointerDown(PointerEventData& data) override;
  void OnPointerUp(PointerEventData& data) override;
  void OnPointerClick(PointerEventData& data) override;

  /// Adds the type and its prefab fields to `registry`.
  static void Register(ComponentRegistry& registry);

 protected:
  void OnDisable() override;

 private:
  bool interactable_ = true;
  bool pointerInside_ = false;
  bool pointerDown_ = false;
  ClickedEvent onClick_;
};

}  // namespace ruvo::engine
