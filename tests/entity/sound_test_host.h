#pragma once
// The headless host with the sound front end offered to scripts.
#include "app/host_scene.h"
#include "core/core_lua.h"
#include "game/game_lua.h"
#include "entity/entity_lua.h"
#include "script/lua_component.h"
#include "script/script_lua.h"
#include "support/host_fixture.h"

namespace ruvo::testing {

class SoundHostFixture : public HostFixture {
 protected:
  SoundHostFixture() {
    Ruvo::LuaComponent::SetEnvironmentInstaller([](bind::LuaEnv& env) {
      Ruvo::BindCore(env);
      Ruvo::BindGame(env);
      Ruvo::BindScriptHost(env);
      Ruvo::BindSound(env);
    });
  }
  ~SoundHostFixture() override { app::InstallScriptBindings(); }
};

}  // namespace ruvo::testing
