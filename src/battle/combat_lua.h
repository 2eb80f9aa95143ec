#pragma once
// Offers the battle controller to scripts under Ruvo.CombatLogic: CombatState, Combat, and the
// construction of a side on a battle with the side's Combat property.
#include "script/bind/lua_env.h"

namespace Ruvo {

/// Registers Combat and CombatState (after the fight's classes).
void BindCombat(ruvo::bind::LuaEnv& env);

}  // namespace Ruvo
