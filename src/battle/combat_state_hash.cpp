#include "battle/combat_state_hash.h"

#include <cmath>
#include <limits>
#include <vector>

#include "battle/actor.h"
#include "battle/army.h"
#include "battle/combat.h"
#include "battle/fighter.h"
#include "battle/fighter_states.h"

namespace Ruvo::CombatLogic {
namespace {

// FNV-1a over 64-bit words, byte by byte, least significant first, so the value does not
// depend on the machine's byte order.
class Fnv1a {
 public:
  void Add(std::int64_t value) {
    auto bits = static_cast<std::uint64_t>(value);
    for (int i = 0; i < 8; ++i) {
      hash_ ^= bits & 0xffU;
      hash_ *= 0x100000001b3ULL;
      bits >>= 8;
    }
  }
  // Floats are folded on a 1e-4 grid: differences below it are rounding, not state. NaN and
  // values beyond the grid's range fold as fixed markers.
  void AddQuantised(float value) {
    const double scaled = std::round(static_cast<double>(value) * 1e4);
    if (std::isnan(scaled)) {
      Add(std::numeric_limits<std::int64_t>::min());
    } else if (scaled >= 9.0e18 || scaled <= -9.0e18) {
      Add(scaled > 0 ? std::numeric_limits<std::int64_t>::max()
                     : std::numeric_limits<std::int64_t>::min() + 1);
    } else {
      Add(static_cast<std::int64_t>(scaled));
    }
  }
  std::uint64_t Value() const { return hash_; }

 private:
  std::uint64_t hash_ = 0xcbf29ce484222325ULL;
};

// Index of `item` in `list`, or -1.
template <typename T>
std::int64_t IndexOf(const std::vector<T*>& list, const T* item) {
  for (std::size_t i = 0; i < list.size(); ++i)
    if (list[i] == item) return static_cast<std::int64_t>(i);
  return -1;
}

void AddTarget(Fnv1a& h, const Combat& combat, const Fighter& fighter) {
  const Fighter* target = fighter.GetTarget();
  if (target == nullptr) {
    h.Add(-1);
    return;
  }
  Army* army = target->GetArmy();
  const Actor* side = army ? army->Owner() : nullptr;
  h.Add(side == nullptr ? -2 : side == combat.Player() ? 0 : side == combat.Enemy() ? 1 : -3);
  h.Add(side ? IndexOf(side->GetBattleArmyArray(), army) : -1);
  h.Add(army ? IndexOf(army->mFighters, target) : -1);
}

void AddSide(Fnv1a& h, const Combat& combat, const Actor* side) {
  if (side == nullptr) {
    h.Add(-1);
    return;
  }
  const auto& armies = side->GetBattleArmyArray();
  h.Add(static_cast<std::int64_t>(armies.size()));
  for (const Army* army : armies) {
    h.Add(static_cast<std::int64_t>(army->mFighters.size()));
    for (Fighter* fighter : army->mFighters) {
      const auto pos = fighter->GetFighterPos();
      h.AddQuantised(pos.x);
      h.AddQuantised(pos.y);
      h.AddQuantised(pos.z);
      h.AddQuantised(fighter->mHP);
      const Fighter::State* state = fighter->CurrentState();
      h.Add(state ? static_cast<std::int64_t>(state->EnumState()) : -1);
      AddTarget(h, combat, *fighter);
    }
  }
}

}  // namespace

std::uint64_t CombatStateHash(const Combat& combat) {
  Fnv1a h;
  h.Add(static_cast<std::int64_t>(combat.State()));
  AddSide(h, combat, combat.Player());
  AddSide(h, combat, combat.Enemy());
  return h.Value();
}

}  // namespace Ruvo::CombatLogic
