#pragma once
// Hover and press feedback through the opacity of the button's canvas group: the pointer coming
// over it fades the group to OnHoverAlpha, leaving fades it back to 1, a press shows
// OnClickAlpha at once and a release OnHoverAlpha. Only the primary (left) button counts. The
// hover and click event lists are raised on pointer enter and pointer down.
//
// A fade is a timed step owned by the button; a new fade, a press, a release and disabling the
// button stop the running one, so the opacity set last is the one that stays.
#include "common/trackable.h"
#include "engine/callback_list.h"
#include "engine/component.h"
#include "engine/timed_step/timed_step_scheduler.h"
#include "engine/ui/event_handlers.h"
#include "ui/object_ref.h"

namespace ruvo::engine {
class CanvasGroup;
class ComponentRegistry;
}  // namespace ruvo::engine

namespace ruvo::ui {

class CommonButton : public engine::Component,
                     public engine::PointerEnterHandler,
                     public engine::PointerExitHandler,
                     public engine::PointerDownHandler,
                     public engine::PointerUpHandler {
 public:
  /// An event list of the button; tracked, so a script holding one sees the button's own.
  class EventList : public Trackable, public engine::CallbackList<> {};

  static constexpr float FadeTime = 0.3f;
  static constexpr float OnHoverAlpha = 0.7f;
  static constexpr float OnClickAlpha = 0.6f;

  CommonButton();
  ~CommonButton() override;

  /// Raised when the pointer comes over the button.
  EventList& OnHover() { return mOnHover; }
  /// Raised when the left button is pressed on it.
  EventList& OnClick() { return mOnClick; }
  /// The group whose opacity shows the feedback; null before creation or once destroyed.
  engine::CanvasGroup* CanvasGroup() const { return mCanvasGroup.Get(); }
  /// True while a fade runs.
  bool IsFading() const;

  void OnPointerEnter(engine::PointerEventData& data) override;
  void OnPointerExit(engine::PointerEventData& data) override;
  void OnPointerDown(engine::PointerEventData& data) override;
  void OnPointerUp(engine::PointerEventData& data) override;

  /// Adds the type and its prefab fields to `registry`.
  static void Register(engine::ComponentRegistry& registry);

 protected:
  void Awake() override;
  void OnDisable() override;

 private:
  void StopFade();
  void FadeTo(float alpha);
  void SetAlpha(float alpha);

  EventList mOnHover;
  EventList mOnClick;
  Ruvo::detail::ObjectRef<engine::CanvasGroup> mCanvasGroup;
  engine::TimedStepHandle fade_;
};

}  // namespace ruvo::ui
