#pragma once
// Offers NativeUIExtension to scripts.
#include "script/bind/lua_env.h"

namespace Ruvo {

/// Registers Ruvo.NativeUIExtension with CloseLoadingUI, the one operation scripts use (the
/// other two take host records and serve the start-up procedures).
void BindNativeUIExtension(ruvo::bind::LuaEnv& env);

}  // namespace Ruvo
