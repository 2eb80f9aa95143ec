#pragma once
// One soldier of an army's troop block as a fighter: its statistics are read, on every call,
// from its Troops entry; its model (an Entity3DInstance, instanced animation) shows the entry's
// asset, with "_Enemy" appended on the enemy side. Its offset from the army's position follows
// the entry's planned unit count and the unit's index:
//
//   UnitNum 2: a pair side by side      UnitNum 5: four corners and the centre (index 2)
//   UnitNum 3: a row of three           UnitNum 6: 3 by 2
//   UnitNum 4: a 2 by 2 square          UnitNum 7 to 9: 3 by 3, row by row
//   any other count: on the army's position
//
// The offsets are a quarter unit apart and not turned for the enemy side. Pooled like every
// fighter.
#include "battle/fighter.h"
#include "battle/troops.h"
#include "engine/math/vector3.h"

namespace Ruvo::CombatLogic {

class Unit : public Fighter {
 public:
  float GetMaxHP() const override;
  float GetAttackRange() const override;
  float GetAttackSpeed() const override;
  float GetAttackTime() const override;
  float GetAttack() const override;
  float GetMoveSpeed() const override;
  /// True for a troop of arm type 2.
  bool IsRangeAttack() const override;
  /// Joins `army` with troop entry `proto` at slot `index` (a hero entry is an
  /// InvalidCastError, a null army a NullReferenceError) and creates the model at its place.
  void Init(const FighterProto& proto, Army* army, int index) override;
  /// The slot's offset in the army's layout.
  ruvo::engine::Vector3 GetFighterLocalPos() const override;

  /// The offset of slot `index` in an army of `unitNum` units.
  static ruvo::engine::Vector3 LayoutOffset(int unitNum, int index);

  /// The troop entry (the same as Proto), or null.
  Troops* Data() const { return Proto.AsTroops(); }
};

}  // namespace Ruvo::CombatLogic
