/*
 * Gives a fighter its statistics, model and place in the block from a troop entry. Init accepts
 * the entry, lets Fighter::Init do the joining and then builds the model; the getters go back to
 * the entry through Data(). GetFighterLocalPos feeds the entry's unit count and the unit's own
 * Index to LayoutOffset, which is pure arithmetic.
 */
#include "battle/unit.h"

#include <memory>
#include <string>

#include "battle/arm_type.h"
#include "battle/army.h"
#include "battle/entity_3d_instance.h"
#include "common/errors.h"

namespace Ruvo::CombatLogic {

using ruvo::engine::Vector3;

// With no troop entry the statistics read 0 and IsRangeAttack reads false, so callers need no null
// check.
float Unit::GetMaxHP() const { return Data() ? Data()->HP : 0; }
float Unit::GetAttackRange() const { return Data() ? Data()->AttackRange : 0; }
float Unit::GetAttackSpeed() const { return Data() ? Data()->AttackSpeed : 0; }
float Unit::GetAttackTime() const { return Data() ? Data()->AttackTime : 0; }
float Unit::GetAttack() const { return Data() ? Data()->Attack : 0; }
float Unit::GetMoveSpeed() const { return Data() ? Data()->Speed : 0; }
bool Unit::IsRangeAttack() const { return Data() && IsRangedArmType(Data()->ArmType); }

void Unit::Init(const FighterProto& proto, Army* army, int index) {
  const Troops* troops = proto.AsTroops();
  if (troops == nullptr)
    throw ruvo::InvalidCastError(proto.IsNull() ? "Unit.Init: the troop entry is nil."
                                                : "Unit.Init: a unit's entry must be a Troops "
                                                  "entry, not a Hero.");
  CheckInit("Unit", army);
  // Tested before Fighter::Init, so an entry without a model is refused before the unit joins the
  // army.
  if (!troops->Asset)
    throw ruvo::ArgumentError("Unit.Init: troop " + std::to_string(troops->Id) +
                              " has no Asset to show.");
  Fighter::Init(proto, army, index);
  const std::string asset = army->IsPlayer() ? *troops->Asset : *troops->Asset + "_Enemy";
  mEntity = std::make_unique<Entity3DInstance>(ModelRecord(asset));
}

Vector3 Unit::GetFighterLocalPos() const {
  return Data() ? LayoutOffset(Data()->UnitNum, Index) : Vector3{0, 0, 0};
}

Vector3 Unit::LayoutOffset(int unitNum, int i) {
  // Columns repeat every three slots: slot 5 gives 5 % 3 - 1 = 1, so x is 0.25. With nine units
  // its row is 5 / 3 - 1 = 0 in integer division, so z is 0.
  const float col = static_cast<float>(i % 3 - 1) * 0.25f;
  switch (unitNum) {
    case 2:
      return {i == 0 ? -0.125f : 0.125f, 0, 0};
    case 3:
      return {static_cast<float>(i - 1) * 0.25f, 0, 0};
    case 4:
      return {i % 2 == 0 ? -0.125f : 0.125f, 0, i < 2 ? -0.125f : 0.125f};
    case 5:
      // Slot 2 takes the centre, so the back corners are slots 3 (left) and 4 (right).
      if (i == 2) return {0, 0, 0};
      return {i == 0 || i == 3 ? -0.25f : 0.25f, 0, i < 2 ? -0.25f : 0.25f};
    case 6:
      return {col, 0, i < 3 ? -0.125f : 0.125f};
    case 7:
    case 8:
    case 9:
      return {col, 0, static_cast<float>(i / 3 - 1) * 0.25f};
    default:
      return {0, 0, 0};
  }
}

}  // namespace Ruvo::CombatLogic
