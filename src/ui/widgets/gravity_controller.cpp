/*
 * Registers a component type without fields, under the name prefab documents use for it.
 */
#include "ui/widgets/gravity_controller.h"

#include "engine/component_registry.h"

namespace ruvo::ui {

void GravityController::Register(engine::ComponentRegistry& registry) {
  registry.Add(engine::ComponentTypeBuilder<GravityController>("GravityController"));
}

}  // namespace ruvo::ui
