#pragma once
// The states a fighter's state machine knows, as numbers scripts pass and read.

namespace Ruvo::CombatLogic {

enum class FighterState : int {
  Idle = 0,
  Walk = 1,
  AttackMove = 2,
  Attack = 3,
  Skill = 4,
  Hurt = 5,
  Victory = 6,
  Dead = 7,
  Count = 8,
};

/// The state's name ("Walk"), or "FighterState(n)" for a number outside the enumeration.
const char* FighterStateName(FighterState state);

}  // namespace Ruvo::CombatLogic
