#pragma once
// The engine's pointer input for scripts, under "Ruvo.Engine.Input": the pointer's state as the
// frame sees it, and feeding pointer events the way a device does, so a script (a test, a demo
// that plays itself) drives the same input paths a player's mouse or touch would. Fed events
// are applied at the start of the next frame.
//
//   Ruvo.Engine.Input.Press(x, y)            -- left button (0), or Press(x, y, 1) for the right
//   Ruvo.Engine.Input.Move(x, y)
//   Ruvo.Engine.Input.Release(x, y)
//   local p = Ruvo.Engine.Input.mousePosition  -- after the frame's events
#include "script/bind/lua_env.h"

namespace ruvo::bind {

/// Binds the pointer input in `env`; a second call for the same environment does nothing.
void BindEngineInput(LuaEnv& env);

}  // namespace ruvo::bind
