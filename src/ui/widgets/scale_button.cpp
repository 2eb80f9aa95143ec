/*
 * Adds a scale animation to a button's press, release and exit handling. Each handler lets Button
 * act first and then calls ScaleTo, which keeps a weak reference to the latest tween so that the
 * next call can stop it.
 */
#include "ui/widgets/scale_button.h"

#include <cmath>
#include <string>

#include "common/errors.h"
#include "engine/component_registry.h"
#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/tween/tween_runner.h"

namespace ruvo::ui {
namespace {

// The finite test is needed beside the sign test because NaN < 0 is false and would slip through.
// Zero is accepted.
float CheckedTime(float seconds, const char* what) {
  if (!std::isfinite(seconds) || seconds < 0.0f) {
    throw ArgumentOutOfRangeError(std::string(what) + " must be finite and >= 0, got " +
                                  std::to_string(seconds));
  }
  return seconds;
}

}  // namespace

ScaleButton::ScaleButton() = default;

ScaleButton::~ScaleButton() = default;

void ScaleButton::SetScaleSize(float size) {
  if (!std::isfinite(size)) throw ArgumentError("ScaleSize must be a finite number");
  scaleSize_ = size;
}

void ScaleButton::SetScaleSmallTime(float seconds) {
  scaleSmallTime_ = CheckedTime(seconds, "ScaleSmallTime");
}

void ScaleButton::SetScaleRevertTime(float seconds) {
  scaleRevertTime_ = CheckedTime(seconds, "ScaleRevertTime");
}

void ScaleButton::ScaleTo(float scale, float seconds) {
  // Without this, a quick release would leave the shrinking and the growing tween both writing the
  // scale. The lock fails once the tween object is gone, and then there is nothing to stop.
  if (auto running = tween_.lock()) running->Kill(false);
  auto tween = GetEngine().GetTweens().Scale(GetTransform(), scale, seconds);
  tween->SetTarget(GetGameObject());
  tween_ = tween;
}

void ScaleButton::OnPointerDown(engine::PointerEventData& data) {
  Button::OnPointerDown(data);
  if (IsInteractable()) ScaleTo(scaleSize_, scaleSmallTime_);
}

// There is no interactable test here, so a button disabled while held down still returns to full
// size.
void ScaleButton::OnPointerUp(engine::PointerEventData& data) {
  Button::OnPointerUp(data);
  ScaleTo(1.0f, scaleRevertTime_);
}

void ScaleButton::OnPointerExit(engine::PointerEventData& data) {
  Button::OnPointerExit(data);
  ScaleTo(1.0f, scaleRevertTime_);
}

void ScaleButton::Register(engine::ComponentRegistry& registry) {
  registry.Add(
      engine::ComponentTypeBuilder<ScaleButton>("ScaleButton")
          .OnePerObject()
          .Field("interactable", &Button::Interactable, &Button::SetInteractable)
          .Field("ScaleSize", &ScaleButton::ScaleSize, &ScaleButton::SetScaleSize)
          .Field("ScaleSmallTime", &ScaleButton::ScaleSmallTime, &ScaleButton::SetScaleSmallTime)
          .Field("ScaleRevertTime", &ScaleButton::ScaleRevertTime,
                 &ScaleButton::SetScaleRevertTime));
}

}  // namespace ruvo::ui
