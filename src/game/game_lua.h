#pragma once
// Offers the entry component and its service registry to scripts.
#include "script/bind/lua_env.h"

namespace Ruvo {

/// Registers Game: the path values, EditorProductPath, Quit and the service registry.
void BindGame(ruvo::bind::LuaEnv& env);

}  // namespace Ruvo
