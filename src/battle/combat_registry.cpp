/*
 * Keeps the latest battle in one static slot beside its life, which is checked on reading so that
 * a destroyed battle's pointer is not handed out.
 */
#include "battle/combat_registry.h"

#include "battle/combat.h"
#include "common/trackable.h"

namespace Ruvo::CombatLogic {
namespace {

struct Registered {
  Combat* combat = nullptr;
  ruvo::LifeRef life;
};

Registered& Slot() {
  static Registered slot;
  return slot;
}

}  // namespace

void RegisterCombat(Combat* combat) {
  Slot().combat = combat;
  Slot().life = combat ? combat->Life() : ruvo::LifeRef();
}

Combat* CurrentCombat() {
  const Registered& slot = Slot();
  return slot.life.Alive() ? slot.combat : nullptr;
}

}  // namespace Ruvo::CombatLogic
