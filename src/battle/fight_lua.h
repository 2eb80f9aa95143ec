#pragma once
// Offers the fight to scripts under Ruvo.CombatLogic: FighterState, Fighter with its state
// classes, Leader, Unit, Bullet, Army and Actor.
#include "script/bind/lua_env.h"

namespace Ruvo {

/// Registers the fight's classes (after the roster, the battle entities and the formation).
void BindFight(ruvo::bind::LuaEnv& env);

}  // namespace Ruvo
