/*
 * Fills the static service registry that the rest of the host reads through Game's properties.
 * Start runs FillRegistry, which looks up one slot after another in ServiceList, so the services
 * must be listed there before the entry component starts.
 */
#include "game/game.h"

#include "engine/engine.h"
#include "entity/effect_component.h"
#include "framework/service/base_component.h"
#include "framework/service/shutdown_type.h"
#include "framework/service/service_list.h"
#include "framework/setting/setting_component.h"
#include "framework/download/download_component.h"
#include "framework/entity/entity_component.h"
#include "framework/event/event_component.h"
#include "framework/localization/localization_component.h"
#include "framework/network/network_component.h"
#include "framework/object_pool/object_pool_component.h"
#include "framework/procedure/procedure_component.h"
#include "framework/resource/resource_component.h"
#include "framework/sound/sound_component.h"
#include "framework/web/web_request_component.h"
#include "framework/ui/ui_component.h"
#include "script/lua_component.h"
#include "timer/timer_component.h"
#include "ui/game_data_component.h"

namespace Ruvo {
namespace {

template <class T>
void Lookup(RegistrySlot<T>& slot) {
  // Calling ServiceLife needs the full definition of T, which is why the service headers are
  // included here and not in game.h.
  T* service = ruvo::framework::ServiceList::Get<T>();
  slot.service = service;
  // The life is what later turns the slot to null when the service is destroyed. A service that
  // was not found leaves a null pointer, and Get() returns null whatever the life says.
  slot.life = service ? service->ServiceLife() : ruvo::LifeRef();
}

}  // namespace

void Game::Start() { FillRegistry(); }

void Game::FillRegistry() {
  // The framework services in the fixed order, then the host's; services that this build does
  // not have yet stay null.
  Lookup(s_Base);
  Lookup(s_Download);
  Lookup(s_Entity);
  Lookup(s_Event);
  Lookup(s_Localization);
  Lookup(s_Network);
  Lookup(s_ObjectPool);
  Lookup(s_Procedure);
  Lookup(s_Resource);
  Lookup(s_Setting);
  Lookup(s_Sound);
  Lookup(s_UI);
  Lookup(s_WebRequest);
  Lookup(s_Lua);
  Lookup(s_Timer);
  Lookup(s_Effect);
  Lookup(s_GameData);
}

}  // namespace Ruvo
