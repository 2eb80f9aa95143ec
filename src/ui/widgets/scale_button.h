#pragma once
// A button that shrinks while pressed: after the button's own handling, a press (while it is
// interactable) tweens the object's uniform scale to ScaleSize over ScaleSmallTime seconds, and
// a release or the pointer leaving tweens it back to 1 over ScaleRevertTime seconds, whether it
// is interactable or not. A new scale tween replaces the running one. Tweens use the default
// ease and end with the object.
#include <memory>

#include "engine/ui/button.h"

namespace ruvo::engine {
class ComponentRegistry;
class Tween;
}  // namespace ruvo::engine

namespace ruvo::ui {

class ScaleButton : public engine::Button {
 public:
  ScaleButton();
  ~ScaleButton() override;

  /// The pressed scale; 0.94 by default.
  float ScaleSize() const { return scaleSize_; }
  /// Sets the pressed scale; a non-finite value raises ArgumentError.
  void SetScaleSize(float size);
  /// Seconds of the shrinking; 0.1 by default.
  float ScaleSmallTime() const { return scaleSmallTime_; }
  /// Sets the shrinking time; negative or non-finite raises ArgumentOutOfRangeError.
  void SetScaleSmallTime(float seconds);
  /// Seconds of the growing back; 0.1 by default.
  float ScaleRevertTime() const { return scaleRevertTime_; }
  /// Sets the growing-back time; negative or non-finite raises ArgumentOutOfRangeError.
  void SetScaleRevertTime(float seconds);

  void OnPointerDown(engine::PointerEventData& data) override;
  void OnPointerUp(engine::PointerEventData& data) override;
  void OnPointerExit(engine::PointerEventData& data) override;

  /// Adds the type and its prefab fields to `registry`.
  static void Register(engine::ComponentRegistry& registry);

 private:
  void ScaleTo(float scale, float seconds);

  float scaleSize_ = 0.94f;
  float scaleSmallTime_ = 0.1f;
  float scaleRevertTime_ = 0.1f;
  std::weak_ptr<engine::Tween> tween_;
};

}  // namespace ruvo::ui
