/*
 * Registers the skill classes with the script environment: configurations, affects and the skill
 * itself. A script builds a SkillConfig from actions and affect configurations, hands it to a
 * Skill and drives that with StartSkill and Update. Configurations are created as shared_ptr
 * because host and scripts may hold the same one, while a script's Skill is created as a
 * unique_ptr. Enumerations cross the border as integers, and the abstract configuration bases are
 * bound without a constructor.
 */
#include "battle/skill_lua.h"

#include <memory>
#include <vector>

#include "battle/skill.h"
#include "battle/skill_affect.h"
#include "battle/skill_config.h"
#include "battle/skill_types.h"
#include "common/errors.h"
#include "script/bind/bind.h"

namespace Ruvo {
namespace bind = ruvo::bind;
using namespace Ruvo::CombatLogic;

namespace {

using Cfg = SkillConfig;

// An enumeration field read and written as its number, refusing numbers it does not have.
template <class E, class C>
void EnumField(bind::Class<C>& c, const char* name, E C::*member) {
  // The number is converted before the assignment, so a refused value leaves the field as it was.
  c.Property(
      name, [member](C& self) { return static_cast<int>(self.*member); },
      [member](C& self, int value) { self.*member = ToSkillEnum<E>(value); });
}

// Configurations are shared with the host, so a script's new one is made shared from the start.
template <class T>
std::shared_ptr<T> MakeShared() {
  // A plain function template, so that its address can be given to Constructor for each
  // configuration class.
  return std::make_shared<T>();
}

}  // namespace

void BindSkills(bind::LuaEnv& env) {
  // Kept in a variable because EnumField adds its properties to the same class object after the
  // chained calls.
  bind::Class<Cfg> config(env, "Ruvo.CombatLogic.SkillConfig");
  config.Constructor(&MakeShared<Cfg>)
      .Field("Duration", &Cfg::Duration)
      .Field("CD", &Cfg::CD)
      .Field("ActiveCount", &Cfg::ActiveCount)
      .Field("AnimationName", &Cfg::AnimationName)
      .Field("Actions", &Cfg::Actions);
  EnumField(config, "Type", &Cfg::Type);
  EnumField(config, "TriggerType", &Cfg::TriggerType);

  bind::Class<Cfg::EffectConfig> effect(env, "Ruvo.CombatLogic.SkillConfig.EffectConfig");
  effect.Constructor(&MakeShared<Cfg::EffectConfig>)
      .Field("Asset", &Cfg::EffectConfig::Asset)
      .Field("Druation", &Cfg::EffectConfig::Druation)
      .Field("args", &Cfg::EffectConfig::args);
  EnumField(effect, "TargetType", &Cfg::EffectConfig::TargetType);

  bind::Class<Cfg::ActionConfig>(env, "Ruvo.CombatLogic.SkillConfig.ActionConfig")
      .Constructor(&MakeShared<Cfg::ActionConfig>)
      .Field("ActionName", &Cfg::ActionConfig::ActionName)
      .Field("Time", &Cfg::ActionConfig::Time)
      .Field("Affects", &Cfg::ActionConfig::Affects);

  // Abstract: scripts make its kinds only.
  bind::Class<Cfg::AffectConfig>(env, "Ruvo.CombatLogic.SkillConfig.AffectConfig")
      .Method("GetAffectType",
              [](const Cfg::AffectConfig& self) { return static_cast<int>(self.GetAffectType()); })
      .Method("IsPersistent", &Cfg::AffectConfig::IsPersistent);
  // The second template argument names the base bound above, where GetAffectType and IsPersistent
  // are registered. A damage configuration is never persistent, whatever its fields hold.
  bind::Class<Cfg::AffectConfig_Damage, Cfg::AffectConfig>(
      env, "Ruvo.CombatLogic.SkillConfig.AffectConfig_Damage")
      .Constructor(&MakeShared<Cfg::AffectConfig_Damage>)
      .Field("Damage", &Cfg::AffectConfig_Damage::Damage);
  // Duration belongs to the affect and decides IsPersistent, which is true below zero. The
  // Druation of the attached EffectConfig is a separate number; setting it does not change
  // Duration.
  bind::Class<Cfg::AffectConfig_Effect, Cfg::AffectConfig>(
      env, "Ruvo.CombatLogic.SkillConfig.AffectConfig_Effect")
      .Constructor(&MakeShared<Cfg::AffectConfig_Effect>)
      .Field("Duration", &Cfg::AffectConfig_Effect::Duration)
      .Field("Effect", &Cfg::AffectConfig_Effect::Effect);

  // Bound only as a base, since its constructor is protected and scripts cannot make one.
  bind::Class<Cfg::TriggerConfig>(env, "Ruvo.CombatLogic.SkillConfig.TriggerConfig");
  bind::Class<Cfg::TriggerConfig_EnterBattle, Cfg::TriggerConfig>(
      env, "Ruvo.CombatLogic.SkillConfig.TriggerConfig_EnterBattle")
      .Constructor(&MakeShared<Cfg::TriggerConfig_EnterBattle>);

  // Affects made here belong to the script; those of Create belong to the pool until Delete.
  bind::Class<SkillAffect>(env, "Ruvo.CombatLogic.SkillAffect")
      .Constructor<>()
      .Method("Clear", &SkillAffect::Clear)
      .Method("IsPersistent", &SkillAffect::IsPersistent)
      .Method("Run", &SkillAffect::Run)
      .Method("Update", &SkillAffect::Update)
      .StaticFunction("Create", &SkillAffect::Create)
      .StaticFunction("Delete", &SkillAffect::Delete);
  // A record made by a script starts without a configuration, so IsPersistent and Run throw until
  // Init is called or mCfg is set. Both ways store the same shared pointer.
  bind::Class<SkillAffect_Damage, SkillAffect>(env, "Ruvo.CombatLogic.SkillAffect_Damage")
      .Constructor<>()
      .Method("Init", &SkillAffect_Damage::Init)
      .Field("mCfg", &SkillAffect_Damage::mCfg);
  // Without a configuration, IsPersistent and Update throw, but Run only sets mTime back to 0. A
  // script can also read or write mTime directly.
  bind::Class<SkillAffect_Effect, SkillAffect>(env, "Ruvo.CombatLogic.SkillAffect_Effect")
      .Constructor<>()
      .Method("Init", &SkillAffect_Effect::Init)
      .Field("mCfg", &SkillAffect_Effect::mCfg)
      .Field("mTime", &SkillAffect_Effect::mTime);

  // The owner is not offered to scripts. A skill made here therefore has no caster unless the host
  // sets one, and its damage affects then only log. State such as CD and ActiveCount is read-only
  // and changes through the methods.
  bind::Class<Skill>(env, "Ruvo.CombatLogic.Skill")
      .Constructor(
          [](std::shared_ptr<Cfg> config) { return std::make_unique<Skill>(std::move(config)); })
      .Property(
          "mConfig", [](Skill& self) { return self.mConfig; },
          [](Skill& self, std::shared_ptr<Cfg> config) {
            // Thrown before the assignment, so the skill keeps its previous configuration.
            if (!config) throw ruvo::NullReferenceError("a Skill needs a SkillConfig.");
            // Replacing the configuration does not restart the cast or reset its clock. A
            // StartSkill or UpdateSkill already running finishes with the one it holds, and the
            // next tick uses the new one.
            self.mConfig = std::move(config);
          })
      .Property("IsCasting", &Skill::IsCasting)
      .Property("CD", &Skill::CD)
      .Property("Duration", &Skill::Duration)
      .Property("ActiveCount", &Skill::ActiveCount)
      .Property("mActiveAffects", &Skill::ActiveAffects)
      .Method("IsReady", &Skill::IsReady)
      .Method("StartSkill", &Skill::StartSkill)
      .Method("Update", &Skill::Update)
      .Method("UpdateSkill", &Skill::UpdateSkill)
      .Method("UpdateAffect", &Skill::UpdateAffect)
      .Method("StopSkillCast", &Skill::StopSkillCast)
      .Method("Reset", &Skill::Reset);
}

}  // namespace Ruvo
