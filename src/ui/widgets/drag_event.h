#pragma once
// Hands the begin-drag, drag and end-drag events on its object to three functions, each called
// with the event data when it is set.
#include <functional>

#include "engine/component.h"
#include "engine/ui/event_handlers.h"

namespace ruvo::engine {
class ComponentRegistry;
}

namespace ruvo::ui {

class DragEvent : public engine::Component,
                  public engine::BeginDragHandler,
                  public engine::DragHandler,
                  public engine::EndDragHandler {
 public:
  using Delegate = std::function<void(engine::PointerEventData&)>;

  DragEvent();
  ~DragEvent() override;

  /// Called when a drag begins; empty for none.
  Delegate DragBeginDelegate;
  /// Called at every move of the drag; empty for none.
  Delegate DragingDelegate;
  /// Called when the drag ends; empty for none.
  Delegate DragEndDelegate;

  void OnBeginDrag(engine::PointerEventData& data) override;
  void OnDrag(engine::PointerEventData& data) override;
  void OnEndDrag(engine::PointerEventData& data) override;

  /// Adds the type to `registry`.
  static void Register(engine::ComponentRegistry& registry);
};

}  // namespace ruvo::ui
