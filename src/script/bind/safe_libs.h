#pragma once
// Narrows the standard libraries where they could break the binding's guarantees: chunks load
// as text only (Lua does not verify bytecode), and the debug library cannot rewrite the
// upvalues or stack slots of host functions nor hand out the registry.
#include "script/bind/lua_api.h"

namespace ruvo::bind::detail {

/// Replaces load, loadfile, dofile, the file searcher of require, debug.setlocal,
/// debug.setupvalue and debug.getregistry. Call once, right after the state is made.
void InstallSafeLibraries(lua_State* L);

}  // namespace ruvo::bind::detail
