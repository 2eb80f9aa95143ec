#pragma once
// Named shortcuts for the three data tables the battle reads ("team", "hero", "passlevel").
#include "battle/lua_data.h"

namespace Ruvo::CombatLogic {

class DataHelper {
 public:
  DataHelper() = delete;

  /// Row `index` of "team" (a troop config id), or null.
  static LuaData::LuaTable TroopsData(int index) { return LuaData::DATARow("team", index); }
  /// Row `index` of "hero" (a hero config id), or null.
  static LuaData::LuaTable HeroData(int index) { return LuaData::DATARow("hero", index); }
  /// Row `index` of "passlevel" (a level id), or null.
  static LuaData::LuaTable PassLevelData(int index) { return LuaData::DATARow("passlevel", index); }
};

}  // namespace Ruvo::CombatLogic
