#pragma once
// The battle the host made last, for tools that watch a run from outside the scripts (the run
// command's state hash). Holds no ownership: a destroyed battle reads as none. Main thread only.

namespace Ruvo::CombatLogic {

class Combat;

/// Remembers `combat` (null: forget) as the current battle.
void RegisterCombat(Combat* combat);
/// The battle registered last while it exists, or null.
Combat* CurrentCombat();

}  // namespace Ruvo::CombatLogic
