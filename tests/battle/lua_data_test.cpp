// The battle's configuration access against a running script environment: the path rule, the
// typed reads and their failures, the row lookups, the UI calls, and the life of the bindings.
#include "battle/lua_data.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <typeinfo>

#include "battle/data_helper.h"
#include "common/errors.h"
#include "engine/math/vector2.h"
#include "engine/math/vector2_int.h"
#include "engine/math/vector3.h"
#include "game/game.h"
#include "script/bind/bind_error.h"
#include "support/host_fixture.h"

namespace ruvo::testing {
namespace {

using bind::LuaTable;
using Ruvo::CombatLogic::DataHelper;
using Ruvo::CombatLogic::LuaData;
using ::testing::HasSubstr;

// The message of the error `f` raises; fails the test when it raises none.
std::string ErrorOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const std::exception& e) {
    // Anything not derived from std::exception passes through and fails the test on its own.
    return e.what();
  }
  // Non-fatal, so the caller goes on to compare the empty text with the message it expected.
  ADD_FAILURE() << "no error raised";
  return {};
}

class LuaDataTest : public HostFixture {
 protected:
  void SetUp() override { StartHost(); }
  // An expression naming a table the scripts hold yields that very table, not a copy, so it can
  // serve as the expected value of a lookup. A constructor such as "{ x = 9 }" makes a new one.
  LuaTable Eval(const std::string& expression) {
    return Run("return " + expression).at(0).AsTable();
  }
};

TEST_F(LuaDataTest, TablePathsFollowTheRootRule) {
  // Inner exists both as a global and inside GameCfg, and only the global one has a field, so a
  // test can tell which of the two a path ended in.
  Run(R"(
    GameCfg = { CombatInfo = { passlevel = 2 }, Count = 3, Inner = { Deep = {} } }
    Inner = { Deep = { from = "globals" } }
    Loose = { tag = "loose" }
    Odd = { [""] = { b = { tag = "empty segment" } } }
  )");
  struct Case {
    const char* path;
    const char* expected;  // expression of the table expected, or nullptr for null
  };
  // Only a missing step before the last one restarts the search. In "GameCfg.Nope.Inner.Deep" the
  // lookup of Nope fails, so Inner is sought among the globals and Deep inside that. A last name
  // that is missing gives null. Two dots in a row mean a step whose key is the empty string.
  const Case cases[] = {
      {"GameCfg.CombatInfo", "GameCfg.CombatInfo"},
      {"GameCfg.Missing", nullptr},
      {"GameCfg.Count", nullptr},  // a number is no table
      {"Loose", "Loose"},
      // A missing intermediate table goes back to the root for the rest of the path.
      {"NoSuch.Loose", "Loose"},
      {"NoSuch.Other.Loose", "Loose"},
      {"GameCfg.Nope.Inner.Deep", "Inner.Deep"},
      {"NoSuch.Missing", nullptr},
      {"Odd..b", "Odd[''].b"},
      {"", nullptr},
  };
  for (const Case& c : cases) {
    const LuaTable got = LuaData::Table(c.path);
    if (c.expected == nullptr) {
      EXPECT_FALSE(got) << c.path;
    } else {
      EXPECT_TRUE(got) << c.path;
      EXPECT_EQ(got, Eval(c.expected)) << c.path;
    }
  }
  // From a given table; a missing step goes back to the global table, not to that table.
  const LuaTable cfg = Global<LuaTable>("GameCfg");
  // Taken step by step from cfg, without touching the global Inner.
  EXPECT_EQ(LuaData::Table("Inner.Deep", cfg), Eval("GameCfg.Inner.Deep"));
  EXPECT_EQ(LuaData::Table("Missing.Inner.Deep", cfg), Eval("Inner.Deep"));
}

TEST_F(LuaDataTest, CfgPathsStartFromGameCfg) {
  // The global CombatCameraPos is a decoy: a path that started from the globals would find its Top
  // instead of the list in GameCfg.
  Run(R"(
    CombatCameraPos = { Top = { "the global, not GameCfg's" } }
    GameCfg = { CombatCameraPos = { Top = { {x = 1, y = 2, z = 3}, {x = 40, y = 0, z = -5} } } }
  )");
  EXPECT_EQ(LuaData::CfgTable("CombatCameraPos.Top"), Eval("GameCfg.CombatCameraPos.Top"));
  // A missing intermediate table goes back to GameCfg.
  EXPECT_EQ(LuaData::CfgTable("Gone.CombatCameraPos.Top"), Eval("GameCfg.CombatCameraPos.Top"));
  // The path leads to the list and 2 picks its second entry, {40, 0, -5}, as lists count from 1.
  const engine::Vector3 angles = LuaData::CfgListValue<engine::Vector3>("CombatCameraPos.Top", 2);
  EXPECT_EQ(angles.x, 40);
  EXPECT_EQ(angles.z, -5);
  const LuaTable top = LuaData::CfgTable("CombatCameraPos.Top");
  // The overload that takes the list itself, for callers that read several entries of it.
  EXPECT_EQ(LuaData::CfgListValue<engine::Vector3>(top, 1).y, 2);
  // A single key, no path: "a.b" is the key "a.b".
  Run("GameCfg.Speed = 1.5 GameCfg['a.b'] = 7");
  EXPECT_EQ(LuaData::CfgValue<float>("Speed"), 1.5f);
  EXPECT_EQ(LuaData::CfgValue<int>("a.b"), 7);
  // With a table given, the key is looked up there and not in GameCfg, which has no x.
  EXPECT_EQ(LuaData::CfgValue<int>("x", Eval("{ x = 9 }")), 9);
  // Asking for a table is the lenient case: a missing key gives null, where a number would raise
  // an error.
  EXPECT_FALSE(LuaData::CfgValue<LuaTable>("Nothing"));
}

TEST_F(LuaDataTest, TypedReadsConvertOrFailNamingTheKey) {
  // Count and Half are both floats in Lua; 3.0 has an exact integer value and 1.5 has none, which
  // decides whether an int can be read from them.
  const LuaTable row = Eval(R"({
    Asset = "Soldier", ArmType = 2, Speed = 1.25, Count = 3.0, Half = 1.5, Name = 12,
    BoardSize = {x = 2, y = 3}, LeftPos = {x = 1, y = 2, z = 10}, ChessSize = {x = 3, y = 5},
    Sub = {}, Flag = true
  })");
  EXPECT_EQ(LuaData::Value<std::optional<std::string>>(row, "Asset"), "Soldier");
  // A number is accepted where text is wanted and arrives in its Lua spelling.
  EXPECT_EQ(LuaData::Value<std::optional<std::string>>(row, "Name"), "12");
  // Optional text is how a caller tells an absent field from a present one without an error.
  EXPECT_EQ(LuaData::Value<std::optional<std::string>>(row, "Missing"), std::nullopt);
  EXPECT_EQ(LuaData::Value<int>(row, "ArmType"), 2);
  EXPECT_EQ(LuaData::Value<int>(row, "Count"), 3);
  EXPECT_EQ(LuaData::Value<float>(row, "Speed"), 1.25f);
  EXPECT_EQ(LuaData::Value<engine::Vector2>(row, "BoardSize").y, 3);
  EXPECT_EQ(LuaData::Value<engine::Vector3>(row, "LeftPos").z, 10);
  const engine::Vector2Int chess = LuaData::Value<engine::Vector2Int>(row, "ChessSize");
  EXPECT_EQ(chess.x, 3);
  EXPECT_EQ(chess.y, 5);
  EXPECT_EQ(LuaData::Value<LuaTable>(row, "Sub"), row.Get<LuaTable>("Sub"));
  EXPECT_FALSE(LuaData::Value<LuaTable>(row, "Missing"));
  EXPECT_FALSE(LuaData::Value<LuaTable>(row, "Asset"));  // not a table: null, no error

  // Numbers and vectors from a missing or unfit value fail, naming the key.
  struct Failing {
    // The read is wrapped in a function so that it raises inside the loop's try and not while the
    // list is built.
    std::function<void()> read;
    const char* key;
  };
  const Failing failing[] = {
      {[&] { LuaData::Value<int>(row, "Missing"); }, "Missing"},
      {[&] { LuaData::Value<float>(row, "Missing"); }, "Missing"},
      {[&] { LuaData::Value<int>(row, "Half"); }, "Half"},
      {[&] { LuaData::Value<int>(row, "Flag"); }, "Flag"},
      {[&] { LuaData::Value<engine::Vector3>(row, "Missing"); }, "Missing"},
      {[&] { LuaData::Value<engine::Vector2Int>(row, "Asset"); }, "Asset"},
  };
  for (const Failing& f : failing) {
    // Written out instead of EXPECT_THROW because the message has to be checked along with the
    // type. An error of another type is not caught here and fails the test.
    try {
      f.read();
      ADD_FAILURE() << "no error reading " << f.key;
    } catch (const bind::ConversionError& e) {
      EXPECT_THAT(e.what(), HasSubstr(f.key));
    }
  }
  // Lists are indexed from 1.
  const LuaTable list = Eval("{ 11, 12, {x = 1} }");
  EXPECT_EQ(LuaData::List<int>(list, 1), 11);
  EXPECT_EQ(LuaData::List<int>(list, 2), 12);
  EXPECT_TRUE(LuaData::List<LuaTable>(list, 3));
  // The entry exists but is the number 11, so a table read gives null.
  EXPECT_FALSE(LuaData::List<LuaTable>(list, 1));
  // One past the end is nil in Lua, which converts to no int.
  EXPECT_THROW(LuaData::List<int>(list, 4), bind::ConversionError);
}

TEST_F(LuaDataTest, AReadFromANullTableNamesTheKey) {
  // A default LuaTable refers to no table at all, which is not the same as an empty one: here even
  // the reads that would return null raise an error.
  const LuaTable none;
  // Keys come as literals, as std::string and as integers, and each kind has to end up in the
  // message.
  const std::string std_key = "HP";
  struct Case {
    std::function<void()> read;
    const char* message;
  };
  // The message is a fixed text with the key appended as given, so -7 appears with its sign and an
  // empty key leaves the text ending in its dot.
  const Case cases[] = {
      {[&] { LuaData::Value<int>(none, "UnitNum"); }, "Value failed, table is nil.UnitNum"},
      {[&] { LuaData::List<int>(none, 2); }, "Value failed, table is nil.2"},
      {[&] { LuaData::List<LuaTable>(none, -7); }, "Value failed, table is nil.-7"},
      {[&] { LuaData::Value<float>(none, std_key); }, "Value failed, table is nil.HP"},
      {[&] { LuaData::Value<std::optional<std::string>>(none, "Asset"); },
       "Value failed, table is nil.Asset"},
      {[&] { LuaData::Value<LuaTable>(none, ""); }, "Value failed, table is nil."},
      {[&] { LuaData::CfgListValue<engine::Vector3>(none, 1); }, "Value failed, table is nil.1"},
  };
  for (const Case& c : cases) EXPECT_EQ(ErrorOf(c.read), c.message);
  // The type separates a missing table from a missing key, which raises ConversionError.
  EXPECT_THROW(LuaData::Value<int>(none, "UnitNum"), NullReferenceError);
}

TEST_F(LuaDataTest, ARowReaderReadsAsValueDoes) {
  // The two values without a key are entries 1 and 2 of the row's list part, so reading index 2
  // gives 32, and index 1 read as a table gives null.
  const LuaTable row = Eval(R"({
    Asset = "Soldier", ArmType = 2, Speed = 1.25, Half = 1.5, Name = 12, Flag = true,
    LeftPos = {x = 1, y = 2, z = 10}, Sub = {}, 31, 32
  })");
  const LuaTable none;
  // Both readers serve the whole case list, so a read that fails must leave its reader fit for the
  // next one.
  LuaData::RowReader reader(row);
  LuaData::RowReader noneReader(none);
  const std::string key = "Speed";
  // Each read through a reader gives what Value gives: the value, or the same error.
  struct Case {
    // The same read done both ways, each result turned into text so that values of different types
    // fit one list.
    std::function<std::string(const LuaTable&)> value;
    std::function<std::string(const LuaData::RowReader&)> read;
  };
  const auto text = [](const std::optional<std::string>& s) { return s.value_or("(null)"); };
  // Tells apart null, the row's own Sub and any other table, so a reader returning the wrong table
  // would not pass for a match.
  const auto table = [&](const LuaTable& t) {
    return std::string(!t ? "null" : t == row.Get<LuaTable>("Sub") ? "Sub" : "other");
  };
  // The list mixes reads that succeed, reads that give null, and ints from a missing key, a
  // fraction and a boolean. What a case should yield is not written down: LuaData's own result is
  // the expectation.
  const Case cases[] = {
      {[&](const LuaTable& t) {
         return text(LuaData::Value<std::optional<std::string>>(t, "Asset"));
       },
       [&](const LuaData::RowReader& r) {
         return text(r.Value<std::optional<std::string>>("Asset"));
       }},
      {[&](const LuaTable& t) {
         return text(LuaData::Value<std::optional<std::string>>(t, "Name"));
       },
       [&](const LuaData::RowReader& r) {
         return text(r.Value<std::optional<std::string>>("Name"));
       }},
      {[&](const LuaTable& t) {
         return text(LuaData::Value<std::optional<std::string>>(t, "None"));
       },
       [&](const LuaData::RowReader& r) {
         return text(r.Value<std::optional<std::string>>("None"));
       }},
      {[&](const LuaTable& t) { return std::to_string(LuaData::Value<int>(t, "ArmType")); },
       [&](const LuaData::RowReader& r) { return std::to_string(r.Value<int>("ArmType")); }},
      {[&](const LuaTable& t) { return std::to_string(LuaData::Value<float>(t, key)); },
       [&](const LuaData::RowReader& r) { return std::to_string(r.Value<float>(key)); }},
      {[&](const LuaTable& t) { return std::to_string(LuaData::List<int>(t, 2)); },
       [&](const LuaData::RowReader& r) { return std::to_string(r.Value<int>(2)); }},
      {[&](const LuaTable& t) {
         return std::to_string(LuaData::Value<engine::Vector3>(t, "LeftPos").z);
       },
       [&](const LuaData::RowReader& r) {
         return std::to_string(r.Value<engine::Vector3>("LeftPos").z);
       }},
      {[&](const LuaTable& t) { return table(LuaData::Value<LuaTable>(t, "Sub")); },
       [&](const LuaData::RowReader& r) { return table(r.Value<LuaTable>("Sub")); }},
      {[&](const LuaTable& t) { return table(LuaData::Value<LuaTable>(t, "Asset")); },
       [&](const LuaData::RowReader& r) { return table(r.Value<LuaTable>("Asset")); }},
      {[&](const LuaTable& t) { return table(LuaData::List<LuaTable>(t, 1)); },
       [&](const LuaData::RowReader& r) { return table(r.Value<LuaTable>(1)); }},
      {[&](const LuaTable& t) { return std::to_string(LuaData::Value<int>(t, "Missing")); },
       [&](const LuaData::RowReader& r) { return std::to_string(r.Value<int>("Missing")); }},
      {[&](const LuaTable& t) { return std::to_string(LuaData::Value<int>(t, "Half")); },
       [&](const LuaData::RowReader& r) { return std::to_string(r.Value<int>("Half")); }},
      {[&](const LuaTable& t) { return std::to_string(LuaData::Value<int>(t, "Flag")); },
       [&](const LuaData::RowReader& r) { return std::to_string(r.Value<int>("Flag")); }},
      {[&](const LuaTable& t) {
         return std::to_string(LuaData::Value<engine::Vector3>(t, "Sub").x);
       },
       [&](const LuaData::RowReader& r) {
         return std::to_string(r.Value<engine::Vector3>("Sub").x);
       }},
  };
  // Value and error carry different prefixes, so a returned text cannot match a message. The
  // error's dynamic type goes in as well, since two exceptions may share their wording.
  const auto outcome = [](const std::function<std::string()>& f) {
    try {
      return "value " + f();
    } catch (const std::exception& e) {
      return std::string("error ") + typeid(e).name() + ": " + e.what();
    }
  };
  for (const Case& c : cases) {
    // Once against the real row and, on the next line, once against no table, where the reader
    // must raise just what the direct call raises.
    EXPECT_EQ(outcome([&] { return c.read(reader); }), outcome([&] { return c.value(row); }));
    EXPECT_EQ(outcome([&] { return c.read(noneReader); }), outcome([&] { return c.value(none); }));
  }
  EXPECT_EQ(ErrorOf([&] { noneReader.Value<int>("UnitNum"); }),
            "Value failed, table is nil.UnitNum");
  EXPECT_EQ(ErrorOf([&] { noneReader.Value<int>(-7); }), "Value failed, table is nil.-7");
  EXPECT_THROW(noneReader.Value<float>("HP"), NullReferenceError);
}

TEST_F(LuaDataTest, ARowReaderOfAGoneEnvironmentFailsAsValueDoes) {
  // The handle stays in use after its environment is gone, so both reading through it and
  // destroying it have to cope with that.
  const LuaTable row = Eval("{ HP = 5 }");
  {
    // The first read happens while the environment lives, so the later failure is due to the
    // disposal and not to the row. The reader's destructor runs after the disposal too.
    const LuaData::RowReader reader(row);
    EXPECT_EQ(reader.Value<int>("HP"), 5);
    StopHost();  // disposes the environment under the living reader
    EXPECT_EQ(ErrorOf([&] { reader.Value<int>("HP"); }),
              "LuaTable: the script environment has been disposed");
  }
  // A reader made afterwards fails on its reads, not when it is made.
  const LuaData::RowReader late(row);
  // Compared with the direct read instead of a fixed text, so the two paths cannot drift apart.
  EXPECT_EQ(ErrorOf([&] { late.Value<int>("HP"); }),
            ErrorOf([&] { LuaData::Value<int>(row, "HP"); }));
  EXPECT_THROW(late.Value<int>("HP"), InvalidOperationError);
}

TEST_F(LuaDataTest, RowsComeFromTheScriptsLookups) {
  // Get logs math.type of the index to show that the host passes an integer, not a float. It also
  // returns a second value, which the host must ignore. "empty" returns no value at all, which
  // differs from returning nil, and "weird" returns something other than a table.
  Run(R"(
    calls = {}
    rows = { team = { [7] = nil, [11] = { Speed = 2.5 } }, hero = { [3] = { Asset = "H" } },
             passlevel = { [1] = { ChessSize = {x = 3, y = 5} } } }
    DATA = {
      Get = function(name, index)
        calls[#calls + 1] = name .. ":" .. math.type(index) .. ":" .. index
        if name == "weird" then return 42 end
        if name == "empty" then return end
        if name == "broken" then error("no such sheet") end
        return rows[name][index], "ignored"
      end,
      GetGlobal = function(index)
        calls[#calls + 1] = "global:" .. index
        return ({ [3] = { Value = 250 } })[index]
      end,
    }
  )");
  EXPECT_FALSE(LuaData::DATARow("team", 7));  // nil: null, no error
  // The first logged call, from the lookup of row 7 just above.
  EXPECT_EQ(Run("return calls[1]").at(0).As<std::string>(), "team:integer:7");
  EXPECT_EQ(LuaData::DATARow("team", 11), Eval("rows.team[11]"));
  EXPECT_FALSE(LuaData::DATARow("weird", 1));  // not a table: null
  EXPECT_EQ(LuaData::DATAValue<float>("team", 11, "Speed"), 2.5f);
  // The lookup gives null without complaint; it is the read of Speed from that null row that
  // fails, so the message names the field and not the row.
  EXPECT_EQ(ErrorOf([] { LuaData::DATAValue<float>("team", 7, "Speed"); }),
            "Value failed, table is nil.Speed");
  EXPECT_EQ(LuaData::GlobalDATARow(3).Get<int>("Value"), 250);
  // Global rows are read through one fixed field, Value, as the message expected for row 4 shows.
  EXPECT_EQ(LuaData::GlobalDATAValue<int>(3), 250);
  EXPECT_FALSE(LuaData::GlobalDATARow(4));
  EXPECT_EQ(ErrorOf([] { LuaData::GlobalDATAValue<int>(4); }), "Value failed, table is nil.Value");

  // A lookup that gives nothing at all, or raises, is an error of the caller.
  EXPECT_THAT(ErrorOf([] { LuaData::DATARow("empty", 1); }),
              HasSubstr("DATA.Get returned nothing"));
  // The script's own text must survive the way through the host, and the type checked next marks
  // it as raised by a script.
  EXPECT_THAT(ErrorOf([] { LuaData::DATARow("broken", 1); }), HasSubstr("no such sheet"));
  EXPECT_THROW(LuaData::DATARow("broken", 1), bind::LuaScriptError);

  // The shortcuts name their tables.
  Run("calls = {}");
  // Eval looks into rows directly and never calls DATA.Get, so the log ends up with the three
  // shortcut calls alone, in this order.
  EXPECT_EQ(DataHelper::TroopsData(11), Eval("rows.team[11]"));
  EXPECT_EQ(DataHelper::HeroData(3), Eval("rows.hero[3]"));
  EXPECT_EQ(DataHelper::PassLevelData(1), Eval("rows.passlevel[1]"));
  EXPECT_EQ(Run("return table.concat(calls, ' ')").at(0).As<std::string>(),
            "team:integer:11 hero:integer:3 passlevel:integer:1");
}

TEST_F(LuaDataTest, AMissingGlobalFailsEveryTimeUntilTheScriptsDefineIt) {
  // The second round shows that a failed binding is not remembered as a result: the globals are
  // looked for again and fail the same way.
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(ErrorOf([] { LuaData::DATARow("team", 1); }), "Gamecfg bind lua failed.");
    EXPECT_EQ(ErrorOf([] { LuaData::GlobalDATARow(1); }), "Gamecfg bind lua failed.");
    EXPECT_EQ(ErrorOf([] { LuaData::CfgTable("A.B"); }), "Gamecfg bind lua failed.");
    // GameCfg is bound before the given table is looked at, so the missing global is reported and
    // not the null table.
    EXPECT_EQ(ErrorOf([] { LuaData::CfgValue<int>("x", LuaTable{}); }), "Gamecfg bind lua failed.");
    EXPECT_EQ(ErrorOf([] { LuaData::UIOpen("CombatWin"); }), "Gamecfg bind UI lua failed.");
  }
  EXPECT_FALSE(LuaData::AnyBound());
  // A value of another kind is no table either.
  Run("DATA = 5 GameCfg = 'cfg' UI = true");
  // Each binding is called directly here, since a read stops at the first one that fails.
  EXPECT_EQ(ErrorOf([] { LuaData::_BindData(); }), "Gamecfg bind lua failed.");
  EXPECT_EQ(ErrorOf([] { LuaData::_BindGameCfg(); }), "Gamecfg bind lua failed.");
  EXPECT_EQ(ErrorOf([] { LuaData::_BindUI(); }), "Gamecfg bind UI lua failed.");
  // Table needs no binding.
  Run("Loose = {}");
  EXPECT_TRUE(LuaData::Table("Loose"));

  // No reset is needed after the failures: the first use after the scripts define the tables binds
  // them, and Get answers with the index it was given, 6.
  Run("DATA = { Get = function(name, i) return { n = i } end } GameCfg = { x = 4 }");
  EXPECT_EQ(LuaData::DATAValue<int>("team", 6, "n"), 6);
  EXPECT_EQ(LuaData::CfgValue<int>("x"), 4);
  EXPECT_TRUE(LuaData::AnyBound());
}

TEST_F(LuaDataTest, AFunctionMissingAtBindingStaysMissing) {
  // Get is missing, GetGlobal is present: the table can be bound, and the gap shows when a row is
  // asked for.
  Run("DATA = { GetGlobal = function(i) return { Value = i } end }");
  EXPECT_THAT(ErrorOf([] { LuaData::DATARow("team", 1); }),
              HasSubstr("DATA.Get is not a function"));
  // The table was bound all the same: the other function works, and one added later is not
  // seen, since the host keeps what it found at binding time.
  EXPECT_EQ(LuaData::GlobalDATAValue<int>(8), 8);
  // The flag would turn true if the new function ran; the same error and the untouched flag show
  // that the host did not look at the table again.
  Run("called = false DATA.Get = function() called = true return {} end");
  EXPECT_THAT(ErrorOf([] { LuaData::DATARow("team", 1); }),
              HasSubstr("DATA.Get is not a function"));
  EXPECT_FALSE(Global<bool>("called"));

  // The same rule for the UI calls: each one missing is reported by name when used, and the one
  // present works.
  Run("UI = { Open = function() end }");
  EXPECT_THAT(ErrorOf([] { LuaData::UIClose("Main"); }), HasSubstr("UI.Close is not a function"));
  EXPECT_THAT(ErrorOf([] { LuaData::UICloseAll("Main"); }),
              HasSubstr("UI.CloseAll is not a function"));
  EXPECT_NO_THROW(LuaData::UIOpen("Main"));
}

TEST_F(LuaDataTest, ABindingWhoseFieldReadRaisesBindsNothing) {
  // Both tables are empty and hand out their fields through __index, which raises for the one name
  // held in fail. This makes a read break off in the middle of a binding and lets the test choose
  // where.
  Run(R"(
    fail = "GetGlobal"
    local fields = { Get = function() return { v = 1 } end, GetGlobal = function() end,
                     Open = function(n) opened = n end, Close = function() end,
                     CloseAll = function() end }
    local guarded = { __index = function(_, k)
      if k == fail then error("no " .. k) end
      return fields[k]
    end }
    DATA = setmetatable({}, guarded)
    UI = setmetatable({}, guarded)
  )");
  EXPECT_THAT(ErrorOf([] { LuaData::_BindData(); }), HasSubstr("no GetGlobal"));
  // The table itself was found and a field may have been read already, yet nothing of it may
  // remain bound.
  EXPECT_FALSE(LuaData::AnyBound());
  Run("fail = 'CloseAll'");
  // Opening a window needs Open alone, but the binding fetches CloseAll as well, so the error
  // surfaces here.
  EXPECT_THAT(ErrorOf([] { LuaData::UIOpen("A"); }), HasSubstr("no CloseAll"));
  EXPECT_FALSE(LuaData::AnyBound());
  // An error thrown between pushes must not leave values on the Lua stack, or they would pile up
  // over repeated failures.
  EXPECT_EQ(lua_gettop(Lua().Env().State()), 0);

  // No field name equals nil, so __index now serves them all and the next use can bind from the
  // start.
  Run("fail = nil");
  EXPECT_EQ(LuaData::DATAValue<int>("team", 1, "v"), 1);
  LuaData::UIOpen("B");
  // "B" and not "A": the call that failed to bind never reached the script's Open.
  EXPECT_EQ(Global<std::string>("opened"), "B");
  EXPECT_EQ(lua_gettop(Lua().Env().State()), 0);
}

TEST_F(LuaDataTest, BindingsHoldForTheEnvironmentsLife) {
  // Open logs a second argument to show that the host passes the name alone, and CloseAll returns
  // two values to show that results nobody wants do no harm.
  Run(R"(
    log = {}
    UI = {
      Open = function(name, extra) log[#log + 1] = "open " .. name .. " " .. tostring(extra) end,
      Close = function(name) log[#log + 1] = "close " .. name end,
      CloseAll = function(name) log[#log + 1] = "closeall " .. name return 1, 2 end,
    }
    DATA = { Get = function() return { v = "first" } end }
    GameCfg = { v = "first" }
  )");
  // Binds UI only. DATA and GameCfg have not been used yet, so their bindings are still open.
  LuaData::UIOpen("CombatWin");
  // Whatever the scripts assign afterwards, the host keeps what it bound.
  Run(R"(
    UI.Open = function(name) log[#log + 1] = "replaced " .. name end
    UI = {}
    DATA = { Get = function() return { v = "second" } end }
    GameCfg = { v = "second" }
  )");
  // Goes to the Open that was bound, so the log gets "open" and not "replaced", and Close and
  // CloseAll work although the global UI is empty by now.
  LuaData::UIOpen("CombatLose");
  LuaData::UIClose("CombatWin");
  LuaData::UICloseAll("Main");
  EXPECT_EQ(Run("return table.concat(log, ', ')").at(0).As<std::string>(),
            "open CombatWin nil, open CombatLose nil, close CombatWin, closeall Main");
  // "second", not "first": a global is bound on its first use, and this is the first use of DATA,
  // after the reassignment.
  EXPECT_EQ(LuaData::DATAValue<std::optional<std::string>>("team", 1, "v"), "second");
  EXPECT_EQ(LuaData::CfgValue<std::optional<std::string>>("v"), "second");
  Run("DATA = { Get = function() return { v = 'third' } end } GameCfg = { v = 'third' }");
  // Now that both are bound, the third assignment goes unseen.
  EXPECT_EQ(LuaData::DATAValue<std::optional<std::string>>("team", 1, "v"), "second");
  EXPECT_EQ(LuaData::CfgValue<std::optional<std::string>>("v"), "second");
}

TEST_F(LuaDataTest, ANewEnvironmentBindsAnewAndTheOldOnesBindingsGoWithIt) {
  // UI has Open alone, which is enough to bind, as the functions it lacks matter only when they
  // are called.
  Run("DATA = { Get = function() return { v = 1 } end } GameCfg = { v = 1 } UI = { Open = "
      "function(n) opened = n end }");
  EXPECT_EQ(LuaData::DATAValue<int>("team", 1, "v"), 1);
  EXPECT_EQ(LuaData::CfgValue<int>("v"), 1);
  LuaData::UIOpen("A");
  EXPECT_TRUE(LuaData::AnyBound());

  StopHost();  // disposes the environment: its bindings are dropped with it
  EXPECT_FALSE(LuaData::AnyBound());

  StartHost();
  // The new environment starts without the globals. A binding left over from the old one would
  // answer here, or reach into a disposed state.
  EXPECT_EQ(ErrorOf([] { LuaData::DATARow("team", 1); }), "Gamecfg bind lua failed.");
  Run("DATA = { Get = function() return { v = 2 } end } GameCfg = { v = 2 } UI = { Open = "
      "function(n) opened = n end }");
  // The 2 can only come from the new DATA, as the old one returned 1.
  EXPECT_EQ(LuaData::DATAValue<int>("team", 1, "v"), 2);
  EXPECT_EQ(LuaData::CfgValue<int>("v"), 2);
  LuaData::UIOpen("B");
  EXPECT_EQ(Global<std::string>("opened"), "B");
}

TEST_F(LuaDataTest, WithoutAScriptEnvironmentEveryOperationFails) {
  StopHost();
  // Table needs no binding, but it does need the globals of a running environment, so it fails
  // like the others. The type sets this apart from the binding errors, whose text names Gamecfg.
  EXPECT_THROW(LuaData::Table("GameCfg"), InvalidOperationError);
  EXPECT_THROW(LuaData::DATARow("team", 1), InvalidOperationError);
  EXPECT_THROW(LuaData::UIOpen("A"), InvalidOperationError);
}

}  // namespace
}  // namespace ruvo::testing
