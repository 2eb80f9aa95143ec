#pragma once
// Offers the script host's classes to scripts.
#include "script/bind/lua_env.h"

namespace Ruvo {

/// Registers Crypt, LuaComponent, LuaLoader, AndroidUtility, LuaMemoryLeakCheckerHelper, the
/// event bridge and the framework services the registry hands to scripts.
void BindScriptHost(ruvo::bind::LuaEnv& env);

}  // namespace Ruvo
