#pragma once
// Offers the timer service to scripts as `Ruvo.TimerComponent` (reached as Ruvo.Game.Timer) and
// the clock class as `Ruvo.TimerHelper`.
//
// A script handler is called with the timer's serial number and returns the delay in ms until
// its next call; 0 or less ends the timer, and so does returning nothing or nil (a one-shot
// handler needs no return). Any other result that is not an integer is an error. A handler's
// error leaves the frame's timer update as an error of the host: the failing timer is never
// called again but stays counted until deleted, the others carry on in the next frame. A
// handler whose environment has been closed ends its timer without a call.
#include "script/bind/lua_env.h"

namespace Ruvo {

/// Registers TimerComponent (Add, AddUnscaled, Delete, DeleteUnscaled, DeleteAll and the
/// counts) and TimerHelper (init, del, release, Count).
void BindTimer(ruvo::bind::LuaEnv& env);

}  // namespace Ruvo
