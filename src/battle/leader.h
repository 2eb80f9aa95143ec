#pragma once
// An army's hero as a fighter: its statistics are read, on every call, from its Hero entry,
// and its model (an Entity3D, animated by the engine's animator) shows the hero's asset on
// both sides. It stands at the army's position. Pooled like every fighter.
#include "battle/fighter.h"
#include "battle/hero.h"

namespace Ruvo::CombatLogic {

class Leader : public Fighter {
 public:
  float GetMaxHP() const override;
  float GetAttackRange() const override;
  float GetAttackSpeed() const override;
  float GetAttackTime() const override;
  float GetAttack() const override;
  float GetMoveSpeed() const override;
  /// True for a hero of arm type 2.
  bool IsRangeAttack() const override;
  /// Joins `army` with hero entry `proto` (a troop entry is an InvalidCastError, a null army a
  /// NullReferenceError) and creates the model at the army's position.
  void Init(const FighterProto& proto, Army* army, int index) override;

  /// The hero entry (the same as Proto), or null.
  Hero* Data() const { return Proto.AsHero(); }
};

}  // namespace Ruvo::CombatLogic
