/*
 * Builds the default attack as a fresh configuration on each call, so changing one result does not
 * affect another.
 */
#include "battle/skill_config.h"

namespace Ruvo::CombatLogic {

std::shared_ptr<SkillConfig> SkillConfig::DefaultAttack() {
  auto damage = std::make_shared<AffectConfig_Damage>();
  damage->Damage = 10.0f;
  auto action = std::make_shared<ActionConfig>();
  action->ActionName = "Damage";
  // Time 0 runs inside StartSkill itself, even though the cast clock starts at -1.
  action->Time = 0.0f;
  action->Affects = std::vector<std::shared_ptr<AffectConfig>>{damage};

  auto cfg = std::make_shared<SkillConfig>();
  cfg->Type = SkillType::Passive;
  // Skill::IsReady applies the limit only from 1 upwards.
  cfg->ActiveCount = -1;
  cfg->Duration = -1.0f;
  cfg->CD = 10.0f;
  cfg->TriggerType = SkillTriggerType::Ready;
  cfg->AnimationName = "Attack";
  cfg->Actions = std::vector<std::shared_ptr<ActionConfig>>{action};
  return cfg;
}

}  // namespace Ruvo::CombatLogic
