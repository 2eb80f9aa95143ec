/*
 * Adds the EventReceiver component type to a registry, without declaring fields for it.
 */
#include "ui/widgets/event_receiver.h"

#include "engine/component_registry.h"

namespace ruvo::ui {

void EventReceiver::Register(engine::ComponentRegistry& registry) {
  registry.Add(engine::ComponentTypeBuilder<EventReceiver>("EventReceiver"));
}

}  // namespace ruvo::ui
