#pragma once
// A 64-bit digest of a battle's state, to compare two runs frame by frame: the battle's state,
// then each side (player first) with its fighting armies in list order and their fighters in
// list order: position (quantised to 1e-4), hit points (same), current state and target
// (side, army index, fighter index). Equal battles give equal values on every machine.
#include <cstdint>

namespace Ruvo::CombatLogic {

class Combat;

/// The digest of `combat` as it stands now.
std::uint64_t CombatStateHash(const Combat& combat);

}  // namespace Ruvo::CombatLogic
