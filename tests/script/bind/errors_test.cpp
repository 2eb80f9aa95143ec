// Errors both ways: C++ exceptions reach scripts as script errors once every destructor has
// run, named after the member and placed at the script's line; script errors (and memory
// errors) reach the host as LuaScriptError with a traceback, and pass back through bound calls
// as the script raised them.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "bind_fixture.h"

namespace ruvo::bind::testing {
namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;

// Counts the living Counted objects. It is shared by every test in the process, so SetUp sets it
// back to 0.
int alive = 0;
struct Counted {
  Counted() { ++alive; }
  // Passing a Counted by value makes a copy that is later destroyed, so the copy must be counted
  // too, or the total would drop below the truth.
  Counted(const Counted&) { ++alive; }
  ~Counted() { --alive; }
};
struct Thrower {};

// Thrower's members fail in different ways: Fail with objects still to destroy, Odd with something
// that is no exception class, Broken from a property getter. Call runs a script function from
// inside a bound call, which lets errors cross the boundary several times.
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
                          // The count goes into the text before unwinding starts, so it includes
                          // the objects that the throw is about to destroy.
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
  // The script's, the argument's and the local; no position: pcall called it, not a script.
  EXPECT_EQ(r[1].As<std::string>(), "Thrower.Fail: boom: x 3");
  EXPECT_EQ(r[2].As<int>(), 1);  // only the script's own object is left
  r.clear();
  // The chunk's local c is unreachable once Run has returned, so a full collection destroys the
  // last object and the count falls from 1 to 0.
  env.CollectGarbage();
  EXPECT_EQ(alive, 0);

  // An int carries no message, so a fixed text stands in for it after the member's name.
  EXPECT_TRUE(True("select(2, pcall(Thrower.Odd)) == 'Thrower.Odd: unknown C++ exception'"));
  // Reading a property is not a call that pcall can make directly, so a script function wraps it.
  // The getter's caller is then script code, which is why this message has a position and the one
  // above has none.
  EXPECT_TRUE(
      True("select(2, pcall(function() return Thrower.Broken end)) == "
           "'test:1: Thrower.Broken: no value'"));
}

TEST_F(ErrorsTest, ScriptErrorsReachTheHostWithMessageAndTraceback) {
  try {
    env.DoString("local function inner() error('bad thing') end\ninner()", "chunk");
    FAIL() << "no error";
  } catch (const ScriptError& base) {
    // The catch takes the base class and the cast finds the derived one, so a host that handles
    // only ScriptError still receives script failures.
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
  // Whole messages are compared, because a part would also match text with an unwanted prefix:
  // "42" is found in "test:1: 42".
  ExpectErrors(kObjects, Match::kWhole);

  try {
    env.DoString("x = = 1", "bad");
    FAIL() << "no error";
  } catch (const LuaScriptError& e) {
    EXPECT_THAT(e.Message(), StartsWith("bad:1:"));
    // The chunk failed to compile, so nothing was running and there is no stack to describe.
    EXPECT_EQ(e.Traceback(), "");
  }
}

TEST_F(ErrorsTest, ErrorsCrossNestedCallsBothWays) {
  // Lua -> host -> Lua error -> host exception -> script error in the outer Lua.
  std::vector<LuaValue> r =
      Run("return pcall(Thrower.Call, function() error('inner failure') end)");
  ASSERT_EQ(r.size(), 2u);
  EXPECT_THAT(r[1].As<std::string>(), HasSubstr("test:1: inner failure"));
  // Here the script function succeeds and it is its result that does not convert, so the error
  // names the function's result and not an argument.
  EXPECT_THAT(Error("Thrower.Call(function() return 'x' end)"),
              HasSubstr("LuaFunction result: expected integer, got string"));
  EXPECT_TRUE(True("Thrower.Call(function() return 5 end) == 5"));
}

// Every kind of member, each failing with a host error of its own.
struct Gadget : Trackable {
  explicit Gadget(int n = 0) : level(n) {}
  int level;
};
// The host owns this gadget while scripts get only a pointer from Held. Drop can therefore destroy
// it under a script that still holds it, which is how the destroyed-object error is reached.
std::unique_ptr<Gadget> held;

class MemberErrorsTest : public ErrorsTest {
 protected:
  void SetUp() override {
    // The base setup must run too: the tests below also use Counted and Thrower.
    ErrorsTest::SetUp();
    held = std::make_unique<Gadget>(5);
    Class<Gadget>(env, "Ruvo.Kit.Gadget")
        .Constructor([](int n) {
          if (n < 0) throw ArgumentOutOfRangeError("level must not be negative");
          return std::make_unique<Gadget>(n);
        })
        .Method("Tune",
                [](Gadget& g, int by) {
                  if (by == 0) throw ArgumentError("nothing to tune");
                  // Returns the new level, so one call shows both that it ran and on which object.
                  return g.level += by;
                })
        .Method("Pick", Overloads([](Gadget&, int) -> int { throw FormatError("no number"); },
                                  [](Gadget&, bool) -> int { throw 7; }))
        .Property(
            "Level",
            [](const Gadget& g) {
              // Only reading fails above 100. The constructor accepts such a level, so Gadget(101)
              // can be built and the error comes from the getter alone.
              if (g.level > 100) throw InvalidOperationError("level unknown");
              return g.level;
            },
            [](Gadget& g, int v) {
              if (v < 0) throw ArgumentOutOfRangeError("a level is not negative");
              g.level = v;
            })
        .StaticProperty(
            "Mode", []() -> int { throw InvalidOperationError("no mode yet"); },
            [](int) { throw NotSupportedError("modes are fixed"); })
        .StaticFunction("Held", [] { return held.get(); })
        .StaticFunction("Drop", [] { held.reset(); });
    Function(env, "Ruvo.Kit.Reset",
             [](const std::string& what) { throw IOError("cannot reset " + what); });
  }
  void TearDown() override {
    ErrorsTest::TearDown();
    // held is a global and outlives the fixture, so it is emptied here to keep a gadget from
    // passing into the next test.
    held.reset();
  }
};

TEST_F(MemberErrorsTest, HostErrorsNameTheMemberAfterTheScriptsPosition) {
  const struct {
    const char* code;
    const char* message;
  } kCases[] = {
      {"Ruvo.Kit.Gadget(-1)", "test:1: Ruvo.Kit.Gadget: level must not be negative"},
      {"Ruvo.Kit.Gadget(1):Tune(0)", "test:1: Ruvo.Kit.Gadget.Tune: nothing to tune"},
      {"local g = Ruvo.Kit.Gadget(1)\n\ng:Tune(0)",
       "test:3: Ruvo.Kit.Gadget.Tune: nothing to tune"},
      {"Ruvo.Kit.Gadget(1):Pick(3)", "test:1: Ruvo.Kit.Gadget.Pick: no number"},
      {"Ruvo.Kit.Gadget(1):Pick(true)", "test:1: Ruvo.Kit.Gadget.Pick: unknown C++ exception"},
      {"return Ruvo.Kit.Gadget(101).Level", "test:1: Ruvo.Kit.Gadget.Level: level unknown"},
      {"Ruvo.Kit.Gadget(1).Level = -1", "test:1: Ruvo.Kit.Gadget.Level: a level is not negative"},
      {"return Ruvo.Kit.Gadget.Mode", "test:1: Ruvo.Kit.Gadget.Mode: no mode yet"},
      {"Ruvo.Kit.Gadget.Mode = 2", "test:1: Ruvo.Kit.Gadget.Mode: modes are fixed"},
      {"Ruvo.Kit.Reset('all')", "test:1: Ruvo.Kit.Reset: cannot reset all"},
      // Conversion errors carry the same prefix.
      {"Ruvo.Kit.Gadget(1):Tune('x')",
       "test:1: Ruvo.Kit.Gadget.Tune: bad argument 1 (expected integer, got string)"},
      {"Ruvo.Kit.Gadget(1).Level = {}",
       "test:1: Ruvo.Kit.Gadget.Level: bad value (expected integer, got table)"},
      {"Ruvo.Kit.Reset()", "test:1: Ruvo.Kit.Reset: expected 1 argument (string), got 0"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.code);
    EXPECT_EQ(Error(c.code), c.message);
  }
}

// The checks run in a fixed order: the type of self, then the argument count, then whether the
// object still exists. g.Tune(2) breaks the first two, as 2 lands in the place of self and no
// argument is left, and the message must speak of self, since a count of 0 would hide the real
// mistake of "." for ":".
TEST_F(MemberErrorsTest, AMethodCalledWithoutItsObjectSaysSoBeforeTheArgumentCount) {
  Run("g = Ruvo.Kit.Gadget(1)");
  constexpr const char* kBadSelf =
      "test:1: calling Ruvo.Kit.Gadget.Tune: self is not a Ruvo.Kit.Gadget (use ':')";
  const char* const kCalls[] = {
      "g.Tune(2)",                           // one argument short
      "Ruvo.Kit.Gadget.Tune()",              // no self at all
      "Ruvo.Kit.Gadget.Tune('x', 1)",        // the right count, but no object first
      "Ruvo.Kit.Gadget.Tune(Counted(), 1)",  // an object of another class
      "Ruvo.Kit.Gadget.Tune(nil, 1)",
  };
  for (const char* call : kCalls) {
    SCOPED_TRACE(call);
    EXPECT_EQ(Error(call), kBadSelf);
  }
  EXPECT_EQ(Error("g.Pick(1)"),
            "test:1: calling Ruvo.Kit.Gadget.Pick: self is not a Ruvo.Kit.Gadget (use ':')");
  // With its object, the count and the destroyed object are reported as before.
  EXPECT_EQ(Error("g:Tune()"),
            "test:1: Ruvo.Kit.Gadget.Tune: expected 1 argument (integer), got 0");
  // A dot call is fine when the object is passed by hand: the level was 1, the failed calls left
  // it alone, and adding 2 gives 3.
  EXPECT_TRUE(True("Ruvo.Kit.Gadget.Tune(g, 2) == 3"));
  Run("h = Ruvo.Kit.Gadget.Held(); Ruvo.Kit.Gadget.Drop()");
  EXPECT_EQ(Error("h:Tune(1)"),
            "test:1: Ruvo.Kit.Gadget.Tune: attempt to use a destroyed Ruvo.Kit.Gadget");
  // The gadget behind h is gone and the argument is missing as well; the count is reported, which
  // fixes its place before the check for a destroyed object.
  EXPECT_EQ(Error("Ruvo.Kit.Gadget.Tune(h)"),
            "test:1: Ruvo.Kit.Gadget.Tune: expected 1 argument (integer), got 0");
}

TEST_F(MemberErrorsTest, ScriptErrorsPassBackThroughBoundCallsAsRaised) {
  // The script's message once, without the bound call's name or the inner traceback.
  EXPECT_EQ(Error("Thrower.Call(function() error('inner failure') end)"), "test:1: inner failure");
  // The inner constructor call adds its position and name once, and the outer Thrower.Call adds
  // nothing on the way out.
  EXPECT_EQ(Error("Thrower.Call(function() Ruvo.Kit.Gadget(-1) end)"),
            "test:1: Ruvo.Kit.Gadget: level must not be negative");
  // Level 0 keeps Lua from adding a position, so a bare "deep" shows that neither of the two bound
  // calls put anything in front.
  EXPECT_EQ(Error("Thrower.Call(function() Thrower.Call(function() error('deep', 0) end) end)"),
            "deep");
  // Error objects that are not strings arrive as the very same value.
  EXPECT_TRUE(True(R"(
    (function()
      local obj = {}
      local ok, e = pcall(Thrower.Call, function() error(obj) end)
      local ok2, n = pcall(Thrower.Call, function() error(42) end)
      local ok3, f = pcall(Thrower.Call, function() error(false) end)
      return not ok and rawequal(e, obj) and not ok2 and math.type(n) == 'integer' and n == 42
             and not ok3 and f == false
    end)())"));
  // The host keeps a raised value only while its error lives.
  Run("weak = setmetatable({}, {__mode = 'v'})");
  // A table with weak values does not keep e alive. If the host held on to the raised table after
  // its exception was gone, weak[1] would survive the collection below.
  EXPECT_EQ(Error("local e = {}; weak[1] = e; Thrower.Call(function() error(e) end)"),
            "(error object is a table value)");
  env.CollectGarbage();
  EXPECT_TRUE(True("weak[1] == nil"));
}

// A Lua value belongs to the state that made it, so an error object cannot be handed to another
// environment. It crosses as text: the table becomes its description, and a string keeps the
// position from its own chunk, "other:1:", with no "test:1:" before it.
TEST_F(MemberErrorsTest, AnotherEnvironmentsErrorIsRaisedAsItsMessage) {
  LuaEnv other;
  Function(env, "Elsewhere", [&other] { other.DoString("error({})", "other"); });
  Function(env, "ElsewhereText", [&other] { other.DoString("error('over there')", "other"); });
  EXPECT_EQ(Error("Elsewhere()"), "(error object is a table value)");
  EXPECT_EQ(Error("ElsewhereText()"), "other:1: over there");
}

TEST_F(ErrorsTest, MemoryErrorsAreScriptErrorsAndTheEnvironmentSurvives) {
  // Leaves 2 << 20, or 2097152 bytes, above what is in use now, so the test does not depend on how
  // much the libraries and bindings take.
  env.SetMemoryLimit(env.MemoryInUse() + (2 << 20));
  EXPECT_EQ(Error("local t = {} for i = 1, 1e8 do t[i] = i end"), "not enough memory");
  // A single request of 100 million bytes, where the loop above reaches the limit by growing a
  // table step by step.
  EXPECT_EQ(Error("return string.rep('x', 1e8)"), "not enough memory");
  // The function is built first and then called through its handle, so the failure also passes
  // through the host's direct call path and not only through a chunk.
  LuaFunction grow =
      Run("return function() local t = {} for i = 1, 1e8 do t[i] = {} end end")[0].AsFunction();
  EXPECT_THROW(grow.Call(), LuaScriptError);
  // Frees what the failed attempts left behind, so the next lines test a working environment and
  // not one still at its limit.
  env.CollectGarbage();
  EXPECT_TRUE(True("1 + 1 == 2"));
  // Values the host pushes may pass the soft limit; they never fail half-way.
  EXPECT_TRUE(True("#Thrower.Big() == 4 << 20"));
  env.SetMemoryLimit(0);
}

}  // namespace
}  // namespace ruvo::bind::testing
