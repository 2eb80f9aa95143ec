/*
 * Turns pointer events into opacity changes of the canvas group, with at most one fade at a time
 * held in fade_. Each change first stops the running fade, since that step would otherwise
 * overwrite the new value on a later frame.
 */
#include "ui/widgets/common_button.h"

#include "engine/component_registry.h"
#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/pointer_event_data.h"
#include "ui/ui_extension.h"

namespace ruvo::ui {
namespace {

bool IsPrimary(const engine::PointerEventData& data) {
  return data.button == engine::PointerButton::Left;
}

}  // namespace

CommonButton::CommonButton() = default;

CommonButton::~CommonButton() = default;

void CommonButton::Awake() {
  mCanvasGroup = GetGameObject().GetOrAddComponent<engine::CanvasGroup>();
}

void CommonButton::OnDisable() {
  // The button may be disabled in mid-hover, so full opacity is restored here without waiting for
  // an exit event.
  StopFade();
  SetAlpha(1.0f);
}

bool CommonButton::IsFading() const {
  return HasGameObject() && GetEngine().GetTimedSteps().IsRunning(fade_);
}

void CommonButton::StopFade() {
  // Stopping the step needs the game object; the handle is cleared either way, so a second call
  // does nothing.
  if (fade_ && HasGameObject()) StopTimedStep(fade_);
  fade_ = {};
}

void CommonButton::SetAlpha(float alpha) {
  if (engine::CanvasGroup* group = mCanvasGroup.Get()) group->SetAlpha(alpha);
}

void CommonButton::FadeTo(float alpha) {
  StopFade();
  if (engine::CanvasGroup* group = mCanvasGroup.Get()) {
    fade_ = StartTimedStep(Ruvo::UIExtension::FadeToAlpha(*group, alpha, FadeTime, {}));
  }
}

void CommonButton::OnPointerEnter(engine::PointerEventData& data) {
  if (!IsPrimary(data)) return;
  FadeTo(OnHoverAlpha);
  mOnHover.Invoke();
}

void CommonButton::OnPointerExit(engine::PointerEventData& data) {
  if (!IsPrimary(data)) return;
  FadeTo(1.0f);
}

void CommonButton::OnPointerDown(engine::PointerEventData& data) {
  if (!IsPrimary(data)) return;
  StopFade();
  // Set without a fade: a press halfway through the hover fade jumps to 0.6, and the release then
  // to 0.7.
  SetAlpha(OnClickAlpha);
  mOnClick.Invoke();
}

void CommonButton::OnPointerUp(engine::PointerEventData& data) {
  if (!IsPrimary(data)) return;
  StopFade();
  SetAlpha(OnHoverAlpha);
}

void CommonButton::Register(engine::ComponentRegistry& registry) {
  registry.Add(engine::ComponentTypeBuilder<CommonButton>("CommonButton"));
}

}  // namespace ruvo::ui
