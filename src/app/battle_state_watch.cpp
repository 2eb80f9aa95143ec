/*
 * Hashes the current battle each frame and prints it, keeping the newest hash so that the final
 * line can still be written once the battle is gone.
 */
#include "app/battle_state_watch.h"

#include <cstdio>
#include <ostream>
#include <string>

#include "battle/combat.h"
#include "battle/combat_registry.h"
#include "battle/combat_state_hash.h"

namespace ruvo::app {
namespace {

std::string Hex(std::uint64_t value) {
  // Sixteen hex digits and the terminator; padding keeps lines equally wide, so 255 prints as
  // 00000000000000ff.
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(value));
  return text;
}

}  // namespace

std::optional<std::uint64_t> CurrentBattleStateHash() {
  const auto* combat = Ruvo::CombatLogic::CurrentCombat();
  if (combat == nullptr) return std::nullopt;
  return Ruvo::CombatLogic::CombatStateHash(*combat);
}

void BattleStateWatch::Observe(long long frame) {
  const auto hash = CurrentBattleStateHash();
  if (!hash) return;
  last_ = hash;
  out_ << "state-hash frame " << frame << ": " << Hex(*hash) << '\n';
}

void BattleStateWatch::Finish() {
  if (last_) out_ << "state-hash final: " << Hex(*last_) << std::endl;
}

}  // namespace ruvo::app
