#include "battle/fighter_states.h"

#include <string>

#include "battle/actor.h"
#include "common/errors.h"

namespace Ruvo::CombatLogic {

using ruvo::engine::Vector3;

namespace {

float DistanceToTarget(Fighter& self, Fighter& target) {
  return Vector3::Distance(target.GetFighterPos(), self.GetFighterPos());
}

}  // namespace

// ---- State

Fighter::State::State(Fighter* fighter) : mFighter(fighter) {
  if (fighter == nullptr) throw ruvo::NullReferenceError("a fighter state needs its fighter.");
  fighterLife_ = fighter->Life();
}

Fighter& Fighter::State::Owner() const {
  if (!fighterLife_.Alive())
    throw ruvo::InvalidOperationError(std::string("the ") + FighterStateName(EnumState()) +
                                      " state's fighter is gone.");
  return *mFighter;
}

void Fighter::State::Enter(const StateArgs& /*args*/) {}

void Fighter::State::BaseBegin(const ruvo::bind::LuaValue& /*cfg*/, const std::string& /*anim*/) {}

void Fighter::State::MoveSpeed(float speed) const {
  if (Entity3D* model = Owner().Model()) model->MoveSpeed(speed);
}

void Fighter::State::PlayAnim(const char* name) const {
  if (Entity3D* model = Owner().Model()) model->PlayAnim(std::string(name), 0);
}

void Fighter::State::MoveDestPos(Vector3 pos) const {
  if (Entity3D* model = Owner().Model()) model->MoveDestPos(pos);
}

void Fighter::State::StopMove() const {
  if (Entity3D* model = Owner().Model()) model->StopMove();
}

// ---- Idle, Victory, Dead

void Fighter::IdleState::Enter(const StateArgs& /*args*/) {
  MoveSpeed(0);
  PlayAnim("Idle");
}

void Fighter::VictoryState::Enter(const StateArgs& /*args*/) {
  MoveSpeed(0);
  PlayAnim("Victory");
}

void Fighter::DeadState::Enter(const StateArgs& /*args*/) {
  if (Entity3D* model = Owner().Model()) model->SetActive(false);
  MoveSpeed(0);
  PlayAnim("");
}

// ---- Walk

bool Fighter::WalkState::_CheckTarget() {
  Fighter& self = Owner();
  if (self.HasTarget()) return true;
  Actor* opposite = self.GetOpposite();
  if (opposite == nullptr || opposite->BeDefeated()) {
    self.ChangeState(FighterState::Victory);
  } else {
    self.ChangeState(FighterState::Attack);
  }
  return false;
}

void Fighter::WalkState::Enter(const StateArgs& /*args*/) {
  if (!_CheckTarget()) return;
  MoveSpeed(Owner().GetMoveSpeed());
  PlayAnim("Run");
  mTime = 0;
}

void Fighter::WalkState::Update() {
  if (!_CheckTarget()) return;
  Fighter& self = Owner();
  Fighter& target = *self.GetTarget();
  mTime -= BattleDeltaTime();
  // The timer is not reset: once it has run out the path follows the target every tick.
  if (mTime < 0) MoveDestPos(target.GetFighterPos());
  if (DistanceToTarget(self, target) < self.GetAttackRange())
    self.ChangeState(FighterState::Attack);
}

// ---- AttackMove

void Fighter::AttackMoveState::Enter(const StateArgs& /*args*/) {
  MoveSpeed(Owner().GetMoveSpeed());
  mTime = 0;
}

void Fighter::AttackMoveState::Update() {
  Fighter& self = Owner();
  if (!self.HasTarget()) return;
  Fighter& target = *self.GetTarget();
  mTime -= BattleDeltaTime();
  if (mTime <= 0) {
    mTime = 1;
    MoveDestPos(target.GetFighterPos());
  }
  if (DistanceToTarget(self, target) < self.GetAttackRange())
    self.ChangeState(FighterState::Attack);
}

void Fighter::AttackMoveState::Exit() { StopMove(); }

// ---- Attack

void Fighter::AttackState::Search() {
  Fighter& self = Owner();
  if (self.FindTarget()) {
    if (self.IsCurrentState(FighterState::Attack)) mCD = -1;
  } else if (self.GetTarget() != nullptr) {
    self.ChangeState(FighterState::Walk);
  }
  // No enemy to aim at although the opposite side is not yet defeated (its last fighters died
  // this frame): the fighter waits here and searches again on its next tick. Handing it to Walk
  // would hand it straight back, without end.
}

void Fighter::AttackState::Enter(const StateArgs& /*args*/) { Search(); }

void Fighter::AttackState::Update() {
  Fighter& self = Owner();
  if (self.HasTarget()) return;  // strikes are the scripts'
  Actor* opposite = self.GetOpposite();
  if (opposite == nullptr || opposite->BeDefeated()) {
    self.ChangeState(FighterState::Victory);
    return;
  }
  Search();
}

void Fighter::AttackState::OnHurt() {
  Fighter& self = Owner();
  if (self.HasTarget()) self.GetTarget()->Hurt(self.Proto);
}

}  // namespace Ruvo::CombatLogic
