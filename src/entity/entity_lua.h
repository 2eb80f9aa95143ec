#pragma once
// Offers the entity module's classes to scripts.
#include "script/bind/lua_env.h"

namespace Ruvo {

/// Registers Ruvo.SoundExtension: every operation, FadeVolumeDuration and s_MusicSerialId.
void BindSound(ruvo::bind::LuaEnv& env);

}  // namespace Ruvo
