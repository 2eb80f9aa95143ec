// Errors both ways: C++ exceptions reach scripts as script errors once every destructor has
// run; script errors (and memory errors) reach the host as LuaScriptError with a traceback.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "bind_fixture.h"

namespace ruvo::bind::testing {
namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;

int alive = 0;
struct Counted {
  Counted() { ++alive; }
  Counted(const Counted&) { ++alive; }
  ~Counted() { --alive; }
};
struct Thrower {};

class ErrorsTest : public BindTest {
 protected:
  void SetUp() override {
    alive = 0;
    Class<Counted>(env, "Counted").Constructor<>().StaticFunction("Alive", [] { return alive; });
    Class<Thrower>(env, "Thrower")
        .StaticFunction("Fail",
                        [](Counted c, const std::string& s) -> int {
                          Counted local;
                          std::string big(1000, 'x');
                          (void)c;
                          throw ArgumentError("boom: " + s + " " + std::to_string(alive));
                        })
        .StaticFunction("Odd", []() -> int { throw 42; })
        .StaticFunction("Call", [](LuaFunction f) { return f.Call<int>(); })
        .StaticFunction("Big", [] { return Bytes(4 << 20, 7); })
        .StaticProperty("Broken", []() -> int { throw InvalidOperationError("no value"); });
  }
};

TEST_F(ErrorsTest, CppExceptionsBecomeScriptErrorsWithTheSameMessageAfterDestructorsRun) {
  std::vector<LuaValue> r = Run(R"(
    local c = Counted()
    local ok, e = pcall(Thrower.Fail, c, "x")
    return ok, e, Counted.Alive()
  )");
  ASSERT_EQ(r.size(), 3u);
  EXPECT_FALSE(r[0].As<bool>());
  EXPECT_EQ(r[1].As<std::string>(), "boom: x 3");  // the script's, the argument's and the local
  EXPECT_EQ(r[2].As<int>(), 1);                    // only the script's own object is left
  r.clear();
  env.CollectGarbage();
  EXPECT_EQ(alive, 0);

  EXPECT_TRUE(True("select(2, pcall(Thrower.Odd)) == 'unknown C++ exception'"));
  EXPECT_TRUE(True("select(2, pcall(function() return Thrower.Broken end)) == 'no value'"));
}

TEST_F(ErrorsTest, ScriptErrorsReachTheHostWithMessageAndTraceback) {
  try {
    env.DoString("local function inner() error('bad thing') end\ninner()", "chunk");
    FAIL() << "no error";
  } catch (const ScriptError& base) {
    const auto* e = dynamic_cast<const LuaScriptError*>(&base);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->Message(), "chunk:1: bad thing");
    EXPECT_THAT(e->Traceback(), StartsWith("stack traceback:"));
    EXPECT_THAT(e->Traceback(), HasSubstr("chunk:1: in local 'inner'"));
    EXPECT_THAT(e->what(), StartsWith("chunk:1: bad thing\nstack traceback:"));
  }

  const ErrorCase kObjects[] = {
      {"error({})", "(error object is a table value)"},
      {"error(setmetatable({}, {__tostring = function() return 'custom' end}))", "custom"},
      {"error(42)", "42"},
      {"error('plain', 0)", "plain"},
  };
  ExpectErrors(kObjects, Match::kWhole);

  try {
    env.DoString("x = = 1", "bad");
    FAIL() << "no error";
  } catch (const LuaScriptError& e) {
    EXPECT_THAT(e.Message(), StartsWith("bad:1:"));
    EXPECT_EQ(e.Traceback(), "");
  }
}

TEST_F(ErrorsTest, ErrorsCrossNestedCallsBothWays) {
  // Lua -> host -> Lua error -> host exception -> script error in the outer Lua.
  std::vector<LuaValue> r =
      Run("return pcall(Thrower.Call, function() error('inner failure') end)");
  ASSERT_EQ(r.size(), 2u);
  EXPECT_THAT(r[1].As<std::string>(), HasSubstr("test:1: inner failure"));
  EXPECT_THAT(Error("Thrower.Call(function() return 'x' end)"),
              HasSubstr("LuaFunction result: expected integer, got string"));
  EXPECT_TRUE(True("Thrower.Call(function() return 5 end) == 5"));
}

TEST_F(ErrorsTest, MemoryErrorsAreScriptErrorsAndTheEnvironmentSurvives) {
  env.SetMemoryLimit(env.MemoryInUse() + (2 << 20));
  EXPECT_EQ(Error("local t = {} for i = 1, 1e8 do t[i] = i end"), "not enough memory");
  EXPECT_EQ(Error("return string.rep('x', 1e8)"), "not enough memory");
  LuaFunction grow =
      Run("return function() local t = {} for i = 1, 1e8 do t[i] = {} end end")[0].AsFunction();
  EXPECT_THROW(grow.Call(), LuaScriptError);
  env.CollectGarbage();
  EXPECT_TRUE(True("1 + 1 == 2"));
  // Values the host pushes may pass the soft limit; they never fail half-way.
  EXPECT_TRUE(True("#Thrower.Big() == 4 << 20"));
  env.SetMemoryLimit(0);
}

}  // namespace
}  // namespace ruvo::bind::testing
