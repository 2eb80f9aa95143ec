#include "core/game.h"

#include <filesystem>

#include "engine/engine.h"
#include "framework/base_component.h"
#include "framework/shutdown_type.h"
#include "framework/service_list.h"
#include "framework/setting_component.h"
#include "framework/event_component.h"
#include "framework/localization_component.h"
#include "framework/network_component.h"
#include "framework/procedure_component.h"
#include "framework/resource_component.h"
#include "framework/sound_component.h"
#include "script/lua_component.h"
#include "timer/timer_component.h"
#include "ui/game_data_component.h"

namespace Ruvo {
namespace {

template <class T>
void Lookup(RegistrySlot<T>& slot) {
  T* service = ruvo::framework::ServiceList::Get<T>();
  slot.service = service;
  slot.life = service ? service->Life() : ruvo::LifeRef();
}

}  // namespace

std::string Game::EditorProductPath() {
  return (std::filesystem::current_path() / ProductPath).lexically_normal().string();
}

void Game::Quit() {
  // Ends the run after this frame; the runner then notifies quit (settings are saved) and
  // tears the scene down.
  if (auto* base = Base()) base->Shutdown(ruvo::framework::ShutdownType::Quit);
}

void Game::Start() { FillRegistry(); }

void Game::FillRegistry() {
  // The framework services in the fixed order, then the host's; services that this build does
  // not have yet stay null.
  Lookup(s_Base);
  Lookup(s_Event);
  Lookup(s_Localization);
  Lookup(s_Network);
  Lookup(s_Procedure);
  Lookup(s_Resource);
  Lookup(s_Setting);
  Lookup(s_Sound);
  Lookup(s_Lua);
  Lookup(s_Timer);
  Lookup(s_GameData);
}

void Game::ResetRegistry() {
  s_Base = {};
  s_Debugger = {};
  s_Download = {};
  s_Entity = {};
  s_Event = {};
  s_Fsm = {};
  s_Localization = {};
  s_Network = {};
  s_ObjectPool = {};
  s_Procedure = {};
  s_Resource = {};
  s_Scene = {};
  s_Setting = {};
  s_Sound = {};
  s_UI = {};
  s_WebRequest = {};
  s_Lua = {};
  s_Timer = {};
  s_Effect = {};
  s_GameData = {};
}

}  // namespace Ruvo
