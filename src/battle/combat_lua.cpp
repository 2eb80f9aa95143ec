/*
 * Registers the battle classes with the script environment. Scripts create a Combat and drive it
 * through its methods, and may also build an extra Actor on it, which the battle then tracks so
 * that its own teardown can end that side first.
 */
#include "battle/combat_lua.h"

#include <memory>

#include "battle/actor.h"
#include "battle/combat.h"
#include "common/errors.h"
#include "script/bind/bind.h"

namespace Ruvo {
namespace bind = ruvo::bind;
using CombatLogic::Actor;
using CombatLogic::Combat;
using CombatLogic::CombatState;

namespace {

// The enumeration's table: constants only.
struct CombatStateTable {};

}  // namespace

void BindCombat(bind::LuaEnv& env) {
  // The states are offered as plain integers and Combat's State property casts the same way, so
  // scripts can compare them directly: a running fight reads 4, equal to Started.
  bind::Class<CombatStateTable>(env, "Ruvo.CombatLogic.CombatState")
      .Constant("Idle", static_cast<int>(CombatState::Idle))
      .Constant("Loading", static_cast<int>(CombatState::Loading))
      .Constant("Loaded", static_cast<int>(CombatState::Loaded))
      .Constant("Editing", static_cast<int>(CombatState::Editing))
      .Constant("Started", static_cast<int>(CombatState::Started))
      .Constant("Finished", static_cast<int>(CombatState::Finished));

  bind::Class<Combat>(env, "Ruvo.CombatLogic.Combat")
      .Constructor<>()
      .Method("Init", &Combat::Init)
      .Method("LoadFinished", &Combat::LoadFinished)
      .Method("EnterCombat", &Combat::EnterCombat)
      .Method("InputUpdate", &Combat::InputUpdate)
      .Method("CombatStart", &Combat::CombatStart)
      .Method("Update", &Combat::Update)
      .Method("ExitCombat", &Combat::ExitCombat)
      .Method("Destroy", &Combat::Destroy)
      .Method("GetOpposite", [](const Combat& self, const Actor* actor) {
        return self.GetOpposite(actor);
      })
      .Method("IsPlayer", [](const Combat& self, const Actor* actor) {
        return self.IsPlayer(actor);
      })
      .Method("GetPassLevelControl", &Combat::GetPassLevelControl)
      // What the scripts that time the strikes need to reach: the state and both sides.
      .Property("State", [](const Combat& self) { return static_cast<int>(self.State()); })
      .Property("mPlayer", &Combat::Player)
      .Property("mEnemy", &Combat::Enemy);

  // The Combat property casts down from the side's battle and gives null when that is not a
  // Combat.
  bind::Class<Actor>(env, "Ruvo.CombatLogic.Actor")
      .Constructor([](Combat* combat) {
        // Checked before construction, so a script passing nil gets an error and no side is made.
        if (combat == nullptr) {
          throw ruvo::NullReferenceError("Actor: the battle is nil.");
        }
        auto actor = std::make_unique<Actor>(combat);
        // The battle notes only the pointer and its life, while ownership goes back to the caller
        // through the returned unique_ptr.
        combat->Adopt(actor.get());
        return actor;
      })
      .Property("Combat",
                [](const Actor& self) { return dynamic_cast<Combat*>(self.Combat()); });
}

}  // namespace Ruvo
