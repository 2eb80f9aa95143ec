#pragma once
// Offers the application core's classes to scripts.
#include "script/bind/lua_env.h"

namespace Ruvo {

/// Registers AssetUtility, Constant.Setting, BuildInfo and WebUtility.
void BindCore(ruvo::bind::LuaEnv& env);

}  // namespace Ruvo
