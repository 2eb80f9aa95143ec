// Table and function handles: access with conversion, lifetime while held, equality, calls and
// callbacks of every kind.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <tuple>
#include <unordered_set>

#include "bind_fixture.h"

namespace ruvo::bind::testing {
namespace {

using ::testing::HasSubstr;

// Binds a few static functions that store script callbacks and handles in a host-side Registry,
// then runs Lua snippets and checks both sides. SetUp registers the classes; each fixture test
// gets values from Run as table, function or value handles, uses them from C++, and looks at the
// script's side with True or Error. Callbacks that a script registers land in reg, where the test
// body calls them as host code would. The closing LifeTokenTest uses no script and checks the
// liveness token of a Trackable object under two threads.
struct Event : Trackable {
  int id = 0;
};

struct Registry {
  // Kept as ScriptCallback because Add and Remove compare handlers, and two std::function objects
  // cannot be compared with each other.
  std::vector<ScriptCallback<void(LuaValue, Event&)>> handlers;
  std::function<void(LuaValue)> on_object;
  std::function<void()> action;
  std::function<int(int)> timer;
  std::vector<LuaFunction> seen;
};

class HandlesTest : public BindTest {
 protected:
  void SetUp() override {
    Class<Event>(env, "Event").Field("id", &Event::id);
    Class<Registry>(env, "Reg")
        .StaticFunction(
            "Add",
            [this](ScriptCallback<void(LuaValue, Event&)> h) {
              // Equality means the same script function, so adding one function twice stores one
              // entry.
              if (std::find(reg.handlers.begin(), reg.handlers.end(), h) == reg.handlers.end())
                reg.handlers.push_back(std::move(h));
            })
        .StaticFunction("Remove",
                        [this](const ScriptCallback<void(LuaValue, Event&)>& h) {
                          // std::remove moves the kept handlers forward and erase cuts off the
                          // tail. A handler that was never added changes nothing, since remove
                          // then returns end().
                          reg.handlers.erase(
                              std::remove(reg.handlers.begin(), reg.handlers.end(), h),
                              reg.handlers.end());
                        })
        .StaticFunction("OnObject",
                        [this](std::function<void(LuaValue)> f) { reg.on_object = std::move(f); })
        .StaticFunction("OnAction", [this](std::function<void()> f) { reg.action = std::move(f); })
        .StaticFunction("OnTimer", [this](std::function<int(int)> f) { reg.timer = std::move(f); })
        .StaticFunction("See", [this](LuaFunction f) { reg.seen.push_back(std::move(f)); })
        .StaticFunction(
            "Adder",
            [] { return std::function<int(int, int)>([](int a, int b) { return a + b; }); })
        .StaticFunction("Timer", [this] { return reg.timer; });
  }

  // The bound lambdas reach this through the captured fixture pointer. As a member of the derived
  // class it is destroyed before anything BindTest holds.
  Registry reg;
};

TEST_F(HandlesTest, TableFieldsByNameAndIndexWithConversion) {
  // Positional entries take indices 1 to 3 wherever the named ones stand, so index 2 reads 20 and
  // Length gives 3.
  LuaTable t = Run("return {name = 'x', hp = 3, 10, 20, 30, nested = {1, 2}}")[0].AsTable();
  ASSERT_TRUE(t);
  EXPECT_EQ(t.Get<std::string>("name"), "x");
  EXPECT_EQ(t.Get<int>(2), 20);
  EXPECT_EQ(t.Length(), 3u);
  EXPECT_EQ(t.Get<LuaTable>("nested").Get<int>(2), 2);
  // LuaValue accepts nil, so a missing field reads as an empty value instead of raising a cast
  // error.
  EXPECT_FALSE(t.Get<LuaValue>("missing"));
  EXPECT_FALSE(t.Function("name"));  // not a function
  t.Set("hp", 4);
  // Index 4 follows directly after 3, so the sequence has no gap and #t becomes 4.
  t.Set(4, "forty");
  t.Set("list", std::vector<int>{7, 8});
  env.SetGlobal("t", t);
  EXPECT_TRUE(True("t.hp == 4 and t[4] == 'forty' and t.list[2] == 8 and #t == 4"));

  try {
    t.Get<int>("name");
    FAIL() << "no error";
  } catch (const InvalidCastError& e) {
    EXPECT_STREQ(e.what(), "field 'name': expected integer, got string");
  }
  // 1000 is an integer but does not fit int8_t. The read has to fail on range, where a plain
  // narrowing would give -24.
  t.Set(1, 1000);
  // The lambda is called on the spot to turn the exception into its text. If nothing is thrown it
  // returns an empty string, which fails the match.
  EXPECT_THAT(
      [&] {
        try {
          t.Get<std::int8_t>(1);
        } catch (const InvalidCastError& e) {
          return std::string(e.what());
        }
        return std::string();
      }(),
      HasSubstr("field [1]: expected integer in [-128, 127], got 1000"));

  // Lua promises no traversal order, so the checks use the count and the sum, not positions.
  std::vector<std::pair<LuaValue, LuaValue>> pairs =
      Run("return {a = 1, b = 2}")[0].AsTable().Pairs();
  int sum = 0;
  for (const auto& [k, v] : pairs) sum += v.As<int>();
  EXPECT_EQ(pairs.size(), 2u);
  EXPECT_EQ(sum, 3);
}

TEST_F(HandlesTest, TablesWithMetatablesGoThroughTheirMetamethods) {
  // The returned table is empty and stays empty: reads fall to __index and writes land in log,
  // which comes back as the second result.
  std::vector<LuaValue> r = Run(R"(
    local log = {}
    return setmetatable({}, {
      __index = function(_, k) if k == 'bad' then error('no ' .. k) end return k .. '!' end,
      __newindex = function(_, k, v) rawset(log, k, v) end,
      __len = function() return 7 end,
    }), log)");
  ASSERT_EQ(r.size(), 2u);
  LuaTable t = r[0].AsTable();
  LuaTable log = r[1].AsTable();
  EXPECT_EQ(t.Get<std::string>("x"), "x!");
  // The raw length would be 0, so 7 can come only from __len.
  EXPECT_EQ(t.Length(), 7u);
  t.Set("y", 1);
  EXPECT_EQ(log.Get<int>("y"), 1);
  EXPECT_EQ(t.Get<std::string>("y"), "y!");  // went to __newindex, not into the table
  try {
    t.Get<LuaValue>("bad");
    FAIL() << "no error";
  } catch (const LuaScriptError& e) {
    // error() puts the chunk position before its text, hence a substring match.
    EXPECT_THAT(e.Message(), HasSubstr("no bad"));
  }
}

TEST_F(HandlesTest, AValueLivesWhileAHandleHoldsIt) {
  // Mode 'v' makes the values weak: a slot turns nil after a collection unless something else,
  // here a host handle, still refers to its value.
  Run("weak = setmetatable({}, {__mode = 'v'}); weak[1] = {}; weak[2] = function() end");
  LuaValue table = Run("return weak[1]")[0];
  LuaValue fn = Run("return weak[2]")[0];
  env.CollectGarbage();
  EXPECT_TRUE(True("weak[1] ~= nil and weak[2] ~= nil"));
  LuaValue copy = table;
  // Assigning an empty LuaValue drops this handle's hold; copy has a hold of its own.
  table = LuaValue();
  env.CollectGarbage();
  EXPECT_TRUE(True("weak[1] ~= nil"));  // the copy still holds it
  copy = LuaValue();
  fn = LuaValue();
  env.CollectGarbage();
  EXPECT_TRUE(True("weak[1] == nil and weak[2] == nil"));

  // A handle dropped on another thread is released on the environment's own thread.
  LuaValue far = Run("weak[3] = {}; return weak[3]")[0];
  // The lambda is mutable so that it can clear its captured handle on the new thread, and join()
  // makes sure this has happened before the collection.
  std::thread([moved = std::move(far)]() mutable { moved = LuaValue(); }).join();
  env.CollectGarbage();  // releases, then collects
  env.CollectGarbage();
  EXPECT_TRUE(True("weak[3] == nil"));
}

TEST_F(HandlesTest, HandlesToTheSameValueCompareEqual) {
  // The first two handles are made separately for one function. The third function has the same
  // empty body but is a different value.
  Run("local f = function() end; Reg.See(f); Reg.See(f); Reg.See(function() end)");
  ASSERT_EQ(reg.seen.size(), 3u);
  EXPECT_EQ(reg.seen[0], reg.seen[1]);
  EXPECT_NE(reg.seen[0], reg.seen[2]);
  // The set needs a hash that agrees with equality: three handles shrink to two elements.
  std::unordered_set<LuaFunction> set(reg.seen.begin(), reg.seen.end());
  EXPECT_EQ(set.size(), 2u);
  // Strings compare by content, 1 equals 1.0 as in Lua, and nil equals a default-made LuaValue.
  std::vector<LuaValue> v = Run("return 'text', 'text', 1, 1.0, 2, {}, nil");
  EXPECT_EQ(v[0], v[1]);
  EXPECT_EQ(v[2], v[3]);
  EXPECT_NE(v[2], v[4]);
  EXPECT_NE(v[0], v[5]);
  EXPECT_EQ(v[6], LuaValue());
}

TEST_F(HandlesTest, CallsWithResultsOfEveryShape) {
  // Strings give one result and numbers give three, the last of them nil.
  LuaFunction f = Run(R"(return function(a, b)
    if type(a) == 'string' then return a .. b end
    return a + b, a .. '/' .. b, nil
  end)")[0]
                      .AsFunction();
  // Takes the first of three results; the tuple below takes the first two.
  EXPECT_EQ(f.Call<int>(2, 3), 5);
  auto [sum, text] = f.Call<std::tuple<double, std::string>>(1.5, 2);
  EXPECT_EQ(sum, 3.5);
  EXPECT_EQ(text, "1.5/2");
  // The trailing nil counts as a result, so the size is 3.
  EXPECT_EQ(f.CallMulti(1, 1).size(), 3u);
  f.Call(1, 2);  // results dropped
  EXPECT_EQ(f.Call<std::string>("a", "b"), "ab");
  LuaFunction none = Run("return function() end")[0].AsFunction();
  EXPECT_TRUE(none.CallMulti().empty());
  // A call without results reads as nil: optional<int> accepts that, plain int does not.
  EXPECT_EQ(none.Call<std::optional<int>>(), std::nullopt);
  EXPECT_THROW(none.Call<int>(), InvalidCastError);
  EXPECT_THROW(LuaFunction().Call(), InvalidOperationError);
  EXPECT_EQ(env.CallGlobal<std::string>("tostring", 12), "12");
  EXPECT_THROW(env.CallGlobal("no_such_function"), InvalidOperationError);
}

TEST_F(HandlesTest, ScriptFunctionsAsHostCallbacks) {
  Run(R"(
    got = {}
    function handler(sender, e) got[#got + 1] = sender .. ':' .. e.id; e.id = e.id + 1 end
    Reg.Add(handler); Reg.Add(handler)
    Reg.OnObject(function(o) got.object = o end)
    Reg.OnAction(function() got.action = true end)
    Reg.OnTimer(function(sn) return sn * 10 end)
  )");
  ASSERT_EQ(reg.handlers.size(), 1u);  // the same function gives an equal callback
  Event e;
  e.id = 5;
  reg.handlers[0](LuaValue(Run("return 'sender'")[0]), e);
  EXPECT_EQ(e.id, 6);  // the script got the host's object itself
  reg.on_object(Run("return 42")[0]);
  reg.action();
  EXPECT_EQ(reg.timer(3), 30);
  EXPECT_TRUE(True("got[1] == 'sender:5' and got.object == 42 and got.action"));

  // The script value is converted to a new callback here, which finds the stored one by equality.
  Run("Reg.Remove(handler)");
  EXPECT_TRUE(reg.handlers.empty());

  // The script function went to the host as a std::function, back to the script, and out again,
  // and is still recognised as the same function.
  std::function<int(int)> again = Run("return Reg.Timer()")[0].As<std::function<int(int)>>();
  EXPECT_TRUE(SameScriptFunction(again, reg.timer));
  EXPECT_TRUE(True("Reg.Timer() == Reg.Timer() and Reg.Adder()(2, 3) == 5"));
  // Adder returns a host lambda, yet its arguments are checked as for a bound function.
  EXPECT_THAT(Error("Reg.Adder()(2, 'x')"),
              HasSubstr("bad argument 2 (expected integer, got string)"));

  LuaFunction failing = Run("return function() error('in callback') end")[0].AsFunction();
  ScriptCallback<void()> cb(failing);
  EXPECT_THROW(cb(), LuaScriptError);
}

}  // namespace
}  // namespace ruvo::bind::testing

namespace ruvo::bind::testing {
namespace {

// An object's liveness token is made at the first request; two threads asking at once get the
// same one, and it reports the object's end to both.
TEST(LifeTokenTest, TheFirstRequestsFromTwoThreadsShareOneToken) {
  // Only the first request on an object makes the token, so each round needs a new object to give
  // the threads another chance to collide.
  for (int round = 0; round < 50; ++round) {
    auto object = std::make_unique<Event>();
    LifeRef a;
    LifeRef b;
    std::thread first([&] { a = object->Life(); });
    std::thread second([&] { b = object->Life(); });
    // Both threads must end before a and b are read, since nothing else orders those accesses.
    first.join();
    second.join();
    ASSERT_EQ(a.Token(), b.Token());
    EXPECT_TRUE(a.Alive());
    // The refs outlive the object on purpose: each must report its end.
    object.reset();
    EXPECT_FALSE(a.Alive());
    EXPECT_FALSE(b.Alive());
  }
}

}  // namespace
}  // namespace ruvo::bind::testing
