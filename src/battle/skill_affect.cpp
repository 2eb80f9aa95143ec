/*
 * Makes the affect records and defines what the damage and effect kinds do. Create takes a damage
 * record from the pool and gives it its configuration through Init; Delete returns a record unless
 * a skill still holds it. Each kind reads its configuration through its own Cfg, which throws
 * while none is set.
 */
#include "battle/skill_affect.h"

#include <utility>

#include "battle/skill_owner.h"
#include "common/errors.h"
#include "framework/log/log.h"

namespace Ruvo::CombatLogic {

namespace fw = ruvo::framework;

bool SkillAffect::Update(float) { return true; }

SkillAffect* SkillAffect::Create(const std::shared_ptr<SkillConfig::AffectConfig>& config) {
  if (!config) throw ruvo::NullReferenceError("an affect needs an AffectConfig.");
  // Null is not an error here: it tells Skill::CreateAffect to try CreateOther.
  if (config->GetAffectType() != SkillAffectType::Damage) return nullptr;
  auto damage = std::dynamic_pointer_cast<SkillConfig::AffectConfig_Damage>(config);
  // The type number comes from a virtual method and can disagree with the real class, so the cast
  // is checked before Init.
  if (!damage) {
    throw ruvo::InvalidCastError(
        "an affect configuration of type Damage is not an "
        "AffectConfig_Damage.");
  }
  auto* affect = fw::ReferencePool::Acquire<SkillAffect_Damage>();
  affect->Init(std::move(damage));
  return affect;
}

void SkillAffect::Delete(SkillAffect* affect) {
  if (affect == nullptr) throw ruvo::NullReferenceError("no affect to delete.");
  if (affect->heldBy_ != nullptr)
    throw ruvo::InvalidOperationError("the affect is still active in a skill.");
  // Checked before the links are dropped: a refused release leaves the record as it was.
  SkillOwner* caster = std::exchange(affect->caster_, nullptr);
  try {
    fw::ReferencePool::Release(affect);
  } catch (...) {
    // Puts the caster back, so a failed release leaves that link as it was.
    affect->caster_ = caster;
    throw;
  }
}

void SkillAffect_Damage::Init(std::shared_ptr<SkillConfig::AffectConfig_Damage> config) {
  mCfg = std::move(config);
}

const SkillConfig::AffectConfig_Damage& SkillAffect_Damage::Cfg() const {
  if (!mCfg) throw ruvo::NullReferenceError("SkillAffect_Damage has no configuration (Init it).");
  return *mCfg;
}

bool SkillAffect_Damage::IsPersistent() const { return Cfg().IsPersistent(); }

void SkillAffect_Damage::Run() {
  // Read before anything else, so a missing configuration throws before the log line and the hit.
  const float damage = Cfg().Damage;
  fw::Log::Debug("Damage:{0}", damage);
  // Without a caster, or when the caster has no target, the damage is only logged.
  if (SkillOwner* caster = Caster()) {
    if (SkillOwner* target = caster->SkillTarget()) target->TakeSkillDamage(damage);
  }
}

void SkillAffect_Effect::Init(std::shared_ptr<SkillConfig::AffectConfig_Effect> config) {
  mCfg = std::move(config);
}

const SkillConfig::AffectConfig_Effect& SkillAffect_Effect::Cfg() const {
  if (!mCfg) throw ruvo::NullReferenceError("SkillAffect_Effect has no configuration (Init it).");
  return *mCfg;
}

bool SkillAffect_Effect::IsPersistent() const { return Cfg().IsPersistent(); }

// A pooled record still carries the count of its previous use, since Clear does not reset it.
void SkillAffect_Effect::Run() { mTime = 0.0f; }

bool SkillAffect_Effect::Update(float dt) {
  const float duration = Cfg().Duration;
  mTime += dt;
  return mTime >= duration;
}

}  // namespace Ruvo::CombatLogic
