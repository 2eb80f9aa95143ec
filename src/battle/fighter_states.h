#pragma once
// The state objects of a fighter's state machine. Each serves one FighterState and acts on the
// fighter it was made for; a fighter makes six of them once (no AttackMove, no Hurt) and keeps
// them. A state made by a script for a fighter that is later released refuses to act with an
// InvalidOperationError.
//
// Walk runs toward the target and re-paths every tick once its timer has run out; it changes
// to Attack when the target is strictly nearer than the attack range. Its walk check hands a
// fighter without a living target to Attack (which searches one) or, when the opposite side is
// defeated, to Victory. Attack searches on entry and goes back to Walk when the target found
// is out of range; while it has no living target it searches again on every tick. Idle,
// Victory and Dead play their animations; Dead hides the model.
#include "battle/fighter.h"
#include "battle/fighter_state.h"
#include "common/trackable.h"

namespace Ruvo::CombatLogic {

class Fighter::State : public ruvo::Trackable {
 public:
  /// A state acting on `fighter`; a null fighter is a NullReferenceError.
  explicit State(Fighter* fighter);
  ~State() override = default;
  State(const State&) = delete;
  State& operator=(const State&) = delete;

  /// The FighterState this object serves.
  virtual FighterState EnumState() const = 0;
  /// Entered by a state change.
  virtual void Enter(const StateArgs& args);
  /// Left by a state change.
  virtual void Exit() {}
  /// One tick while current.
  virtual void Update() {}
  /// Does nothing; kept for scripts that call it.
  void BaseBegin(const ruvo::bind::LuaValue& cfg, const std::string& anim);

  /// The fighter; InvalidOperationError once it is released or destroyed.
  Fighter& Owner() const;

 protected:
  // The model calls of the states: ignored while the fighter has no model.
  void MoveSpeed(float speed) const;
  void PlayAnim(const char* name) const;
  void MoveDestPos(ruvo::engine::Vector3 pos) const;
  void StopMove() const;

 private:
  friend class Fighter;  // re-arms the reference when it renews its liveness
  Fighter* mFighter;
  ruvo::LifeRef fighterLife_;
};

class Fighter::IdleState : public Fighter::State {
 public:
  using State::State;
  FighterState EnumState() const override { return FighterState::Idle; }
  /// Stands: speed 0, "Idle".
  void Enter(const StateArgs& args) override;
};

class Fighter::WalkState : public Fighter::State {
 public:
  using State::State;
  FighterState EnumState() const override { return FighterState::Walk; }
  /// Runs toward the target when the walk check keeps it walking.
  void Enter(const StateArgs& args) override;
  /// Re-paths once the timer has run out and attacks a target strictly within range.
  void Update() override;

  /// Countdown to the next re-path.
  float mTime = 0;

 private:
  // True while the fighter has a living target; otherwise hands it to Victory or Attack.
  bool _CheckTarget();
};

class Fighter::AttackMoveState : public Fighter::State {
 public:
  using State::State;
  FighterState EnumState() const override { return FighterState::AttackMove; }
  void Enter(const StateArgs& args) override;
  /// Re-paths to the target once a second and attacks it strictly within range.
  void Update() override;
  /// Stops the model.
  void Exit() override;

  float mTime = 0;
};

class Fighter::AttackState : public Fighter::State {
 public:
  using State::State;
  FighterState EnumState() const override { return FighterState::Attack; }
  /// Searches a target: in range it stays (cool-down -1), out of range it walks.
  void Enter(const StateArgs& args) override;
  /// Without a living target: Victory when the opposite side is defeated, else a new search.
  void Update() override;
  /// One strike: the living target is hit with the fighter's roster entry.
  virtual void OnHurt();

  /// Attack cool-down, for the scripts that time the strikes.
  float mCD = -1;

 private:
  // Aims at the nearest enemy; walks when it is out of range, waits when there is none.
  void Search();
};

class Fighter::SkillState : public Fighter::State {
 public:
  using State::State;
  FighterState EnumState() const override { return FighterState::Skill; }
};

class Fighter::VictoryState : public Fighter::State {
 public:
  using State::State;
  FighterState EnumState() const override { return FighterState::Victory; }
  /// Stands: speed 0, "Victory".
  void Enter(const StateArgs& args) override;
};

class Fighter::DeadState : public Fighter::State {
 public:
  using State::State;
  FighterState EnumState() const override { return FighterState::Dead; }
  /// Hides the model: inactive, speed 0, the empty animation.
  void Enter(const StateArgs& args) override;
};

}  // namespace Ruvo::CombatLogic
