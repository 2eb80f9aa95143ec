#include "app/host_scene.h"
#include "core/core_lua.h"
#include "core/tools_lua.h"
#include "script/bind/bind.h"
#include "script/lua_component.h"
#include "script/script_lua.h"
#include "timer/timer_lua.h"

namespace ruvo::app {

void InstallScriptBindings() {
  Ruvo::LuaComponent::SetEnvironmentInstaller([](bind::LuaEnv& env) {
    Ruvo::BindCore(env);
    Ruvo::BindGame(env);
    Ruvo::BindScriptHost(env);
    Ruvo::BindTools(env);
    Ruvo::BindTimer(env);
  });
}

}  // namespace ruvo::app
