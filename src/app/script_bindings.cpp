#include "app/host_scene.h"
#include <string>

#include "battle/battle_entities_lua.h"
#include "battle/battle_lua.h"
#include "core/core_lua.h"
#include "core/host_random.h"
#include "game/game_lua.h"
#include "core/tools_lua.h"
#include "entity/entity_lua.h"
#include "net/net_lua.h"
#include "platform/platform_lua.h"
#include "script/bind/bind.h"
#include "script/lua_component.h"
#include "script/script_lua.h"
#include "startup/startup_lua.h"
#include "timer/timer_lua.h"
#include "ui/ui_lua.h"

namespace ruvo::app {

void InstallScriptBindings() {
  // Modules that refer to other modules' classes come after them.
  Ruvo::LuaComponent::SetEnvironmentInstaller([](bind::LuaEnv& env) {
    Ruvo::BindCore(env);
    Ruvo::BindGame(env);
    Ruvo::BindScriptHost(env);
    Ruvo::BindTools(env);
    Ruvo::BindTimer(env);
    Ruvo::BindNetwork(env);
    Ruvo::BindBuiltinForms(env);
    Ruvo::BindSound(env);
    Ruvo::BindEntities(env);
    Ruvo::BindEffects(env);
    Ruvo::BindBattleEntities(env);
    Ruvo::BindProcedures(env);
    Ruvo::BindBattle(env);
    Ruvo::BindPlatform(env);
    // A seeded run seeds the scripts' random numbers too (two 32-bit halves: both stay exact
    // Lua integers).
    if (const auto seed = Ruvo::HostRandomSeed()) {
      env.DoString("math.randomseed(" + std::to_string(*seed & 0xFFFFFFFFu) + ", " +
                       std::to_string(*seed >> 32) + ")",
                   "=seed");
    }
  });
}

}  // namespace ruvo::app
