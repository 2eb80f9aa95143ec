/*
 * Each built-in form type is looked up by its C++ type before its own Register runs, so repeated
 * calls, such as one from every GameDataComponent that wakes up, add no type twice.
 */
#include "ui/builtin_form_types.h"

#include <typeindex>

#include "engine/component_registry.h"
#include "ui/dialog_form.h"
#include "ui/game_data_component.h"
#include "ui/loading_form.h"
#include "ui/ui_fade_form.h"

namespace Ruvo {

namespace {

template <class T>
void AddOnce(ruvo::engine::ComponentRegistry& registry) {
  if (registry.Find(std::type_index(typeid(T))) == nullptr) T::Register(registry);
}

}  // namespace

void RegisterBuiltinFormTypes(ruvo::engine::ComponentRegistry& registry) {
  AddOnce<LoadingForm>(registry);
  AddOnce<UIFadeForm>(registry);
  AddOnce<DialogForm>(registry);
  AddOnce<GameDataComponent>(registry);
}

void RegisterBuiltinFormTypes() { RegisterBuiltinFormTypes(ruvo::engine::ComponentRegistry::Global()); }

}  // namespace Ruvo
