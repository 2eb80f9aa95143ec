/*
 * Turns the event system's pointer callbacks into hover and press flags and click callbacks.
 * Presses and clicks count only for the left button while IsInteractable holds, which is worked
 * out anew at each call, whereas releases, enters and exits do not ask it.
 */
#include "engine/ui/button.h"

#include "engine/component_registry.h"
#include "engine/game_object.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/pointer_event_data.h"

namespace ruvo::engine {

Button::Button() = default;

Button::~Button() = default;

void Button::SetInteractable(bool value) {
  interactable_ = value;
  if (!value) pointerDown_ = false;
}

bool Button::IsInteractable() const {
  return interactable_ && IsActiveAndEnabled() && CanvasGroup::GroupInteractable(GetGameObject());
}

void Button::OnPointerEnter(PointerEventData& /*data*/) { pointerInside_ = true; }

void Button::OnPointerExit(PointerEventData& /*data*/) { pointerInside_ = false; }

void Button::OnPointerDown(PointerEventData& data) {
  if (data.button != PointerButton::Left || !IsInteractable()) return;
  pointerDown_ = true;
}

void Button::OnPointerUp(PointerEventData& data) {
  // The flag is cleared without asking IsInteractable, so a press ends even when a canvas group
  // was switched off meanwhile.
  if (data.button != PointerButton::Left) return;
  pointerDown_ = false;
}

void Button::OnPointerClick(PointerEventData& data) {
  if (data.button != PointerButton::Left || !IsInteractable()) return;
  onClick_.Invoke();
}

// A disabled button gets no exit or release events, so both flags are reset here.
void Button::OnDisable() {
  pointerInside_ = false;
  pointerDown_ = false;
}

void Button::Register(ComponentRegistry& registry) {
  registry.Add(ComponentTypeBuilder<Button>("Button").OnePerObject().Field(
      "interactable", &Button::Interactable, &Button::SetInteractable));
}

}  // namespace ruvo::engine
