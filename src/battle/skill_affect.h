#pragma once
// Affects: what an action of a skill does when it runs, as pooled records of the reference
// pool. A non-persistent affect runs and goes back to the pool in the call that created it; a
// persistent one stays in its skill's list of active affects, ticked until its Update reports
// it finished.
//
// `Clear` does nothing: a record keeps its configuration until it is initialised again. The
// links a skill gives an affect (its caster, the skill holding it) are the host's and are
// dropped when the affect is deleted. Records reach scripts as host objects; a script deleting
// an affect that a skill still holds is refused, so a record is never in the pool and in a
// skill at once.
//
// Main thread only.
#include <memory>

#include "battle/skill_config.h"
#include "common/trackable.h"
#include "framework/pool/reference_pool.h"

namespace Ruvo::CombatLogic {

class Skill;
class SkillOwner;

class SkillAffect : public ruvo::framework::IReference, public ruvo::Trackable {
 public:
  /// Does nothing.
  void Clear() override {}
  /// True when the affect outlives the call that runs it (base: false).
  virtual bool IsPersistent() const { return false; }
  /// Does what the affect does, once (base: nothing).
  virtual void Run() {}
  /// Advances the affect by `dt` seconds; true when it has finished (base: true).
  virtual bool Update(float dt);

  /// A pooled damage affect for a configuration of type Damage; null for every other type.
  /// A null configuration is a NullReferenceError.
  static SkillAffect* Create(const std::shared_ptr<SkillConfig::AffectConfig>& config);
  /// Returns `affect` to the pool. Refused (InvalidOperationError) while a skill still holds it,
  /// and by the pool for a record it did not hand out or that is free already.
  static void Delete(SkillAffect* affect);

  /// The fighter whose skill created this affect, or null.
  SkillOwner* Caster() const noexcept { return caster_; }

 private:
  friend class Skill;
  SkillOwner* caster_ = nullptr;
  const Skill* heldBy_ = nullptr;  // the skill whose active list holds this affect
};

/// A hit: logs its damage and, when its caster has a target, deals it to that target.
class SkillAffect_Damage : public SkillAffect {
 public:
  /// Stores the configuration.
  void Init(std::shared_ptr<SkillConfig::AffectConfig_Damage> config);
  /// The configuration's persistence (never persistent).
  bool IsPersistent() const override;
  /// Logs "Damage:" with the damage, then hits the caster's target, if any.
  void Run() override;

  std::shared_ptr<SkillConfig::AffectConfig_Damage> mCfg;

 private:
  const SkillConfig::AffectConfig_Damage& Cfg() const;
};

/// A visual effect's time: counts the seconds since it ran up to the configured duration.
class SkillAffect_Effect : public SkillAffect {
 public:
  /// Stores the configuration.
  void Init(std::shared_ptr<SkillConfig::AffectConfig_Effect> config);
  /// Persistent when the configured duration is negative.
  bool IsPersistent() const override;
  /// Restarts the count.
  void Run() override;
  /// Adds `dt`; true once the count reaches the configured duration.
  bool Update(float dt) override;

  std::shared_ptr<SkillConfig::AffectConfig_Effect> mCfg;
  float mTime = 0.0f;

 private:
  const SkillConfig::AffectConfig_Effect& Cfg() const;
};

}  // namespace Ruvo::CombatLogic
