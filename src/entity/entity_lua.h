#pragma once
// Offers the entity module's classes to scripts.
#include "script/bind/lua_env.h"

namespace Ruvo {

/// Registers Ruvo.SoundExtension: every operation, FadeVolumeDuration and s_MusicSerialId.
void BindSound(ruvo::bind::LuaEnv& env);
/// Registers Ruvo.CEntity with Ruvo.CEntity.Config, Ruvo.CEntityLogic, Ruvo.LuaEntityLogic and
/// Ruvo.EntityExtension (its four script overloads and s_SerialId), and adds AttachEntity and
/// DetachEntity to Ruvo.EntityComponent.
void BindEntities(ruvo::bind::LuaEnv& env);
/// Registers Ruvo.Effect with Ruvo.Effect.EffConfig and Ruvo.EffectComponent.
void BindEffects(ruvo::bind::LuaEnv& env);

}  // namespace Ruvo
