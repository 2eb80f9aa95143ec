#pragma once
// One hero entry of a side's roster: a hero that leads one army, with its star and the
// statistics of its row of the data table "hero". Pooled like Troops. A hero's star rises
// without any change of statistics.
//
// Main thread only.
#include <optional>
#include <string>

#include "common/trackable.h"
#include "framework/pool/reference_pool.h"
#include "script/bind/lua_value.h"

namespace Ruvo::CombatLogic {

class Hero : public ruvo::framework::IReference, public ruvo::Trackable {
 public:
  /// Arm type codes of heroes (`ArmType`).
  enum class HeroType : int { Jinzhan = 1, Gongjian = 2, Mofa = 3 };

  /// Star level.
  int Star = 0;
  /// Hero config id: the "hero" row the statistics come from.
  int Id = 0;
  /// Model asset name of the hero's leader fighter; null when none.
  std::optional<std::string> Asset;
  /// Arm type, a HeroType code.
  int ArmType = 0;
  float Speed = 0;
  float Attack = 0;
  float AttackRange = 0;
  float AttackSpeed = 0;
  float HP = 0;
  /// Projectile flight time when ranged.
  float AttackTime = 0;

  /// Loads the statistics of the hero config id in element 1 of `data`, then sets `Star` to
  /// element 2.
  void Init(const ruvo::bind::LuaTable& data);
  /// True while the star is below the highest (9).
  bool CanLevelUp() const { return Star < MAX_STAR; }
  /// Adds a star, statistics unchanged; false, changing nothing, at the highest star.
  bool LevelUp();
  /// Restores the defaults.
  void Clear() override;

 private:
  static constexpr int MAX_STAR = 9;

  // Reads the statistics of "hero" row `id` in the order of the row's keys; then sets `Id`.
  void LoadConfig(int id);
};

}  // namespace Ruvo::CombatLogic
