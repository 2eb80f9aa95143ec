/*
 * Routes the four pointer handlers through Call, which runs the matching function with the event
 * data and this object, or does nothing when that function is empty. The functions are set from
 * code, as the registered type has no prefab fields.
 */
#include "ui/widgets/pointer_event.h"

#include "engine/component_registry.h"
#include "engine/game_object.h"

namespace ruvo::ui {

PointerEvent::PointerEvent() = default;

PointerEvent::~PointerEvent() = default;

void PointerEvent::Call(const Delegate& delegate, engine::PointerEventData& data) {
  // A copy: the function may replace or clear the delegate it runs from.
  if (Delegate fn = delegate) fn(data, GetGameObject());
}

void PointerEvent::OnPointerEnter(engine::PointerEventData& data) {
  Call(PointEnterDelegate, data);
}

void PointerEvent::OnPointerExit(engine::PointerEventData& data) {
  Call(PointerExitDelegate, data);
}

void PointerEvent::OnPointerDown(engine::PointerEventData& data) { Call(PointDownDelegate, data); }

void PointerEvent::OnPointerUp(engine::PointerEventData& data) { Call(PointUpDelegate, data); }

// Frees what the functions captured; an event arriving after this finds them empty and is ignored.
void PointerEvent::OnDestroy() {
  PointEnterDelegate = nullptr;
  PointerExitDelegate = nullptr;
  PointDownDelegate = nullptr;
  PointUpDelegate = nullptr;
}

void PointerEvent::Register(engine::ComponentRegistry& registry) {
  registry.Add(engine::ComponentTypeBuilder<PointerEvent>("PointerEvent"));
}

}  // namespace ruvo::ui
