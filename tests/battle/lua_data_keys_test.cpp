// The names a row reader pushes as strings it interned once: always the string the name spells
// at the time of the read, whatever its address held before, in whichever environment the row
// lives, and still with a row's metatable honoured.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <optional>
#include <string>

#include "battle/lua_data.h"
#include "common/errors.h"
#include "script/bind/bind.h"

namespace ruvo::testing {
namespace {

using bind::LuaTable;
using Ruvo::CombatLogic::LuaData;

LuaTable Row(bind::LuaEnv& env, const std::string& expression) {
  return env.DoString("return " + expression, "row")[0].AsTable();
}

TEST(LuaDataKeys, ANameIsReadForWhatItSpellsNow) {
  bind::LuaEnv env;
  const LuaTable row = Row(env, "{ HP = 7, ID = 3, Speed = 2.5, [string.rep('k', 40)] = 9 }");
  const LuaData::RowReader reader(row);
  char name[3] = "HP";
  EXPECT_EQ(reader.Value<int>(name), 7);
  EXPECT_EQ(reader.Value<int>(name), 7) << "again, through the interned string";
  std::memcpy(name, "ID", 3);  // the same address and length, another name
  EXPECT_EQ(reader.Value<int>(name), 3);
  EXPECT_EQ(reader.Value<int>(name), 3);
  char buffer[8] = "HP";  // a name shorter than its array
  EXPECT_EQ(reader.Value<int>(buffer), 7);
  std::strcpy(buffer, "Speed");
  EXPECT_FLOAT_EQ(reader.Value<float>(buffer), 2.5f);
  std::strcpy(buffer, "None");
  EXPECT_EQ(reader.Value<std::optional<std::string>>(buffer), std::nullopt);
  const std::string longName(40, 'k');  // longer than any interned name
  EXPECT_EQ(reader.Value<int>(longName.c_str()), 9);
  EXPECT_EQ(reader.Value<int>("HP"), 7);
}

TEST(LuaDataKeys, RowsOfTwoEnvironmentsReadAlternatelyAndAfterOneIsGone) {
  auto first = std::make_unique<bind::LuaEnv>();
  bind::LuaEnv second;
  const LuaTable a = Row(*first, "{ HP = 1, Asset = 'first' }");
  const LuaTable b = Row(second, "{ HP = 2, Asset = 'second' }");
  for (int round = 0; round < 3; ++round) {
    {
      const LuaData::RowReader r(a);
      EXPECT_EQ(r.Value<int>("HP"), 1);
      EXPECT_EQ(r.Value<std::optional<std::string>>("Asset"), "first");
    }
    {
      const LuaData::RowReader r(b);
      EXPECT_EQ(r.Value<int>("HP"), 2);
      EXPECT_EQ(r.Value<std::optional<std::string>>("Asset"), "second");
    }
  }
  {
    const LuaData::RowReader r(a);
    EXPECT_EQ(r.Value<int>("HP"), 1);
    first.reset();  // disposed while the reader lives
    EXPECT_THROW(r.Value<int>("HP"), InvalidOperationError);
  }
  const LuaData::RowReader r(b);
  EXPECT_EQ(r.Value<int>("HP"), 2);
}

TEST(LuaDataKeys, ARowWithAMetatableIsStillReadThroughIt) {
  bind::LuaEnv env;
  const LuaTable row = Row(env, "setmetatable({ ID = 4 }, { __index = { HP = 5 } })");
  const LuaData::RowReader reader(row);
  EXPECT_EQ(reader.Value<int>("HP"), 5);
  EXPECT_EQ(reader.Value<int>("ID"), 4);
  const LuaTable failing =
      Row(env, "setmetatable({}, { __index = function() error('no field') end })");
  const LuaData::RowReader failingReader(failing);
  EXPECT_THROW(failingReader.Value<int>("HP"), ruvo::Error);
}

}  // namespace
}  // namespace ruvo::testing
