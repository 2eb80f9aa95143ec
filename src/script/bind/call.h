#pragma once
// Protected calls from the host into Lua: the message handler that adds the traceback, and the
// translation of a failed lua_pcall into LuaScriptError.
#include "script/bind/env_state.h"
#include "script/bind/lua_api.h"

namespace ruvo::bind::detail {

/// Message handler for lua_pcall: turns the error into text and appends the traceback.
int MessageHandler(lua_State* L);
/// Throws the LuaScriptError for a failed protected call whose error value is on top.
[[noreturn]] void ThrowCallError(lua_State* L, int status);
/// lua_pcall with the message handler at `handler`, the memory limit in force for the callee.
int ProtectedCall(lua_State* L, int nargs, int nresults, int handler);

}  // namespace ruvo::bind::detail
