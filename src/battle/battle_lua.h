#pragma once
// Offers the battle's classes to scripts under Ruvo.CombatLogic: the configuration access
// `LuaData` (paths, rows, UI calls; the typed getters are the host's only), `DataHelper`, and
// the roster entries `Troops` and `Hero`. Arm types pass as their numbers.
#include "script/bind/lua_env.h"

namespace Ruvo {

/// Registers LuaData, DataHelper, Troops and Hero in `env`.
void BindBattle(ruvo::bind::LuaEnv& env);

}  // namespace Ruvo
