#pragma once
// The engine's components that host classes hand to scripts, offered under "Ruvo.Engine"
// with the field names their prefabs use (camera.fieldOfView). They are the scene's: a script
// that keeps one after its object is destroyed gets an error naming the class.
#include "script/bind/lua_env.h"

namespace ruvo::bind {

/// Binds the engine's components in `env`; a second call for the same environment does nothing,
/// so every module that hands them out may call it.
void BindEngineComponents(LuaEnv& env);

}  // namespace ruvo::bind
