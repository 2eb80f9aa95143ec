/*
 * Registers the widget component types, skipping those the registry already has, so that repeated
 * calls add nothing twice. The version without arguments does this for the global registry.
 */
#include "ui/widgets/widget_types.h"

#include <typeindex>

#include "engine/component_registry.h"
#include "ui/widgets/common_button.h"
#include "ui/widgets/drag_event.h"
#include "ui/widgets/editor_list_view.h"
#include "ui/widgets/event_receiver.h"
#include "ui/widgets/gravity_controller.h"
#include "ui/widgets/guide_mask.h"
#include "ui/widgets/outline_script.h"
#include "ui/widgets/pointer_event.h"
#include "ui/widgets/scale_button.h"
#include "ui/widgets/ui_gray_switch.h"

namespace ruvo::ui {
namespace {

template <class T>
void AddOnce(engine::ComponentRegistry& registry) {
  // The lookup goes by C++ type and not by registered name, so a type that was registered directly
  // through its own Register is skipped too.
  if (registry.Find(std::type_index(typeid(T))) == nullptr) T::Register(registry);
}

}  // namespace

// A new widget needs its include above and a line here before this function registers it.
void RegisterWidgetTypes(engine::ComponentRegistry& registry) {
  AddOnce<CommonButton>(registry);
  AddOnce<ScaleButton>(registry);
  AddOnce<UIGraySwitch>(registry);
  AddOnce<GuideMask>(registry);
  AddOnce<OutlineScript>(registry);
  AddOnce<PointerEvent>(registry);
  AddOnce<DragEvent>(registry);
  AddOnce<EditorListView>(registry);
  AddOnce<EventReceiver>(registry);
  AddOnce<GravityController>(registry);
}

void RegisterWidgetTypes() { RegisterWidgetTypes(engine::ComponentRegistry::Global()); }

}  // namespace ruvo::ui
