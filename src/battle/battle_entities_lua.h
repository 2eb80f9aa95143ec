#pragma once
// Offers the battle's entity wrappers to scripts.
#include "script/bind/lua_env.h"

namespace Ruvo {

/// Registers Ruvo.CombatLogic.NormalEntity, Entity3D and Entity3DInstance (after Ruvo.CEntity).
void BindBattleEntities(ruvo::bind::LuaEnv& env);

}  // namespace Ruvo
