/*
 * Makes the battle classes callable from Lua. BindFight registers each class with its methods and
 * properties, and places a base class ahead of the classes that name it as base. Thin lambdas
 * stand where C++ and Lua differ: enumerators cross as integers, optional arguments get defaults,
 * and script functions become std::function callbacks. Calls land directly on the live C++
 * objects, so the rules of Fighter, Bullet, Army and Actor apply to scripts as they do to the
 * host.
 */
#include "battle/fight_lua.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "battle/actor.h"
#include "battle/army.h"
#include "battle/block.h"
#include "battle/bullet.h"
#include "battle/fighter.h"
#include "battle/fighter_states.h"
#include "battle/formation.h"
#include "battle/leader.h"
#include "battle/unit.h"
#include "script/bind/bind.h"
#include "script/bind/script_callback.h"
#include "script/engine_values_lua.h"  // vectors as {x=, y=, z=} tables

namespace Ruvo {
namespace bind = ruvo::bind;
using namespace Ruvo::CombatLogic;
using ruvo::engine::Vector3;

namespace {

using Args = std::optional<Fighter::StateArgs>;
// Returns a reference, so the empty list has to be static: a local one would be gone before the
// caller could use it. When arguments are given, the result points into `args` and is valid just
// as long as that is.
const Fighter::StateArgs& Or(const Args& args) {
  static const Fighter::StateArgs kNone;
  return args ? *args : kNone;
}

// The enumeration's table: constants only.
struct FighterStateTable {};

// Gives a concrete state class its script constructor. The new object is handed over as a
// unique_ptr and is not added to the fighter's mFighterStates. ChangeState searches that list, so
// constructing a state from a script does not make the fighter use it.
template <class S>
void BindStateMembers(bind::Class<S, Fighter::State>& c) {
  c.Constructor([](Fighter* fighter) { return std::make_unique<S>(fighter); });
}

}  // namespace

void BindFight(bind::LuaEnv& env) {
  // The enumerators become plain integers, the form in which IsCurrentState and ChangeState take a
  // state and State.EnumState returns one. Values therefore compare directly, as in
  // state.EnumState == FighterState.Walk.
  bind::Class<FighterStateTable>(env, "Ruvo.CombatLogic.FighterState")
      .Constant("Idle", static_cast<int>(FighterState::Idle))
      .Constant("Walk", static_cast<int>(FighterState::Walk))
      .Constant("AttackMove", static_cast<int>(FighterState::AttackMove))
      .Constant("Attack", static_cast<int>(FighterState::Attack))
      .Constant("Skill", static_cast<int>(FighterState::Skill))
      .Constant("Hurt", static_cast<int>(FighterState::Hurt))
      .Constant("Victory", static_cast<int>(FighterState::Victory))
      .Constant("Dead", static_cast<int>(FighterState::Dead))
      .Constant("Count", static_cast<int>(FighterState::Count));

  // Virtual methods bound by member pointer still dispatch on the real object, so a Leader or a
  // Unit answers with its own override. mTarget and mArmy go through accessors that check liveness
  // and read as null once the object is gone. mAttack lends a raw pointer to a Skill the fighter
  // owns; ExitFight and Clear destroy that skill, so a script must fetch it again for each fight.
  bind::Class<Fighter>(env, "Ruvo.CombatLogic.Fighter")
      .Method("GetMaxHP", &Fighter::GetMaxHP)
      .Method("GetAttackRange", &Fighter::GetAttackRange)
      .Method("GetAttackSpeed", &Fighter::GetAttackSpeed)
      .Method("GetAttackTime", &Fighter::GetAttackTime)
      .Method("GetAttack", &Fighter::GetAttack)
      .Method("GetMoveSpeed", &Fighter::GetMoveSpeed)
      .Method("IsRangeAttack", &Fighter::IsRangeAttack)
      .Method("StartFight", &Fighter::StartFight)
      .Method("ExitFight", &Fighter::ExitFight)
      .Method("GetFighterPos", &Fighter::GetFighterPos)
      .Method("IsDead", &Fighter::IsDead)
      .Method("FindTarget", &Fighter::FindTarget)
      .Method("Hurt", bind::Overloads([](Fighter& self, Hero* hero) { self.Hurt(hero); },
                                      [](Fighter& self, Troops* troops) { self.Hurt(troops); },
                                      [](Fighter& self, const bind::LuaValue&) {
                                        // Takes a caster that matched neither overload above. The
                                        // empty proto is neither a hero nor troops, so
                                        // Fighter::Hurt returns without touching the hit points or
                                        // checking for death.
                                        self.Hurt(FighterProto());
                                      }))
      .Method("OnDead", &Fighter::OnDead)
      .Method("GetTarget", &Fighter::GetTarget)
      .Method("HasTarget", &Fighter::HasTarget)
      .Method("Update", &Fighter::Update)
      .Method("IsCurrentState",
              [](const Fighter& self, int state) {
                // The integer is cast back unchecked. A number that no state object serves gives
                // false.
                return self.IsCurrentState(static_cast<FighterState>(state));
              })
      .Method("ChangeState",
              [](Fighter& self, int state, const Args& args) {
                // Or turns omitted arguments into an empty list, which ChangeState passes on to
                // the new state's Enter. A number that no state object serves logs a warning and
                // returns false.
                return self.ChangeState(static_cast<FighterState>(state), Or(args));
              })
      .Method("Init", bind::Overloads(
                          [](Fighter& self, Hero* proto, Army* army, int index) {
                            // The type of the roster entry picks the overload, and both end in the
                            // same virtual Init by way of a FighterProto. A nil army raises an
                            // error there.
                            self.Init(proto, army, index);
                          },
                          [](Fighter& self, Troops* proto, Army* army, int index) {
                            self.Init(proto, army, index);
                          }))
      .Method("OnCreate", &Fighter::OnCreate)
      .Method("Clear", &Fighter::Clear)
      .Method("LoadFinished", &Fighter::LoadFinished)
      .Method("GetBasePosition", &Fighter::GetBasePosition)
      .Method("GetBaseEuler", &Fighter::GetBaseEuler)
      .Method("GetFighterLocalPos", &Fighter::GetFighterLocalPos)
      .Method("SyncPosition", &Fighter::SyncPosition)
      .Method("GetOpposite", &Fighter::GetOpposite)
      .Property("IsPlayer", &Fighter::IsPlayer)
      .Property("Index", [](const Fighter& self) { return self.Index; })
      // What the scripts that time the strikes need to read.
      .Property("mHP", [](const Fighter& self) { return self.mHP; })
      .Property("mState", [](const Fighter& self) { return self.CurrentState(); })
      .Property("mTarget", [](const Fighter& self) { return self.GetTarget(); })
      .Property("mBullet", [](const Fighter& self) { return self.mBullet; })
      .Property("mArmy", [](const Fighter& self) { return self.GetArmy(); })
      .Property("mEntity", [](const Fighter& self) { return self.Model(); })
      .Property("mAttack", [](const Fighter& self) { return self.mAttack.get(); });

  // Enter, Exit and Update can be called directly, but that skips the bookkeeping of
  // Fighter.ChangeState, which leaves the old state and sets mState before it calls Enter. Scripts
  // that want to switch a fighter should use ChangeState.
  bind::Class<Fighter::State>(env, "Ruvo.CombatLogic.Fighter.State")
      .Property("EnumState",
                [](const Fighter::State& self) { return static_cast<int>(self.EnumState()); })
      .Property("mFighter", [](const Fighter::State& self) { return &self.Owner(); })
      .Method("Enter", [](Fighter::State& self, const Args& args) { self.Enter(Or(args)); })
      .Method("Exit", &Fighter::State::Exit)
      .Method("Update", &Fighter::State::Update)
      .Method("BaseBegin", [](Fighter::State& self, const bind::LuaValue& cfg,
                              const std::optional<std::string>& anim) {
        // BaseBegin expects a string, so an omitted animation name is passed as an empty one.
        self.BaseBegin(cfg, anim.value_or(""));
      });
  // Naming Fighter::State as the base lets the subclass offer the members registered above. Each
  // class object gets a variable because BindStateMembers takes it by non-const reference, which
  // cannot bind to a temporary.
  bind::Class<Fighter::IdleState, Fighter::State> idle(env, "Ruvo.CombatLogic.Fighter.IdleState");
  BindStateMembers(idle);
  bind::Class<Fighter::WalkState, Fighter::State> walk(env, "Ruvo.CombatLogic.Fighter.WalkState");
  BindStateMembers(walk);
  walk.Field("mTime", &Fighter::WalkState::mTime);
  bind::Class<Fighter::AttackMoveState, Fighter::State> attackMove(
      env, "Ruvo.CombatLogic.Fighter.AttackMoveState");
  BindStateMembers(attackMove);
  attackMove.Field("mTime", &Fighter::AttackMoveState::mTime);
  bind::Class<Fighter::AttackState, Fighter::State> attack(
      env, "Ruvo.CombatLogic.Fighter.AttackState");
  BindStateMembers(attack);
  attack.Field("mCD", &Fighter::AttackState::mCD).Method("OnHurt", &Fighter::AttackState::OnHurt);
  bind::Class<Fighter::SkillState, Fighter::State> skill(env,
                                                         "Ruvo.CombatLogic.Fighter.SkillState");
  BindStateMembers(skill);
  bind::Class<Fighter::VictoryState, Fighter::State> victory(
      env, "Ruvo.CombatLogic.Fighter.VictoryState");
  BindStateMembers(victory);
  bind::Class<Fighter::DeadState, Fighter::State> dead(env, "Ruvo.CombatLogic.Fighter.DeadState");
  BindStateMembers(dead);

  // Leader and Unit add just mData to what they take over from Fighter. Neither gets a script
  // constructor here, since fighters are pooled records that are acquired and released rather than
  // created and deleted.
  bind::Class<Leader, Fighter>(env, "Ruvo.CombatLogic.Leader")
      .Property("mData", &Leader::Data);
  bind::Class<Unit, Fighter>(env, "Ruvo.CombatLogic.Unit").Property("mData", &Unit::Data);

  // mCaster and mTarget have a getter and a setter, so a script can redirect a projectile.
  // mDuration and mTime have a getter alone and can be read but not assigned.
  bind::Class<Bullet>(env, "Ruvo.CombatLogic.Bullet")
      .Method("Init", &Bullet::Init)
      .Method("OnCreate", &Bullet::OnCreate)
      .Method("IsActive", &Bullet::IsActive)
      .Method("SetActive", &Bullet::SetActive)
      .Method("Start",
              [](Bullet& self, Fighter* target, const bind::LuaFunction& onHit) {
                // Stays empty when the script passes no function, so that Start can tell that
                // there is nothing to call. Wrapping regardless would give it a callable with no
                // script function behind it.
                std::function<void()> hit;
                if (onHit) hit = bind::ScriptCallback<void()>(onHit);
                self.Start(target, std::move(hit));
              })
      .Method("Update", &Bullet::Update)
      .Method("Stop", &Bullet::Stop)
      .Method("Clear", &Bullet::Clear)
      .Property(
          "mCaster", [](const Bullet& self) { return self.mCaster.Get(); },
          [](Bullet& self, Fighter* f) { self.mCaster = f; })
      .Property(
          "mTarget", [](const Bullet& self) { return self.mTarget.Get(); },
          [](Bullet& self, Fighter* f) { self.mTarget = f; })
      .Property("mDuration", [](const Bullet& self) { return self.mDuration; })
      .Property("mTime", [](const Bullet& self) { return self.mTime; });

  // Block is the one property here with a setter. The getters written as lambdas declare no return
  // type and so return by value: a script that reads mFighters gets a copy of that member as it
  // stood then, and changing the copy does not alter the army's own.
  bind::Class<Army>(env, "Ruvo.CombatLogic.Army")
      .Constructor([](Actor* owner, Troops* troops, Hero* hero, Block* block) {
        // The army is created for the script and handed over as a unique_ptr, so its ownership
        // passes to the binding layer. Owner, troops, hero and block go in as plain pointers in
        // this order.
        return std::make_unique<Army>(owner, troops, hero, block);
      })
      .Method("Destroy", &Army::Destroy)
      .Method("StartFight", &Army::StartFight)
      .Method("ExitFight", &Army::ExitFight)
      .Method("Update", &Army::Update)
      .Method("IsAllDead", &Army::IsAllDead)
      .Method("GetFighterCount", &Army::GetFighterCount)
      .Method("GetFighter", &Army::GetFighter)
      .Method("SearchTarget", &Army::SearchTarget)
      .Method("GoVictory", &Army::GoVictory)
      .Method("GetOpposite", &Army::GetOpposite)
      .Method("LoadFinished", &Army::LoadFinished)
      .Method("GetBasePosition", &Army::GetBasePosition)
      .Method("GetPosition", &Army::GetPosition)
      .Method("DragPosition", &Army::DragPosition)
      .Method("ResetBasePosition", &Army::ResetBasePosition)
      .Method("GetTroopsUnitCount", &Army::GetTroopsUnitCount)
      .Method("GetCurrentLeader", &Army::GetCurrentLeader)
      .Method("CanLevelUp", &Army::CanLevelUp)
      .Method("LevelUp", &Army::LevelUp)
      .Property("Block", &Army::GetBlock, &Army::SetBlock)
      .Property("IsPlayer", &Army::IsPlayer)
      .Property("mOwner", &Army::Owner)
      .Property("mTroops", [](const Army& self) { return self.mTroops; })
      .Property("mHero", [](const Army& self) { return self.mHero; })
      .Property("mPos", [](const Army& self) { return self.mPos; })
      .Property("mFighters", [](const Army& self) { return self.mFighters; })
      .Property("mUnits", [](const Army& self) { return self.mUnits; })
      .Property("mLeaders", [](const Army& self) { return self.mLeaders; });

  // Gets no script constructor here, so scripts work with actors they are given. As with Army,
  // mTroops and mHeros are returned by value, and replacing an element in what was read leaves the
  // actor's own member as it was.
  bind::Class<Actor>(env, "Ruvo.CombatLogic.Actor")
      .Method("Init", [](Actor& self, const bind::LuaTable& data) { self.Init(data); })
      .Method("Destroy", &Actor::Destroy)
      .Method("GetTroops", &Actor::GetTroops)
      .Method("GetHero", &Actor::GetHero)
      .Method("GetBaseFormation",
              [](const Actor& self, std::optional<int> index) {
                // An omitted index means formation 0, so GetBaseFormation() and
                // GetBaseFormation(0) give the same result.
                return self.GetBaseFormation(index.value_or(0));
              })
      .Method("StartFight", &Actor::StartFight)
      .Method("ExitFight", &Actor::ExitFight)
      .Method("Update", &Actor::Update)
      .Method("BeDefeated", &Actor::BeDefeated)
      .Method("GetBattleArmyArray", [](const Actor& self) { return self.GetBattleArmyArray(); })
      .Method("GoVictory", &Actor::GoVictory)
      .Method("IsPlayer", &Actor::IsPlayer)
      .Method("LoadFinished", &Actor::LoadFinished)
      .Method("GetArmyBasePosition", &Actor::GetArmyBasePosition)
      .Method("GetArmyInDict", &Actor::GetArmyInDict)
      .Method("DestroyArmy", &Actor::DestroyArmy)
      .Method("GetBlock", &Actor::GetBlock)
      .Method("ChangeRank", &Actor::ChangeRank)
      .Method("GetFighterByNearest", &Actor::GetFighterByNearest)
      .Property("Opposite", &Actor::Opposite)
      .Property("mTroops", [](const Actor& self) { return self.mTroops; })
      .Property("mHeros", [](const Actor& self) { return self.mHeros; });
}

}  // namespace Ruvo
