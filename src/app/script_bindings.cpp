#include "app/host_scene.h"
#include "core/core_lua.h"
#include "script/bind/bind.h"
#include "script/lua_component.h"
#include "script/script_lua.h"

namespace ruvo::app {

void InstallScriptBindings() {
  Ruvo::LuaComponent::SetEnvironmentInstaller([](bind::LuaEnv& env) {
    Ruvo::BindCore(env);
    Ruvo::BindGame(env);
    Ruvo::BindScriptHost(env);
  });
}

}  // namespace ruvo::app
