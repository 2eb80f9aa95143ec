#pragma once
// Offers the start-up procedures to scripts.
#include "script/bind/lua_env.h"

namespace Ruvo {

/// Registers the six procedure classes (constructible), ProcedureLua.ChangeLuaState and the
/// machine handle Ruvo.ProcedureOwner that the script globals receive.
void BindProcedures(ruvo::bind::LuaEnv& env);

}  // namespace Ruvo
