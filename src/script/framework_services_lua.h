#pragma once
// Offers scripts the framework services the registry hands them: base, events, localization,
// settings, procedures, sound, resources, entities, UI forms and object pools.
#include "script/bind/lua_env.h"

namespace Ruvo {

/// Registers the framework service classes under Ruvo.*Component.
void BindFrameworkServices(ruvo::bind::LuaEnv& env);

}  // namespace Ruvo
