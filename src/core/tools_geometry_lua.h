#pragma once
// Offers the scene, placement and geometry helpers of Tools to scripts (see tools_lua.h for
// their script forms).
#include "script/bind/bind.h"

namespace Ruvo {

class Tools;

/// Adds the scene, placement, geometry, pointer, ray cast and movement helpers to `tools`,
/// binding the engine classes they take and return in `env` if no module did yet.
void BindToolsGeometry(ruvo::bind::LuaEnv& env, ruvo::bind::Class<Tools>& tools);

}  // namespace Ruvo
