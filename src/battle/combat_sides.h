#pragma once
// What a side needs of the battle that owns it: which side is the player's, the opposite of a
// side, and the geometry of the battle's current level for the side's grid. The battle
// controller implements it; tests may too.
//
// The battle outlives its sides. Main thread only.

namespace Ruvo::CombatLogic {

class Actor;
struct FormationBoard;

class CombatSides {
 public:
  /// True when `actor` is the battle's player side.
  virtual bool IsPlayer(const Actor* actor) const = 0;
  /// The other side of the battle: the enemy for the player's side, else the player's.
  virtual Actor* GetOpposite(const Actor* actor) const = 0;
  /// The board geometry of the battle's current level; null while the level has no data.
  virtual const FormationBoard* CurrentBoard() const = 0;

 protected:
  ~CombatSides() = default;
};

}  // namespace Ruvo::CombatLogic
