#pragma once
// A timed cast described by a SkillConfig. StartSkill starts the cast clock at the configured
// `Duration` and runs the actions at time 0; each tick then either counts the cool-down down
// or advances the clock, running every action whose time lies in the half-open span the clock
// crossed (before < Time <= after), in the order of the configuration. A cast runs until
// StopSkillCast, which starts the cool-down; persistent affects outlive the cast and are
// ticked until they report themselves finished.
//
//   auto skill = std::make_unique<Skill>(SkillConfig::DefaultAttack());
//   skill->SetOwner(&fighter);          // its hits reach the fighter's target
//   if (skill->IsReady()) skill->StartSkill();
//   skill->Update(dt);                  // once a frame, by whoever drives the skill
//
// A configuration that lacks its `Actions`, or holds a null action, an action without
// `Affects` or a null affect, is refused with an error before the skill changes anything.
// The skill owns its active affects and returns them to the pool when it is destroyed.
//
// Main thread only.
#include <memory>
#include <vector>

#include "battle/skill_affect.h"
#include "battle/skill_config.h"
#include "common/trackable.h"

namespace Ruvo::CombatLogic {

class SkillOwner;

class Skill : public ruvo::Trackable {
 public:
  /// A skill of `config`; a null configuration is a NullReferenceError.
  explicit Skill(std::shared_ptr<SkillConfig> config);
  ~Skill() override;
  Skill(const Skill&) = delete;
  Skill& operator=(const Skill&) = delete;

  /// False while casting, once the activation limit is exceeded, or while cooling down.
  bool IsReady() const;
  /// Starts a cast without asking IsReady and runs the actions at time 0; returns true.
  bool StartSkill();
  /// One tick: counts the cool-down down or advances the cast, then ticks the active affects.
  void Update(float dt);
  /// Advances the cast clock by `dt` and runs the actions it reaches.
  void UpdateSkill(float dt);
  /// Ticks the active affects from last to first, returning the finished ones to the pool.
  void UpdateAffect(float dt);
  /// Ends the cast and starts the configured cool-down.
  void StopSkillCast();
  /// Back to idle: not casting, no activations, cool-down -1.
  void Reset();

  /// A cast is running.
  bool IsCasting() const noexcept { return isCasting_; }
  /// Remaining cool-down in seconds.
  float CD() const noexcept { return cd_; }
  /// The cast clock.
  float Duration() const noexcept { return duration_; }
  /// Casts started since the last Reset.
  int ActiveCount() const noexcept { return activeCount_; }
  /// Persistent affects still running, oldest first.
  const std::vector<SkillAffect*>& ActiveAffects() const noexcept { return mActiveAffects; }

  /// Gives the skill the fighter that casts it (null: none); the owner must outlive it.
  void SetOwner(SkillOwner* owner) noexcept { owner_ = owner; }
  /// The fighter that casts the skill, or null.
  SkillOwner* Owner() const noexcept { return owner_; }

  /// The skill's configuration; the skill refuses to act while it is null.
  std::shared_ptr<SkillConfig> mConfig;

 private:
  const SkillConfig& Cfg() const;
  // The configuration's actions, checked whole so that a bad one is found before anything runs.
  static void CheckActions(const SkillConfig& cfg);
  // Creates and runs the affects of `action`.
  void CreateAffect(const SkillConfig::ActionConfig& action);
  // The affect for a configuration SkillAffect::Create does not make, or null when none is.
  static SkillAffect* CreateOther(const std::shared_ptr<SkillConfig::AffectConfig>& config,
                                  const SkillConfig::ActionConfig& action);
  static void Drop(SkillAffect* affect) noexcept;

  bool isCasting_ = false;
  float cd_ = 0.0f;
  float duration_ = 0.0f;
  int activeCount_ = 0;
  std::vector<SkillAffect*> mActiveAffects;
  SkillOwner* owner_ = nullptr;
};

}  // namespace Ruvo::CombatLogic
