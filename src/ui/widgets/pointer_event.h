#pragma once
// Hands the pointer's enter, exit, down and up events on its object to four functions, each
// called with the event data and the object when it is set. The functions are cleared when the
// relay is destroyed, so nothing it held outlives it.
#include <functional>

#include "engine/component.h"
#include "engine/ui/event_handlers.h"

namespace ruvo::engine {
class ComponentRegistry;
class GameObject;
}  // namespace ruvo::engine

namespace ruvo::ui {

class PointerEvent : public engine::Component,
                     public engine::PointerEnterHandler,
                     public engine::PointerExitHandler,
                     public engine::PointerDownHandler,
                     public engine::PointerUpHandler {
 public:
  using Delegate = std::function<void(engine::PointerEventData&, engine::GameObject&)>;

  PointerEvent();
  ~PointerEvent() override;

  /// Called on pointer enter; empty for none.
  Delegate PointEnterDelegate;
  /// Called on pointer exit; empty for none.
  Delegate PointerExitDelegate;
  /// Called on pointer down; empty for none.
  Delegate PointDownDelegate;
  /// Called on pointer up; empty for none.
  Delegate PointUpDelegate;

  void OnPointerEnter(engine::PointerEventData& data) override;
  void OnPointerExit(engine::PointerEventData& data) override;
  void OnPointerDown(engine::PointerEventData& data) override;
  void OnPointerUp(engine::PointerEventData& data) override;

  /// Adds the type to `registry`.
  static void Register(engine::ComponentRegistry& registry);

 protected:
  void OnDestroy() override;

 private:
  void Call(const Delegate& delegate, engine::PointerEventData& data);
};

}  // namespace ruvo::ui
