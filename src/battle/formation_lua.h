#pragma once
// Offers the formation grid to scripts.
#include "script/bind/lua_env.h"

namespace Ruvo {

/// Registers Ruvo.CombatLogic.Formation and Block (after Ruvo.CombatLogic.NormalEntity).
void BindFormation(ruvo::bind::LuaEnv& env);

}  // namespace Ruvo
