/*
 * Carries one combatant from joining an army to going back to the pool. Init stores the army, slot
 * and roster entry, StartFight fills the hit points and enters Walk, and Update then hands each
 * tick to the current state object. States change through ChangeState, FindTarget picks the enemy,
 * and damage lowers mHP and leads to OnDead. ExitFight ends the fight but keeps the model,
 * projectile and state objects; Clear also drops the first two and expires outside references.
 */
#include "battle/fighter.h"

#include <string>
#include <utility>

#include "battle/actor.h"
#include "battle/army.h"
#include "battle/bullet.h"
#include "battle/fighter_states.h"
#include "battle/skill_config.h"
#include "common/errors.h"
#include "engine/engine.h"
#include "framework/entity/entity_component.h"
#include "framework/log/log.h"
#include "game/game.h"

namespace Ruvo::CombatLogic {

namespace fw = ruvo::framework;
using ruvo::engine::Vector3;

namespace {

constexpr const char* kArrowAsset = "Effects/ArcherArrow";

}  // namespace

const char* FighterStateName(FighterState state) {
  switch (state) {
    case FighterState::Idle: return "Idle";
    case FighterState::Walk: return "Walk";
    case FighterState::AttackMove: return "AttackMove";
    case FighterState::Attack: return "Attack";
    case FighterState::Skill: return "Skill";
    case FighterState::Hurt: return "Hurt";
    case FighterState::Victory: return "Victory";
    case FighterState::Dead: return "Dead";
    case FighterState::Count: return "Count";
  }
  // Reached by a number that is no enumerator, which a script can pass because its integers are
  // cast unchecked.
  return "FighterState(?)";
}

float BattleDeltaTime() {
  auto* entity = Ruvo::Game::Entity();
  return entity ? entity->GetEngine().GetTime().DeltaTime() : 0.0f;
}

// Captures the life as it is now, so a record that is released and reused later is not mistaken
// for this fighter.
FighterRef::FighterRef(Fighter* fighter)
    : fighter_(fighter), life_(fighter ? fighter->Life() : ruvo::LifeRef()) {}

Fighter::Fighter() = default;

Fighter::~Fighter() { DropModelAndBullet(); }

void Fighter::DropModelAndBullet() noexcept {
  if (mBullet != nullptr) fw::ReferencePool::TryRelease(std::exchange(mBullet, nullptr));
  if (mEntity) {
    // The destructor runs this and the function is noexcept, so an escaping exception would end
    // the program. It is logged instead and the pointer is still dropped.
    try {
      if (!mEntity->IsDestroyed()) mEntity->Destroy();
    } catch (const std::exception& e) {
      fw::Log::Error("Fighter: destroying its model failed: {0}", e.what());
    }
    mEntity.reset();
  }
}

void Fighter::Clear() {
  Index = 0;
  DropModelAndBullet();
  Proto = {};
  mArmy = nullptr;
  armyLife_ = {};
  mAttack.reset();
  mState = nullptr;
  mTarget = {};
  mHP = 0;
  mFighterPos = {0, 0, 0};
  mFighterPosDirty = false;
  mLocalPos = {0, 0, 0};
  // The record is reused: whoever still holds this fighter must see it as gone, except its
  // own states, which it keeps.
  RenewLife();
  for (auto& state : mFighterStates)
    if (state->mFighter == this) state->fighterLife_ = Life();
}

Army* Fighter::GetArmy() const { return armyLife_.Alive() ? mArmy : nullptr; }

Army& Fighter::RequireArmy(const char* operation) const {
  Army* army = GetArmy();
  if (army == nullptr)
    throw ruvo::InvalidOperationError(std::string("Fighter.") + operation +
                                      ": the fighter is not in an army.");
  return *army;
}

void Fighter::CheckInit(const char* kind, Army* army) {
  if (army == nullptr)
    throw ruvo::NullReferenceError(std::string(kind) + ".Init: the army is nil.");
}

void Fighter::Init(const FighterProto& proto, Army* army, int index) {
  CheckInit("Fighter", army);
  DropModelAndBullet();  // a second Init replaces what the first made
  mArmy = army;
  armyLife_ = army->Life();
  Index = index;
  Proto = proto;
  // Asked after Proto is stored, because a subclass may answer from the roster entry.
  if (IsRangeAttack()) {
    mBullet = fw::ReferencePool::Acquire<Bullet>();
    try {
      // On failure the projectile goes back to the pool and mBullet is null again, so no
      // half-initialised one is kept.
      mBullet->Init(this, kArrowAsset, GetAttackTime());
    } catch (...) {
      fw::ReferencePool::TryRelease(std::exchange(mBullet, nullptr));
      throw;
    }
  }
}

CEntity::Config* Fighter::ModelRecord(const std::string& asset) {
  auto* cfg = fw::ReferencePool::Acquire<CEntity::Config>();
  try {
    cfg->Asset = asset;
    cfg->Group = "Unit";
    cfg->Pos = GetBasePosition(true);
    cfg->Euler = GetBaseEuler();
    // The model may be shown after this fighter was cleared and reused. The captured life has
    // ended by then, and the callback does nothing.
    cfg->OnCreate = [this, life = Life()] {
      if (life.Alive()) OnCreate();
    };
  } catch (...) {
    fw::ReferencePool::TryRelease(cfg);
    throw;
  }
  return cfg;
}

void Fighter::OnCreate() {
  if (mEntity) mEntity->SetNavActive(false);
}

bool Fighter::LoadFinished() const { return mEntity && mEntity->IsLoaded(); }

bool Fighter::IsPlayer() const { return RequireArmy("IsPlayer").IsPlayer(); }

Actor* Fighter::GetOpposite() const { return RequireArmy("GetOpposite").GetOpposite(); }

Vector3 Fighter::GetBasePosition(bool reCalc) {
  Army& army = RequireArmy("GetBasePosition");
  // The offset is kept in mLocalPos, so passing false reuses the last one. An army at (10,0,5)
  // with offset (1,0,-2) gives (11,0,3).
  if (reCalc) mLocalPos = GetFighterLocalPos();
  return army.GetPosition() + mLocalPos;
}

Vector3 Fighter::GetBaseEuler() const {
  return IsPlayer() ? Vector3{0, 0, 0} : AntiDir;
}

void Fighter::SyncPosition(bool reCalc) {
  if (!LoadFinished()) return;
  mEntity->SetPosition(GetBasePosition(reCalc), false);
}

Vector3 Fighter::GetFighterPos() {
  // Always the model's position as it stands now: a cache that froze it would keep a walking
  // fighter's distance to its target from ever shrinking.
  if (LoadFinished()) {
    mFighterPos = mEntity->GetPosition(false);
    mFighterPosDirty = false;
  }
  return mFighterPos;
}

bool Fighter::HasTarget() const {
  const Fighter* target = mTarget.Get();
  return target != nullptr && !target->IsDead();
}

// Makes no object for AttackMove or Hurt, so with this set a change to either is refused with a
// warning.
void Fighter::_createFighterStates() {
  if (!mFighterStates.empty()) return;
  mFighterStates.reserve(6);
  mFighterStates.push_back(std::make_unique<IdleState>(this));
  mFighterStates.push_back(std::make_unique<WalkState>(this));
  mFighterStates.push_back(std::make_unique<AttackState>(this));
  mFighterStates.push_back(std::make_unique<SkillState>(this));
  mFighterStates.push_back(std::make_unique<VictoryState>(this));
  mFighterStates.push_back(std::make_unique<DeadState>(this));
}

Fighter::State* Fighter::GetState(FighterState state) const {
  for (const auto& s : mFighterStates)
    if (s->EnumState() == state) return s.get();
  return nullptr;
}

bool Fighter::IsCurrentState(FighterState state) const {
  // The null test matters: with no current state and no object for `state`, both sides would be
  // null and compare equal.
  return mState != nullptr && mState == GetState(state);
}

bool Fighter::ChangeState(FighterState state, const StateArgs& args) {
  _createFighterStates();
  State* next = GetState(state);
  if (next == nullptr) {
    fw::Log::Warning("Fighter.ChangeState: a fighter has no {0} state.", FighterStateName(state));
    return false;
  }
  if (mState == next) return false;
  if (State* leaving = mState) {
    leaving->Exit();
    // Exit may itself have changed the state. That inner change wins: if leaving Walk for Attack
    // ends in Dead, the fighter stays Dead and Attack is not entered.
    if (mState != leaving) {
      fw::Log::Warning("切换{0}状态时，在Stop当前{1}状态内，将状态改变为:{2}",
                       FighterStateName(state), FighterStateName(leaving->EnumState()),
                       mState ? FighterStateName(mState->EnumState()) : "null");
      return true;
    }
  }
  // Set before Enter, so a ChangeState made inside Enter leaves the new state and not the old one.
  mState = next;
  next->Enter(args);
  return true;
}

void Fighter::Update() {
  if (mState != nullptr) mState->Update();
}

bool Fighter::FindTarget() {
  const Vector3 pos = GetFighterPos();
  const float range = GetAttackRange();
  auto inRange = [&](Fighter* target) {
    return Vector3::Distance(target->GetFighterPos(), pos) <= range;
  };
  // A living target is kept even when it is out of range or another enemy is nearer.
  if (HasTarget()) return inRange(mTarget.Get());
  // The target is dead but its record is not yet released, so its own army is searched first, then
  // the whole opposite side.
  if (Fighter* dead = mTarget.Get()) {
    if (Army* army = dead->GetArmy()) {
      if (Fighter* next = army->SearchTarget(pos)) {
        mTarget = next;
        return inRange(next);
      }
    }
  }
  Actor* opposite = GetOpposite();
  Fighter* nearest = opposite ? opposite->GetFighterByNearest(pos) : nullptr;
  mTarget = nearest;
  return nearest != nullptr && inRange(nearest);
}

// With 30 hit points and an Attack of 12, three hits leave 18, 6 and -6, and the third one kills.
// A further hit calls OnDead again, which changes nothing while Dead is current.
void Fighter::Hurt(const FighterProto& casterProto) {
  if (const Hero* hero = casterProto.AsHero()) {
    mHP -= hero->Attack;
  } else if (const Troops* troops = casterProto.AsTroops()) {
    mHP -= troops->Attack;
  } else {
    return;
  }
  if (IsDead()) OnDead();
}

void Fighter::OnDead() { ChangeState(FighterState::Dead); }

SkillOwner* Fighter::SkillTarget() { return HasTarget() ? mTarget.Get() : nullptr; }

void Fighter::TakeSkillDamage(float damage) {
  mHP -= damage;
  if (IsDead()) OnDead();
}

void Fighter::ReadyForFight() {
  mTarget = {};
  mHP = GetMaxHP();
}

void Fighter::StartFight() {
  if (!mAttack) {
    mAttack = std::make_unique<Skill>(SkillConfig::DefaultAttack());
    mAttack->SetOwner(this);
  }
  mFighterPos = mEntity ? mEntity->GetPosition(false) : Vector3{0, 0, 0};
  mFighterPosDirty = false;
  mTarget = {};
  mHP = GetMaxHP();
  _createFighterStates();
  ChangeState(FighterState::Walk);
  if (mEntity) mEntity->SetNavActive(true);
}

void Fighter::ExitFight() {
  mAttack.reset();
  mTarget = {};
  // Cleared directly, so the state's Exit does not run. With no current state, the next StartFight
  // enters Walk afresh.
  mState = nullptr;
  mFighterPos = {0, 0, 0};
  mFighterPosDirty = false;
  mHP = GetMaxHP();
  if (mBullet != nullptr) mBullet->Stop();
  SyncPosition(false);
  if (mEntity) {
    mEntity->SetActive(true);
    mEntity->PlayAnim(std::string("Idle"), 0);
    // Has to come before navigation is turned off, since StopMove ignores a disabled agent.
    mEntity->StopMove();
    mEntity->SetEuler(GetBaseEuler(), false);
    mEntity->SetNavActive(false);
  }
}

}  // namespace Ruvo::CombatLogic
