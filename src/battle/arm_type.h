#pragma once
// The one arm-type rule the fight applies to troop and hero codes alike.

namespace Ruvo::CombatLogic {

/// Whether a fighter of this arm type shoots projectiles: exactly the code 2 (Troops::TroopsType
/// Gong, Hero::HeroType Gongjian); every other code, 4 (mounted archers) included, is melee.
constexpr bool IsRangedArmType(int armType) { return armType == 2; }

}  // namespace Ruvo::CombatLogic
