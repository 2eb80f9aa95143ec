// Table readers: the same reads, conversions and errors as LuaTable::Get with the table pushed
// once; metamethods, nesting, failures inside the scope and a disposed environment, each leaving
// the stack as it was.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "bind_fixture.h"

namespace ruvo::bind::testing {
namespace {

using ::testing::HasSubstr;

class TableReaderTest : public BindTest {
 protected:
  LuaTable Table(const std::string& expression) {
    return Run("return " + expression).at(0).AsTable();
  }
  int Top() { return lua_gettop(env.State()); }
};

// The message a read raises (empty when it succeeds).
std::string ErrorOf(const std::function<void()>& read) {
  try {
    read();
  } catch (const std::exception& e) {
    return e.what();
  }
  return {};
}

TEST_F(TableReaderTest, ReadsConvertAndFailExactlyAsGetDoes) {
  const LuaTable t = Table(R"({
    name = 'x', hp = 3, speed = 1.5, big = 1e300, flag = true, text = '12', 10, 20,
    nested = {1, 2}, list = {7, 8}
  })");
  const std::string key = "hp";
  const TableReader row(t);
  EXPECT_EQ(Top(), 1);
  EXPECT_EQ(row.Get<std::string>("name"), "x");
  EXPECT_EQ(row.Get<int>(key), 3);
  EXPECT_EQ(row.Get<int>(std::string_view("hp")), 3);
  EXPECT_EQ(row.Get<float>("speed"), 1.5f);
  EXPECT_EQ(row.Get<int>("text"), 12);  // numeric strings convert, as in Get
  EXPECT_EQ(row.Get<int>(2), 20);
  EXPECT_EQ(row.Get<std::int64_t>(std::int64_t{1}), 10);
  EXPECT_EQ(row.Get<LuaTable>("nested"), t.Get<LuaTable>("nested"));
  EXPECT_EQ(row.Get<std::vector<int>>("list"), (std::vector<int>{7, 8}));
  // Nil reads as empty where the type takes nil.
  EXPECT_FALSE(row.Get("missing"));
  EXPECT_FALSE(row.Get<LuaTable>("missing"));
  EXPECT_EQ(row.Get<std::optional<std::string>>("missing"), std::nullopt);
  EXPECT_EQ(row.Get<std::optional<int>>(99), std::nullopt);
  EXPECT_EQ(Top(), 1);

  // Every failure is Get's, message for message, and leaves only the reader's table.
  struct Case {
    std::function<void()> read;
    std::function<void()> get;
  };
  const Case cases[] = {
      {[&] { row.Get<int>("name"); }, [&] { t.Get<int>("name"); }},
      {[&] { row.Get<int>("missing"); }, [&] { t.Get<int>("missing"); }},
      {[&] { row.Get<int>("speed"); }, [&] { t.Get<int>("speed"); }},
      {[&] { row.Get<float>("big"); }, [&] { t.Get<float>("big"); }},
      {[&] { row.Get<bool>("hp"); }, [&] { t.Get<bool>("hp"); }},
      {[&] { row.Get<std::int8_t>(3); }, [&] { t.Get<std::int8_t>(3); }},
      {[&] { row.Get<std::string>("flag"); }, [&] { t.Get<std::string>("flag"); }},
      {[&] { row.Get<LuaTable>("name"); }, [&] { t.Get<LuaTable>("name"); }},
      {[&] { row.Get<std::vector<int>>("nested2"); }, [&] { t.Get<std::vector<int>>("nested2"); }},
  };
  t.Set(3, 1000);
  for (const Case& c : cases) {
    const std::string expected = ErrorOf(c.get);
    EXPECT_THAT(expected, HasSubstr("field "));
    EXPECT_EQ(ErrorOf(c.read), expected);
    EXPECT_EQ(Top(), 1);
  }
  EXPECT_THROW(row.Get<int>("name"), InvalidCastError);
}

struct Unit : Trackable {
  int hp = 7;
};

TEST_F(TableReaderTest, ABoundObjectTheHostDestroyedReadsAsDestroyed) {
  Class<Unit>(env, "Unit").Field("hp", &Unit::hp);
  const LuaTable t = Table("{}");
  auto unit = std::make_unique<Unit>();
  t.Set("unit", *unit);
  const TableReader row(t);
  EXPECT_EQ(row.Get<Unit*>("unit"), unit.get());
  unit.reset();
  const std::string expected = ErrorOf([&] { t.Get<Unit*>("unit"); });
  EXPECT_THAT(expected, HasSubstr("destroyed Unit"));
  EXPECT_EQ(ErrorOf([&] { row.Get<Unit*>("unit"); }), expected);
  EXPECT_EQ(Top(), 1);
}

TEST_F(TableReaderTest, TablesWithMetatablesGoThroughTheirMetamethods) {
  const LuaTable t = Table(R"(setmetatable({own = 1}, {
    __index = function(_, k) if k == 'bad' then error('no ' .. k) end return k .. '!' end,
  }))");
  const TableReader row(t);
  EXPECT_EQ(row.Get<int>("own"), 1);
  EXPECT_EQ(row.Get<std::string>("x"), "x!");
  EXPECT_EQ(row.Get<std::string>(4), "4!");
  EXPECT_EQ(ErrorOf([&] { row.Get<int>("x"); }), "field 'x': expected integer, got string");
  try {
    row.Get("bad");
    ADD_FAILURE() << "no error";
  } catch (const LuaScriptError& e) {
    EXPECT_THAT(e.Message(), HasSubstr("no bad"));
  }
  EXPECT_EQ(Top(), 1);

  // A metatable given while the reader lives is honoured from the next read on.
  const LuaTable plain = Table("{a = 1}");
  const TableReader later(plain);
  EXPECT_FALSE(later.Get("b"));
  env.SetGlobal("plain", plain);
  Run("setmetatable(plain, {__index = function() error('guarded') end})");
  EXPECT_EQ(later.Get<int>("a"), 1);
  EXPECT_THROW(later.Get("b"), LuaScriptError);
  EXPECT_EQ(Top(), 2);
}

TEST_F(TableReaderTest, ReadersNestAndEndInReverseOrder) {
  const LuaTable t = Table("{inner = {v = 2, deeper = {w = 3}}, v = 1}");
  {
    const TableReader outer(t);
    {
      const TableReader inner(outer.Get<LuaTable>("inner"));  // the temporary handle may go
      EXPECT_EQ(Top(), 2);
      EXPECT_EQ(inner.Get<int>("v"), 2);
      EXPECT_EQ(outer.Get<int>("v"), 1);  // the outer one still reads while covered
      const TableReader deeper(inner.Get<LuaTable>("deeper"));
      EXPECT_EQ(deeper.Get<int>("w"), 3);
      EXPECT_EQ(Top(), 3);
    }
    EXPECT_EQ(Top(), 1);
    EXPECT_EQ(outer.Get<int>("v"), 1);
  }
  EXPECT_EQ(Top(), 0);

  // A failure that leaves the scope takes the reader's table with it.
  try {
    const TableReader row(t);
    row.Get<int>("inner");
    ADD_FAILURE() << "no error";
  } catch (const InvalidCastError&) {
  }
  EXPECT_EQ(Top(), 0);
}

TEST_F(TableReaderTest, EmptyAndDisposedTablesAreRefused) {
  EXPECT_EQ(ErrorOf([] { TableReader row{LuaTable()}; }), "empty LuaTable");

  const LuaTable t = Table("{v = 1}");
  LuaEnv other;
  const LuaTable gone = other.DoString("return {v = 1}")[0].AsTable();
  other.Dispose();
  EXPECT_EQ(ErrorOf([&] { TableReader row(gone); }),
            "LuaTable: the script environment has been disposed");

  // Disposed while a reader lives: reads fail the same way, and its end leaves the closed
  // state alone (the sanitizers see any use of it).
  auto second = std::make_unique<LuaEnv>();
  const LuaTable held = second->DoString("return {v = 1}")[0].AsTable();
  {
    const TableReader row(held);
    EXPECT_EQ(row.Get<int>("v"), 1);
    second->Dispose();
    EXPECT_EQ(ErrorOf([&] { row.Get<int>("v"); }),
              "LuaTable: the script environment has been disposed");
    EXPECT_THROW(row.Get<int>("v"), InvalidOperationError);
    second.reset();  // the environment object itself goes too
  }
  EXPECT_EQ(TableReader(t).Get<int>("v"), 1);
}

TEST_F(TableReaderTest, EndingOutOfOrderIsCaughtInDebugBuilds) {
  const LuaTable t = Table("{v = 1}");
#ifdef NDEBUG
  // Release builds end cleanly: the first reader takes the stack back to where it began.
  std::optional<TableReader> first(std::in_place, t);
  std::optional<TableReader> second(std::in_place, t);
  first.reset();
  EXPECT_EQ(Top(), 0);
  second.reset();
  EXPECT_EQ(Top(), 0);
#else
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(
      {
        std::optional<TableReader> first(std::in_place, t);
        const TableReader second(t);
        first.reset();
      },
      "out of order");
  EXPECT_DEATH(
      {
        const TableReader row(t);
        lua_pushnil(env.State());
      },
      "out of order");
#endif
}

}  // namespace
}  // namespace ruvo::bind::testing
