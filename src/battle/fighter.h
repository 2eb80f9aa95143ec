#pragma once
// The abstract base of every combatant: a leader or a unit (leader.h, unit.h) of one army. A
// fighter takes its statistics from its roster entry, shows one battle model and, when it
// shoots, owns one projectile. In a fight its army ticks it once a frame and its state machine
// walks the model toward the nearest enemy and changes to attacking once that enemy is in
// range:
//
//   auto* unit = ReferencePool::Acquire<Unit>();
//   unit->Init(&troops, &army, 0);     // creates the model at the unit's place
//   unit->StartFight();                // Walk: searches a target, runs or attacks
//   unit->Update();                    // once a frame, from the army's tick
//   unit->Hurt(&hero);                 // a strike of the hero; Dead at 0 hit points
//   unit->ExitFight();                 // back on its cell, full hit points, no state
//   ReferencePool::Release(unit);      // Clear destroys the model and the projectile
//
// The host never strikes: hits are dealt by the scripts through AttackState::OnHurt and the
// projectile's Start and Update. A fighter with no enemy to aim at while the opposite side is
// not yet defeated (its last fighters died this frame, their army is dropped in its side's next
// tick) waits in Attack without a target and searches again on its next tick.
//
// Pooled: Clear restores the defaults and ends the fighter's liveness, so what scripts and
// other fighters still hold of it reads as gone. The state objects are made once and kept for
// the fighter's life. Main thread only.
#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "battle/entity_3d.h"
#include "battle/fighter_proto.h"
#include "battle/fighter_state.h"
#include "battle/skill.h"
#include "battle/skill_owner.h"
#include "common/trackable.h"
#include "engine/math/vector3.h"
#include "framework/pool/reference_pool.h"
#include "script/bind/lua_value.h"

namespace Ruvo::CombatLogic {

class Actor;
class Army;
class Bullet;
class Fighter;

/// A reference to a fighter that reads null once the fighter is released or destroyed.
class FighterRef {
 public:
  FighterRef() = default;
  FighterRef(Fighter* fighter);
  /// The fighter, or null when none was set or it is gone.
  Fighter* Get() const { return life_.Alive() ? fighter_ : nullptr; }
  /// True when a fighter was set, gone or not.
  bool WasSet() const { return fighter_ != nullptr; }

 private:
  Fighter* fighter_ = nullptr;
  ruvo::LifeRef life_;
};

class Fighter : public ruvo::framework::IReference, public ruvo::Trackable, public SkillOwner {
 public:
  /// Arguments of a state change; the host passes none.
  using StateArgs = std::vector<ruvo::bind::LuaValue>;

  class State;
  class IdleState;
  class WalkState;
  class AttackMoveState;
  class AttackState;
  class SkillState;
  class VictoryState;
  class DeadState;

  /// The base rotation (Euler angles) of every fighter of the enemy side.
  static constexpr ruvo::engine::Vector3 AntiDir{0, 180, 0};

  ~Fighter() override;
  Fighter(const Fighter&) = delete;
  Fighter& operator=(const Fighter&) = delete;

  /// Restores the defaults: releases the projectile, forgets entry and army, destroys the model.
  void Clear() override;

  /// Full hit points (base: 0).
  virtual float GetMaxHP() const { return 0; }
  /// Distance within which a target can be attacked (base: 0).
  virtual float GetAttackRange() const { return 0; }
  /// Strikes a second (base: 0).
  virtual float GetAttackSpeed() const { return 0; }
  /// Projectile flight time in seconds (base: 0).
  virtual float GetAttackTime() const { return 0; }
  /// Hit points one strike takes (base: 0).
  virtual float GetAttack() const { return 0; }
  /// Walking speed (base: 0).
  virtual float GetMoveSpeed() const { return 0; }
  /// True for a fighter that shoots projectiles (base: false).
  virtual bool IsRangeAttack() const { return false; }

  /// Full hit points and no target, before the fight's states start (both sides are then
  /// searchable when the first fighter looks for an enemy).
  void ReadyForFight();
  /// Enters the fight: default attack skill, full hit points, no target, Walk, navigation on.
  virtual void StartFight();
  /// Creates the six state objects the first time; nothing afterwards.
  virtual void _createFighterStates();
  /// Leaves the fight and stands on the army's place again, ready for another StartFight.
  virtual void ExitFight();
  /// The model's current local position ((0,0,0) while it is not shown).
  virtual ruvo::engine::Vector3 GetFighterPos();
  /// True at 0 hit points or below.
  virtual bool IsDead() const { return mHP <= 0; }
  /// Updates the target and says whether it is within attack range.
  virtual bool FindTarget();
  /// One hit by `casterProto`: its Attack is taken off the hit points; any other caster deals
  /// nothing. Dead at 0 or below.
  virtual void Hurt(const FighterProto& casterProto);
  /// Changes to Dead.
  virtual void OnDead();
  /// Ticks the current state.
  virtual void Update();
  /// True when the current state is the one serving `state`.
  virtual bool IsCurrentState(FighterState state) const;
  /// Leaves the current state and enters `state`; false when it is current already or the
  /// fighter has no state object for it.
  virtual bool ChangeState(FighterState state, const StateArgs& args = {});
  /// Joins `army` at slot `index` with roster entry `proto`; a ranged fighter gets its
  /// projectile. Leaders and units also create their model.
  virtual void Init(const FighterProto& proto, Army* army, int index);
  /// The model has been shown: its navigation is turned off until the fight.
  virtual void OnCreate();
  /// True when the model exists and is shown.
  virtual bool LoadFinished() const;
  /// The army's position plus the fighter's offset, recomputing the offset when `reCalc`.
  virtual ruvo::engine::Vector3 GetBasePosition(bool reCalc);
  /// (0,0,0) on the player's side, AntiDir on the enemy's.
  virtual ruvo::engine::Vector3 GetBaseEuler() const;
  /// The fighter's offset from its army's position (base: (0,0,0)).
  virtual ruvo::engine::Vector3 GetFighterLocalPos() const { return {0, 0, 0}; }
  /// Places a shown model at GetBasePosition(reCalc); nothing before the show.
  virtual void SyncPosition(bool reCalc);

  /// The current target, or null.
  Fighter* GetTarget() const { return mTarget.Get(); }
  /// True when the target is set and alive.
  bool HasTarget() const;
  /// The side opposite the army's; InvalidOperationError when the fighter has no army.
  Actor* GetOpposite() const;
  /// True on the player's side; InvalidOperationError when the fighter has no army.
  bool IsPlayer() const;
  /// The owning army, or null when there is none or it is gone.
  Army* GetArmy() const;
  /// The current state object, or null.
  State* CurrentState() const { return mState; }
  /// The state object serving `state`, or null when the fighter has none.
  State* GetState(FighterState state) const;
  /// The model, or null.
  Entity3D* Model() const { return mEntity.get(); }

  // SkillOwner: a skill's hits go to the living target.
  SkillOwner* SkillTarget() override;
  void TakeSkillDamage(float damage) override;

  std::unique_ptr<Skill> mAttack;
  std::vector<std::unique_ptr<State>> mFighterStates;
  State* mState = nullptr;
  ruvo::engine::Vector3 mFighterPos{0, 0, 0};
  bool mFighterPosDirty = false;
  FighterRef mTarget;
  float mHP = 0;
  int Index = 0;
  FighterProto Proto;
  std::unique_ptr<Entity3D> mEntity;
  ruvo::engine::Vector3 mLocalPos{0, 0, 0};
  Bullet* mBullet = nullptr;

 protected:
  Fighter();
  /// The army; InvalidOperationError naming `operation` when there is none or it is gone.
  Army& RequireArmy(const char* operation) const;
  /// Checks the common arguments of Init before anything is stored.
  static void CheckInit(const char* kind, Army* army);
  /// Fills a pooled model record and returns it (the caller creates the model from it).
  CEntity::Config* ModelRecord(const std::string& asset);
  /// Destroys the model and releases the projectile, if any.
  void DropModelAndBullet() noexcept;

 private:
  // The navigation and animation calls of the states, ignored without a model.
  friend class State;

  Army* mArmy = nullptr;
  ruvo::LifeRef armyLife_;
};

/// Seconds of game time the current frame advances the battle by (0 without an engine).
float BattleDeltaTime();

}  // namespace Ruvo::CombatLogic
