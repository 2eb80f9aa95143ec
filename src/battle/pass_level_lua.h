#pragma once
// Offers the battle level and its camera driver to scripts under Ruvo.CombatLogic.
#include "script/bind/lua_env.h"

namespace Ruvo {

/// Registers PassLevel, PassLevel.PassLevelData, PassLevelControl, SmoothCamera and
/// SmoothCamera.Point (after Ruvo.CEntity).
void BindPassLevel(ruvo::bind::LuaEnv& env);

}  // namespace Ruvo
