#pragma once
// What a formation needs of the side that owns it: whether it is the player's, the geometry of
// the battle's current level, and the sizes of its troop and hero lists, which the positions a
// layout names must stay within. The side implements it; measurements and tests may too.
#include "engine/math/vector2.h"
#include "engine/math/vector2_int.h"
#include "engine/math/vector3.h"

namespace Ruvo::CombatLogic {

/// The board geometry of a level as a formation lays its cells out on it.
struct FormationBoard {
  ruvo::engine::Vector2Int ChessSize;  // rows (x) by columns (y)
  ruvo::engine::Vector2 BoardSize;     // x is the pitch of the cells along both axes
  ruvo::engine::Vector3 LeftPos;       // row 0, column 0 of the player's side
  ruvo::engine::Vector3 RightPos;      // row 0, column 0 of the enemy side
};

class FormationOwner {
 public:
  virtual ~FormationOwner() = default;

  /// True when this is the battle's player side.
  virtual bool IsPlayer() const = 0;
  /// The geometry of the battle's current level; null while the level has no data.
  virtual const FormationBoard* CurrentBoard() const = 0;
  /// Number of entries in the side's troop list.
  virtual int TroopsCount() const = 0;
  /// Number of entries in the side's hero list.
  virtual int HeroCount() const = 0;
};

}  // namespace Ruvo::CombatLogic
