/*
 * Publishes Game to scripts as Ruvo.Game. The path values go in as constants, while the services
 * and EditorProductPath are handed over as getter functions, so the registry does not have to be
 * filled when BindGame runs. The service getters go through RegistrySlot::Get, so a destroyed
 * service is not handed out.
 */
#include "game/game_lua.h"

#include "entity/effect_component.h"
#include "framework/entity/entity_component.h"
#include "framework/event/event_component.h"
#include "framework/localization/localization_component.h"
#include "framework/network/network_component.h"
#include "framework/object_pool/object_pool_component.h"
#include "framework/procedure/procedure_component.h"
#include "framework/resource/resource_component.h"
#include "framework/service/base_component.h"
#include "framework/setting/setting_component.h"
#include "framework/sound/sound_component.h"
#include "framework/ui/ui_component.h"
#include "framework/web/web_request_component.h"
#include "game/game.h"
#include "script/bind/bind.h"
#include "script/lua_component.h"
#include "timer/timer_component.h"
#include "ui/game_data_component.h"

namespace Ruvo {
namespace bind = ruvo::bind;

void BindGame(bind::LuaEnv& env) {
  // Registry entries whose service this build does not have yet read as nil.
  auto absent = [] { return bind::LuaValue(); };
  // The names are the ones scripts use, so renaming one breaks scripts without a compile error.
  // The path constants are wrapped in std::string because Game holds them as plain character
  // pointers. An entry bound to absent ignores its registry slot: once such a service exists, its
  // line here must change to the Game getter, as filling the slot alone would not show it to
  // scripts.
  bind::Class<Game>(env, "Ruvo.Game")
      .Constant("ProductPath", std::string(Game::ProductPath))
      .Constant("ABExt", std::string(Game::ABExt))
      .Constant("LuaPath", std::string(Game::LuaPath))
      .Constant("LuaUIPath", std::string(Game::LuaUIPath))
      .StaticProperty("EditorProductPath", &Game::EditorProductPath)
      .StaticFunction("Quit", &Game::Quit)
      .StaticProperty("Base", &Game::Base)
      .StaticProperty("Debugger", absent)
      .StaticProperty("Download", absent)
      .StaticProperty("Entity", &Game::Entity)
      .StaticProperty("Event", &Game::Event)
      .StaticProperty("Fsm", absent)
      .StaticProperty("Localization", &Game::Localization)
      .StaticProperty("Network", &Game::Network)
      .StaticProperty("ObjectPool", &Game::ObjectPool)
      .StaticProperty("Procedure", &Game::Procedure)
      .StaticProperty("Resource", &Game::Resource)
      .StaticProperty("Scene", absent)
      .StaticProperty("Setting", &Game::Setting)
      .StaticProperty("Sound", &Game::Sound)
      .StaticProperty("UI", &Game::UI)
      .StaticProperty("WebRequest", &Game::WebRequest)
      .StaticProperty("Lua", &Game::Lua)
      .StaticProperty("Timer", &Game::Timer)
      .StaticProperty("Effect", &Game::Effect)
      .StaticProperty("GameData", &Game::GameData);
}

}  // namespace Ruvo
