#pragma once
// The Lua 5.4 C API as the binding sees it. Lua is compiled as C: lua_error is a longjmp, so
// code of this module calls the raising functions only from frames that own nothing.
#include <lua.hpp>

static_assert(LUA_VERSION_NUM == 504, "the binding is written for Lua 5.4");
