#pragma once
// One troop entry of a side's roster: a troop the side owns, its star and the statistics of
// its current level, loaded from the data table "team". Pooled: the side acquires entries from
// the reference pool and releases them when it is destroyed, which clears them.
//
// The star and the level chain rise together: LevelUp adds a star and, while the row names a
// next level (`NextLevel` not -1), loads that row's statistics. A load that fails (a missing
// row or number) unwinds to the caller and leaves the entry as far as it was filled.
//
// Main thread only.
#include <optional>
#include <string>

#include "common/trackable.h"
#include "framework/pool/reference_pool.h"
#include "script/bind/lua_value.h"

namespace Ruvo::CombatLogic {

class Troops : public ruvo::framework::IReference, public ruvo::Trackable {
 public:
  /// Arm type codes of troops (`ArmType`).
  enum class TroopsType : int { Jian = 1, Gong = 2, Qi_Qiang = 3, Qi_Gong = 4 };

  /// Place of the entry in the side's troop data, from 0.
  int Index = 0;
  /// Star level.
  int Star = 0;
  /// Troop config id: the "team" row the statistics come from.
  int Id = 0;
  /// Model asset name of the troop's units; null when none.
  std::optional<std::string> Asset;
  /// Arm type, a TroopsType code.
  int ArmType = 0;
  float Speed = 0;
  float Attack = 0;
  float AttackRange = 0;
  float AttackSpeed = 0;
  float HP = 0;
  /// Projectile flight time of a ranged unit.
  float AttackTime = 0;
  /// Units in an army of this troop.
  int UnitNum = 0;
  /// Troop config id of the next star level, or -1 when the chain ends.
  int NextLevel = 0;

  /// Sets `Index`, loads the statistics of the config id in element 1 of `data`, then sets
  /// `Star` to element 2.
  void Init(const ruvo::bind::LuaTable& data, int index);
  /// True while the star is below the highest (9).
  bool CanLevelUp() const { return Star < MAC_STAR; }
  /// Adds a star and moves along the level chain; false, changing nothing, at the highest star.
  bool LevelUp();
  /// Restores the defaults.
  void Clear() override;

 private:
  static constexpr int MAC_STAR = 9;

  // Reads the statistics of "team" row `id` in the order of the row's keys; then sets `Id`.
  void LoadConfig(int id);
};

}  // namespace Ruvo::CombatLogic
