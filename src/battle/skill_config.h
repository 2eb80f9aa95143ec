#pragma once
// The description of a skill: its kind, the starting value of its cast clock, its cool-down and
// activation limit, its animation and trigger, and the timeline of actions, each creating
// affects when the cast clock reaches its time. Configurations are built by the host (the
// default attack skill) or by scripts, and shared: a skill, the scripts and other skills may
// hold the same configuration, so every nested piece is held by std::shared_ptr and a change
// is seen by every holder.
//
// Arrays default to null, as the data model has them; a skill refuses a configuration whose
// `Actions` is null, or whose actions or affects are null or hold null, when it runs it.
//
// Main thread only.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "battle/skill_types.h"

namespace Ruvo::CombatLogic {

class SkillConfig {
 public:
  /// Description of a visual effect. The duration is spelt `Druation`, as scripts know it.
  class EffectConfig {
   public:
    std::optional<std::string> Asset;
    float Druation = 0.0f;
    SkillTargetType TargetType = SkillTargetType::Self;
    std::optional<std::string> args;
  };

  /// What one affect of an action does. Abstract: only its kinds are made.
  class AffectConfig {
   public:
    virtual ~AffectConfig() = default;
    /// The kind of affect this configuration makes (base: Unknow).
    virtual SkillAffectType GetAffectType() const { return SkillAffectType::Unknow; }
    /// True when the affect outlives the call that runs it (base: false).
    virtual bool IsPersistent() const { return false; }

   protected:
    AffectConfig() = default;
    AffectConfig(const AffectConfig&) = default;
    AffectConfig& operator=(const AffectConfig&) = default;
  };

  /// A hit of `Damage` hit points.
  class AffectConfig_Damage : public AffectConfig {
   public:
    SkillAffectType GetAffectType() const override { return SkillAffectType::Damage; }
    bool IsPersistent() const override { return false; }

    float Damage = 0.0f;
  };

  /// A visual effect lasting `Duration` seconds; persistent when the duration is negative.
  class AffectConfig_Effect : public AffectConfig {
   public:
    SkillAffectType GetAffectType() const override { return SkillAffectType::Effect; }
    bool IsPersistent() const override { return Duration < 0; }

    /// Seconds the affect lasts. Starts at 0: the effect it would be read from is not set yet.
    float Duration = 0.0f;
    std::shared_ptr<EffectConfig> Effect;
  };

  /// One step of the timeline: its affects are created when the cast clock reaches `Time`.
  class ActionConfig {
   public:
    std::optional<std::string> ActionName;
    /// Seconds on the cast clock; 0 runs at the start of the cast.
    float Time = 0.0f;
    std::optional<std::vector<std::shared_ptr<AffectConfig>>> Affects;
  };

  /// Abstract base of trigger descriptions.
  class TriggerConfig {
   public:
    virtual ~TriggerConfig() = default;

   protected:
    TriggerConfig() = default;
    TriggerConfig(const TriggerConfig&) = default;
    TriggerConfig& operator=(const TriggerConfig&) = default;
  };

  /// The trigger on entering battle.
  class TriggerConfig_EnterBattle : public TriggerConfig {};

  SkillType Type = SkillType::Passive;
  /// Starting value of a skill's cast clock.
  float Duration = -1.0f;
  /// Cool-down in seconds, started when a cast is stopped.
  float CD = 10.0f;
  /// Activation limit; 0 or less is unlimited.
  int ActiveCount = -1;
  std::optional<std::string> AnimationName;
  SkillTriggerType TriggerType = SkillTriggerType::EnterBattle;
  /// The cast's timeline.
  std::optional<std::vector<std::shared_ptr<ActionConfig>>> Actions;

  /// The configuration of a fighter's default attack: passive, unlimited, cool-down 10,
  /// animation "Attack", one action "Damage" at time 0 with one hit of 10.
  static std::shared_ptr<SkillConfig> DefaultAttack();
};

}  // namespace Ruvo::CombatLogic
