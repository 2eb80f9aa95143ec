// The demo game's data tables, read the way the battle reads them: every troop chain rises
// from star 1 to 9 through rows of its own with one to nine units, heroes and levels load.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "battle/data_helper.h"
#include "battle/hero.h"
#include "battle/lua_data.h"
#include "battle/troops.h"
#include "engine/math/vector2.h"
#include "engine/math/vector2_int.h"
#include "engine/math/vector3.h"
#include "support/host_fixture.h"

namespace ruvo::testing {
namespace {

using bind::LuaTable;
using Ruvo::CombatLogic::DataHelper;
using Ruvo::CombatLogic::Hero;
using Ruvo::CombatLogic::LuaData;
using Ruvo::CombatLogic::Troops;

// Packages the demo's Lua sources as script files, starts the host on them and puts the loaded
// data module into the global DATA. The order matters: the files are written before the host
// starts, and DATA is set before a test body runs. The tests collect a table's ids with Ids, form
// an id and star pair with List and pass it to the battle's own Init methods, so lookup and
// conversion are exercised along with the data.
class DemoDataTest : public HostFixture {
 protected:
  void SetUp() override {
    // The demo's sources, packaged as plain script files.
    const std::filesystem::path source = RUVO_DEMO_LUA_DIR;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(source)) {
      if (!entry.is_regular_file() || entry.path().extension() != ".lua") continue;
      std::ifstream in(entry.path(), std::ios::binary);
      std::stringstream text;
      text << in.rdbuf();
      // The path below the source folder is kept and only the extension changes, so a/b.lua is
      // packaged as Lua/a/b.dat. generic_string gives forward slashes on every platform.
      std::filesystem::path relative = std::filesystem::relative(entry.path(), source);
      relative.replace_extension(".dat");
      WritePackaged("Lua/" + relative.generic_string(), text.str());
    }
    StartHost();
    Run("DATA = require('ruvo_lua.data')");
  }
  // The row ids of one of the demo's data tables, ascending.
  std::vector<int> Ids(const std::string& table) {
    // pairs visits keys in no set order, so the script sorts them to keep the order the same from
    // run to run.
    return Run("local ids = {} for id in pairs(require('ruvo_lua.data." + table +
               "')) do ids[#ids + 1] = id end table.sort(ids) return ids")
        .at(0)
        .As<std::vector<int>>();
  }
  LuaTable List(int id, int star) {
    return Run("return {" + std::to_string(id) + ", " + std::to_string(star) + "}").at(0).AsTable();
  }
};

TEST_F(DemoDataTest, EveryTroopChainRisesToStarNineWithOneToNineUnits) {
  const std::vector<int> ids = Ids("team");
  // A chain starts at an id that no row names as its NextLevel. With rows 1 -> 2 and 2 -> -1 the
  // set holds 2 and -1, which leaves 1 as the start.
  std::set<int> next;
  for (int id : ids) next.insert(LuaData::DATAValue<int>("team", id, "NextLevel"));
  std::vector<int> starts;
  for (int id : ids)
    if (!next.count(id)) starts.push_back(id);
  ASSERT_EQ(starts.size(), 4u) << "one chain per troop type";

  std::set<int> armTypes;
  for (int start : starts) {
    Troops t;
    t.Init(List(start, 1), 0);
    armTypes.insert(t.ArmType);
    // Star 1 is recorded here because the loop records a row only after a successful LevelUp;
    // eight level-ups then make nine entries. A row used twice would shrink the set but not the
    // list.
    std::set<int> rows{t.Id};
    std::vector<int> units{t.UnitNum};
    while (t.LevelUp()) {
      rows.insert(t.Id);
      units.push_back(t.UnitNum);
      EXPECT_TRUE(t.Asset.has_value()) << t.Id;
      EXPECT_GT(t.HP, 0) << t.Id;
    }
    EXPECT_EQ(t.Star, 9) << "chain from " << start;
    EXPECT_EQ(t.NextLevel, -1) << "chain from " << start;
    EXPECT_EQ(rows.size(), 9u) << "a row per star, chain from " << start;
    EXPECT_EQ(units, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9})) << "chain from " << start;
  }
  // With four starts, four distinct arm types mean that no two chains share one.
  EXPECT_EQ(armTypes, (std::set<int>{1, 2, 3, 4}));
}

TEST_F(DemoDataTest, HeroesAndLevelsLoadAndAStrayNameIsAnError) {
  for (int id : Ids("hero")) {
    Hero h;
    h.Init(List(id, 1));
    EXPECT_EQ(h.Id, id);
    EXPECT_TRUE(h.Asset.has_value()) << id;
  }
  const std::vector<int> levels = Ids("passlevel");
  ASSERT_GE(levels.size(), 2u);
  for (int id : levels) {
    const LuaTable row = DataHelper::PassLevelData(id);
    EXPECT_TRUE(LuaData::Value<std::optional<std::string>>(row, "Asset").has_value()) << id;
    EXPECT_GT(LuaData::Value<engine::Vector2>(row, "BoardSize").x, 0) << id;
    const auto chess = LuaData::Value<engine::Vector2Int>(row, "ChessSize");
    EXPECT_GT(chess.x, 0) << id;
    EXPECT_GT(chess.y, 0) << id;
    // Row 0 of each side is the row nearest the other side.
    EXPECT_LT(LuaData::Value<engine::Vector3>(row, "LeftPos").z,
              LuaData::Value<engine::Vector3>(row, "RightPos").z)
        << id;
  }
  // An unknown level id gives an empty row, whereas the unknown table name below raises a script
  // error.
  EXPECT_FALSE(DataHelper::PassLevelData(999));
  EXPECT_EQ(LuaData::GlobalDATAValue<int>(1), 9);
  EXPECT_THROW(LuaData::DATARow("teams", 101), bind::LuaScriptError);
}

}  // namespace
}  // namespace ruvo::testing
