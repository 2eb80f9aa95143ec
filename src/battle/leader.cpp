/*
 * Answers a fighter's statistics straight from its Hero entry on each call, so a change to the
 * entry shows at the next read; without an entry the numbers are 0 and the leader is not ranged.
 * Init refuses unusable input first, then joins the army through the base and builds the model.
 */
#include "battle/leader.h"

#include <memory>

#include "battle/arm_type.h"
#include "battle/army.h"
#include "common/errors.h"

namespace Ruvo::CombatLogic {

float Leader::GetMaxHP() const { return Data() ? Data()->HP : 0; }
float Leader::GetAttackRange() const { return Data() ? Data()->AttackRange : 0; }
float Leader::GetAttackSpeed() const { return Data() ? Data()->AttackSpeed : 0; }
float Leader::GetAttackTime() const { return Data() ? Data()->AttackTime : 0; }
float Leader::GetAttack() const { return Data() ? Data()->Attack : 0; }
float Leader::GetMoveSpeed() const { return Data() ? Data()->Speed : 0; }
bool Leader::IsRangeAttack() const { return Data() && IsRangedArmType(Data()->ArmType); }

void Leader::Init(const FighterProto& proto, Army* army, int index) {
  const Hero* hero = proto.AsHero();
  if (hero == nullptr)
    throw ruvo::InvalidCastError(proto.IsNull() ? "Leader.Init: the hero entry is nil."
                                                : "Leader.Init: a leader's entry must be a Hero, "
                                                  "not a Troops entry.");
  CheckInit("Leader", army);
  // Tested ahead of Fighter::Init, so a hero without an asset is refused before the base Init
  // runs; the dereference of Asset below relies on it.
  if (!hero->Asset)
    throw ruvo::ArgumentError("Leader.Init: hero " + std::to_string(hero->Id) +
                              " has no Asset to show.");
  Fighter::Init(proto, army, index);
  mEntity = std::make_unique<Entity3D>(ModelRecord(*hero->Asset));
}

}  // namespace Ruvo::CombatLogic
