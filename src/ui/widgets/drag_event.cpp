#include "ui/widgets/drag_event.h"

#include "engine/component_registry.h"

namespace ruvo::ui {
namespace {

// A copy: the function may replace or clear the delegate it runs from.
void Call(DragEvent::Delegate fn, engine::PointerEventData& data) {
  if (fn) fn(data);
}

}  // namespace

DragEvent::DragEvent() = default;

DragEvent::~DragEvent() = default;

void DragEvent::OnBeginDrag(engine::PointerEventData& data) { Call(DragBeginDelegate, data); }

void DragEvent::OnDrag(engine::PointerEventData& data) { Call(DragingDelegate, data); }

void DragEvent::OnEndDrag(engine::PointerEventData& data) { Call(DragEndDelegate, data); }

void DragEvent::Register(engine::ComponentRegistry& registry) {
  registry.Add(engine::ComponentTypeBuilder<DragEvent>("DragEvent"));
}

}  // namespace ruvo::ui
