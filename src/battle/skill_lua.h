#pragma once
// Offers skills to scripts under Ruvo.CombatLogic: `Skill`, `SkillConfig` with its nested
// configuration classes (shared between the host and the scripts), and the pooled affects
// `SkillAffect`, `SkillAffect_Damage` and `SkillAffect_Effect`. The enumerations pass as their
// numbers; a number outside an enumeration is refused.
#include "script/bind/lua_env.h"

namespace Ruvo {

/// Registers the skill classes in `env`.
void BindSkills(ruvo::bind::LuaEnv& env);

}  // namespace Ruvo
