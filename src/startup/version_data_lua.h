#pragma once
// Offers the version reply to scripts.
#include "script/bind/lua_env.h"

namespace Ruvo {

/// Registers Ruvo.VersionData with its constructor and every field.
void BindVersionData(ruvo::bind::LuaEnv& env);

}  // namespace Ruvo
