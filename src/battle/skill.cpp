/*
 * Runs the timeline of a SkillConfig and manages the affects it produces. StartSkill and
 * UpdateSkill check the configuration, pick the actions that are due and pass each to
 * CreateAffect, which takes a record from the pool, links it to the caster and runs it. Persistent
 * records go into mActiveAffects, where UpdateAffect ticks them; the others return to the pool at
 * once. Each record leaves through Drop, which cuts its links first. Running an affect can reach
 * code that changes this skill, so the loops read sizes and pointers afresh at each step.
 */
#include "battle/skill.h"

#include <climits>
#include <string>
#include <utility>

#include "common/errors.h"
#include "framework/log/log.h"

namespace Ruvo::CombatLogic {

namespace fw = ruvo::framework;

namespace {

// The element number in the message counts from 1, as Lua arrays do, so index 0 is reported as
// element 1.
std::string ActionLabel(const SkillConfig::ActionConfig& action, std::size_t index) {
  return "action '" + action.ActionName.value_or("") + "' (element " + std::to_string(index + 1) +
         " of Actions)";
}

}  // namespace

Skill::Skill(std::shared_ptr<SkillConfig> config) : mConfig(std::move(config)) {
  if (!mConfig) throw ruvo::NullReferenceError("a Skill needs a SkillConfig.");
}

Skill::~Skill() {
  for (SkillAffect* affect : mActiveAffects) Drop(affect);
}

const SkillConfig& Skill::Cfg() const {
  if (!mConfig) throw ruvo::NullReferenceError("the skill has no SkillConfig.");
  return *mConfig;
}

// Walks every action and its affects and throws at the first null. Empty arrays pass. StartSkill
// and UpdateSkill call it before they touch the cast state, so a refused configuration leaves the
// clock and the count as they were.
void Skill::CheckActions(const SkillConfig& cfg) {
  if (!cfg.Actions)
    throw ruvo::NullReferenceError(
        "the skill's SkillConfig has no Actions (an empty array is "
        "allowed).");
  const auto& actions = *cfg.Actions;
  for (std::size_t i = 0; i < actions.size(); ++i) {
    if (!actions[i])
      throw ruvo::NullReferenceError("element " + std::to_string(i + 1) +
                                     " of the skill's Actions is nil.");
    const SkillConfig::ActionConfig& action = *actions[i];
    if (!action.Affects)
      throw ruvo::NullReferenceError(ActionLabel(action, i) + " has no Affects.");
    const auto& affects = *action.Affects;
    for (std::size_t j = 0; j < affects.size(); ++j) {
      if (!affects[j])
        throw ruvo::NullReferenceError("element " + std::to_string(j + 1) + " of the Affects of " +
                                       ActionLabel(action, i) + " is nil.");
    }
  }
}

bool Skill::IsReady() const {
  const SkillConfig& cfg = Cfg();
  if (isCasting_) return false;
  if (cfg.ActiveCount >= 1 && activeCount_ > cfg.ActiveCount) return false;
  // The cool-down can end below zero because a tick subtracts its whole dt: 0.1 left and a dt of
  // 0.25 give -0.15, which counts as finished.
  if (cfg.CD > 0 && cd_ > 0) return false;
  return true;
}

bool Skill::StartSkill() {
  // The configuration is held for the whole call: running an affect may reach code that
  // replaces the skill's configuration or its arrays.
  const std::shared_ptr<SkillConfig> cfg = mConfig;
  CheckActions(Cfg());
  isCasting_ = true;
  duration_ = cfg->Duration;
  // Stops at INT_MAX, since overflowing a signed int is undefined behaviour.
  if (activeCount_ < INT_MAX) ++activeCount_;
  // Actions is tested again on each pass because an affect may have reset or shortened the array.
  // The copied shared_ptr below keeps the action alive while its affects run.
  for (std::size_t i = 0; cfg->Actions && i < cfg->Actions->size(); ++i) {
    const std::shared_ptr<SkillConfig::ActionConfig> action = (*cfg->Actions)[i];
    if (action && action->Time == 0) CreateAffect(*action);
  }
  return true;
}

void Skill::Update(float dt) {
  // A tick that starts with cool-down left does not move the cast clock, even if the cool-down
  // ends within it; the remainder of dt is not carried over.
  if (cd_ > 0) {
    cd_ -= dt;
  } else {
    UpdateSkill(dt);
  }
  UpdateAffect(dt);
}

void Skill::UpdateSkill(float dt) {
  if (!isCasting_) return;
  const std::shared_ptr<SkillConfig> cfg = mConfig;
  // Checked on every tick, because the configuration is shared and may have been edited since the
  // cast began.
  CheckActions(Cfg());
  const float before = duration_;
  duration_ += dt;
  const float after = duration_;
  // The half-open span makes an action run once as the clock passes it. With a clock starting at
  // -1 and a dt of 0.25, an action at 0.5 runs on the sixth tick (0.25 < 0.5 <= 0.5) and not on
  // the seventh, where before is already 0.5.
  for (std::size_t i = 0; cfg->Actions && i < cfg->Actions->size(); ++i) {
    const std::shared_ptr<SkillConfig::ActionConfig> action = (*cfg->Actions)[i];
    if (!action) continue;
    const float time = action->Time;
    // Actions at time 0 ran when the cast started.
    if (time != 0 && before < time && time <= after) CreateAffect(*action);
  }
}

void Skill::UpdateAffect(float dt) {
  // Going backwards lets an entry be erased without shifting those still to be visited. Affects
  // appended during the loop lie behind the index and wait for the next call.
  for (std::size_t i = mActiveAffects.size(); i-- > 0;) {
    if (i >= mActiveAffects.size()) continue;  // an affect's tick removed later ones
    SkillAffect* affect = mActiveAffects[i];
    if (!affect->Update(dt)) continue;
    mActiveAffects.erase(mActiveAffects.begin() + static_cast<std::ptrdiff_t>(i));
    Drop(affect);
  }
}

void Skill::StopSkillCast() {
  // Read first, so that a missing configuration throws while the cast state is still unchanged.
  const float cd = Cfg().CD;
  isCasting_ = false;
  duration_ = 0;
  cd_ = cd;
}

// Leaves the cast clock and the active affects alone; StartSkill sets the clock again. A cool-down
// of -1 fails the `cd_ > 0` tests and so means none.
void Skill::Reset() {
  isCasting_ = false;
  activeCount_ = 0;
  cd_ = -1;
}

void Skill::CreateAffect(const SkillConfig::ActionConfig& action) {
  for (std::size_t j = 0; action.Affects && j < action.Affects->size(); ++j) {
    const std::shared_ptr<SkillConfig::AffectConfig> config = (*action.Affects)[j];
    if (!config) continue;
    SkillAffect* affect = SkillAffect::Create(config);
    if (affect == nullptr) affect = CreateOther(config, action);
    if (affect == nullptr) continue;
    // Set before Run, because a damage affect finds its target through the caster.
    affect->caster_ = owner_;
    bool persistent = false;
    // IsPersistent throws without a configuration and push_back can fail to allocate. The record
    // is in no list at that point, so it has to be dropped here or it would never return to the
    // pool.
    try {
      persistent = affect->IsPersistent();
      if (persistent) mActiveAffects.push_back(affect);
    } catch (...) {
      Drop(affect);
      throw;
    }
    if (persistent) {
      // Marks the record as held before Run can reach a script, so SkillAffect::Delete refuses it
      // while it is in the list.
      affect->heldBy_ = this;
      affect->Run();
    } else {
      // Back to the pool in this very call, whether Run succeeds or not.
      struct Release {
        SkillAffect* affect;
        ~Release() { Drop(affect); }
      } release{affect};
      affect->Run();
    }
  }
}

SkillAffect* Skill::CreateOther(const std::shared_ptr<SkillConfig::AffectConfig>& config,
                                const SkillConfig::ActionConfig& action) {
  // Chosen by the C++ type of the configuration, not by GetAffectType. Other kinds are logged and
  // yield null, and CreateAffect goes on with the next affect.
  if (auto effect = std::dynamic_pointer_cast<SkillConfig::AffectConfig_Effect>(config)) {
    auto* affect = fw::ReferencePool::Acquire<SkillAffect_Effect>();
    affect->Init(std::move(effect));
    return affect;
  }
  fw::Log::Warning("Skill action '{0}': affects of type {1} are not supported and are skipped.",
                   action.ActionName.value_or(""), static_cast<int>(config->GetAffectType()));
  return nullptr;
}

void Skill::Drop(SkillAffect* affect) noexcept {
  // Clear does nothing, so links left here would still be on the record when the pool hands it out
  // again.
  affect->heldBy_ = nullptr;
  affect->caster_ = nullptr;
  fw::ReferencePool::TryRelease(affect);
}

}  // namespace Ruvo::CombatLogic
