// Who owns what, and that no script can reach freed memory whatever it does.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "bind_fixture.h"

namespace ruvo::bind::testing {
namespace {

using ::testing::HasSubstr;

// Creates, shares, hands over and destroys objects from both the script and the host, and checks
// who frees them and when. Bound static functions move or copy ownership into the global pointers
// below, and the destructor counters show what has died. SetUp starts each test with zero counters
// and empty owners. Where an object held by a script should be gone, the test first forces a
// collection or closes the environment, since dropping the last reference alone frees nothing yet.
int units_destroyed = 0;
int points_destroyed = 0;

struct Unit : Trackable {
  explicit Unit(int h = 1) : hp(h) {}
  ~Unit() override { ++units_destroyed; }
  int Hp() const { return hp; }
  int hp;
};
struct Point {
  Point() = default;
  Point(int a, int b) : x(a), y(b) {}
  Point(const Point&) = default;
  // Copies and temporaries count too, so exact totals suit only scripts that make neither.
  ~Point() { ++points_destroyed; }
  int x = 0;
  int y = 0;
};
struct Line {
  Point a;
};
// Trivially destructible: its inline userdata needs no finalizer until it is shared.
struct Flag {
  Flag() = default;
  bool on = false;
};

// Globals, because Register is static and its lambdas capture nothing, so they have no fixture to
// store into.
std::unique_ptr<Unit> taken_unit;
std::unique_ptr<Point> taken_point;
std::shared_ptr<Point> shared_point;
// Weak, so the host can watch the Flag without keeping it alive.
std::weak_ptr<Flag> shared_flag;

class LifetimeTest : public BindTest {
 protected:
  // Takes the environment as a parameter so that tests can bind the same classes on environments
  // of their own.
  static void Register(LuaEnv& e) {
    Class<Unit>(e, "Ruvo.Unit")
        .Constructor<>()
        .Constructor<int>()
        .Method("Hp", &Unit::Hp)
        .Field("hp", &Unit::hp)
        .StaticFunction("Take", [](std::unique_ptr<Unit> u) { taken_unit = std::move(u); })
        .StaticFunction("TakeWith", [](std::unique_ptr<Unit> u, int) { taken_unit = std::move(u); })
        .StaticFunction("Same", [](const Unit& a, const Unit& b) { return &a == &b; })
        .StaticFunction("Invoke", [](LuaFunction f) { f.Call(); });
    Class<Point>(e, "Point")
        .Constructor<int, int>()
        .Field("x", &Point::x)
        .StaticFunction("Origin", [] { return Point(0, 0); })
        .StaticFunction("Take", [](std::unique_ptr<Point> p) { taken_point = std::move(p); })
        .StaticFunction("Share", [](std::shared_ptr<Point> p) { shared_point = std::move(p); })
        .StaticFunction("Shared", [] { return shared_point; });
    Class<Line>(e, "Line").Constructor<>().Field("a", &Line::a);
    Class<Flag>(e, "Flag")
        .Constructor<>()
        .Field("on", &Flag::on)
        .StaticFunction("Share", [](std::shared_ptr<Flag> f) { shared_flag = f; });
  }
  void SetUp() override {
    units_destroyed = points_destroyed = 0;
    taken_unit.reset();
    taken_point.reset();
    shared_point.reset();
    Register(env);
  }
  void TearDown() override {
    BindTest::TearDown();
    // The owners must be empty before the next test: SetUp zeroes the counters before its own
    // resets, so a leftover object would count as one destruction there.
    taken_unit.reset();
    taken_point.reset();
    shared_point.reset();
  }
};

TEST_F(LifetimeTest, UsingAnObjectTheHostDestroyedIsAScriptErrorNamingTheType) {
  auto u = std::make_unique<Unit>(5);
  // A raw pointer leaves ownership with the host; the script's userdata outlives the Unit after
  // u.reset().
  env.SetGlobal("u", u.get());
  EXPECT_TRUE(True("u:Hp() == 5"));
  u.reset();
  const ErrorCase kUses[] = {
      {"u:Hp()", "Ruvo.Unit.Hp: attempt to use a destroyed Ruvo.Unit"},
      {"return u.hp", "Ruvo.Unit.hp: attempt to use a destroyed Ruvo.Unit"},
      {"u.hp = 1", "Ruvo.Unit.hp: attempt to use a destroyed Ruvo.Unit"},
      {"Ruvo.Unit.Same(u, u)", "Ruvo.Unit.Same: attempt to use a destroyed Ruvo.Unit"},
  };
  ExpectErrors(kUses);
  // Printing and comparing must still work on a destroyed object, so neither may touch the freed
  // Unit.
  EXPECT_TRUE(True("tostring(u) == 'Ruvo.Unit (destroyed)' and rawequal(u, u)"));
}

TEST_F(LifetimeTest, AHostObjectPushedTwiceIsTheSameUserdata) {
  Unit a(1);
  env.SetGlobal("x", &a);
  env.SetGlobal("y", &a);
  // Table lookup goes by userdata identity, so indexing with y finds the entry stored under x only
  // if both are one userdata.
  EXPECT_TRUE(True("rawequal(x, y) and ({[x] = 1})[y] == 1 and Ruvo.Unit.Same(x, y)"));

  // A new object at the address of a destroyed one is not mistaken for it.
  auto first = std::make_unique<Unit>(1);
  env.SetGlobal("old", first.get());
  first.reset();
  // The allocator may well reuse the address just freed. A lookup by address alone would then hand
  // out the userdata of old.
  auto second = std::make_unique<Unit>(2);
  env.SetGlobal("new", second.get());
  EXPECT_TRUE(True("new:Hp() == 2 and not rawequal(old, new)"));
  EXPECT_THAT(Error("old:Hp()"), HasSubstr("destroyed"));
}

TEST_F(LifetimeTest, ObjectsAScriptConstructsDieWithTheirLastReference) {
  // The local Unit and the ten loop Points are unreachable once the chunk ends; only the eleventh
  // Point survives, through the global keep.
  Run("local u = Ruvo.Unit(3); for i = 1, 10 do local p = Point(i, i) end; keep = Point(1, 1)");
  env.CollectGarbage();
  EXPECT_EQ(units_destroyed, 1);
  EXPECT_EQ(points_destroyed, 10);
  Run("keep = nil");
  env.CollectGarbage();
  EXPECT_EQ(points_destroyed, 11);
}

TEST_F(LifetimeTest, FinalizerCalledByHandIsHarmless) {
  // The finalizer runs twice by hand and the collector may run it again, yet the Unit must be
  // destroyed once. debug.getmetatable is needed to reach it, as the plain getmetatable does not
  // expose __gc.
  std::vector<LuaValue> r = Run(R"(
    local u = Ruvo.Unit(1)
    local gc = debug.getmetatable(u).__gc
    gc(u); gc(u)
    return pcall(u.Hp, u)
  )");
  ASSERT_EQ(r.size(), 2u);
  EXPECT_THAT(r[1].As<std::string>(), HasSubstr("attempt to use a destroyed Ruvo.Unit"));
  // Lets go of the result handles before collecting.
  r.clear();
  env.CollectGarbage();
  EXPECT_EQ(units_destroyed, 1);
  EXPECT_THAT(Error("return getmetatable(Ruvo.Unit()).__gc"),
              HasSubstr("Ruvo.Unit has no member '__gc'"));
}

TEST_F(LifetimeTest, ScriptsCannotForgeObjectsOrReachIntoHostFunctions) {
  // Being a userdata is not enough for self: io.stdout, the function's own upvalue and an object
  // of another bound class are all refused. In the Invoke case, level 1 is the script function and
  // level 2 the host function that called it.
  const ErrorCase kAbuse[] = {
      {"Ruvo.Unit.Hp(io.stdout)", "calling Ruvo.Unit.Hp: self is not a Ruvo.Unit (use ':')"},
      {"Ruvo.Unit.Hp(select(2, debug.getupvalue(Ruvo.Unit.Hp, 1)))", "self is not a Ruvo.Unit"},
      {"Ruvo.Unit.Hp(Point(1, 2))", "self is not a Ruvo.Unit"},
      {"debug.getmetatable(Point(1, 2)).__newindex(5, 'x', 1)",
       "Point.x: bad self (expected Point, got integer)"},
      {"debug.getmetatable(Line()).__index(Ruvo.Unit(), 'a')",
       "Line.a: bad self (expected Line, got Ruvo.Unit)"},
      {"debug.setupvalue(Ruvo.Unit.Hp, 1, 5)", "host functions cannot be changed"},
      {"debug.getregistry()", "not available to scripts"},
      {"Ruvo.Unit.Invoke(function() debug.setlocal(2, 1, 0) end)", "host frames cannot be changed"},
      {"assert(load(string.dump(function() end)))", "attempt to load a binary chunk"},
  };
  ExpectErrors(kAbuse);
  // Two operands that are not bound objects must compare as false, without an error.
  EXPECT_TRUE(True("debug.getmetatable(Point(1, 2)).__eq(1, 2) == false"));
  // The script's own frames stay writable: local 1 at level 1 is v, so the result is 2.
  EXPECT_TRUE(True("(function() local v = 1; debug.setlocal(1, 1, 2); return v end)() == 2"));
}

TEST_F(LifetimeTest, HandingObjectsToTheHost) {
  // A Trackable object taken over stays usable while the host keeps it.
  Run("u = Ruvo.Unit(9); Ruvo.Unit.Take(u)");
  env.CollectGarbage();
  // The script still refers to u, but ownership has moved, so the collection destroys nothing.
  EXPECT_EQ(units_destroyed, 0);
  ASSERT_TRUE(taken_unit);
  EXPECT_TRUE(True("u:Hp() == 9"));
  // Destroying the Unit on the host side is what ends the script's access.
  taken_unit.reset();
  EXPECT_THAT(Error("u:Hp()"), HasSubstr("attempt to use a destroyed Ruvo.Unit"));

  // Other objects become unusable to the script once taken.
  Run("p = Point(1, 2); Point.Take(p)");
  // Point is not Trackable and cannot report its end to the script, so access stops at the
  // handover.
  ASSERT_TRUE(taken_point);
  EXPECT_EQ(taken_point->x, 1);
  EXPECT_THAT(Error("return p.x"), HasSubstr("attempt to use a destroyed Point"));

  // A shared object lives while either side holds it, and keeps its identity.
  Run("q = Point(3, 4); Point.Share(q); same = rawequal(q, Point.Shared()); q = nil");
  env.CollectGarbage();
  ASSERT_TRUE(shared_point);
  EXPECT_EQ(shared_point->x, 3);
  EXPECT_TRUE(True("same"));

  // A shared value that needed no finalizer before gets one: the last reference frees it.
  Run("f = Flag(); f.on = true; Flag.Share(f)");
  ASSERT_FALSE(shared_flag.expired());
  EXPECT_TRUE(True("f.on"));
  // The host holds only a weak_ptr, so the Flag expires only if the script's side really releases
  // its share.
  Run("f = nil");
  env.CollectGarbage();
  EXPECT_TRUE(shared_flag.expired());

  // A call that fails takes nothing.
  EXPECT_THAT(Error("v = Ruvo.Unit(4); Ruvo.Unit.TakeWith(v, 'x')"), HasSubstr("bad argument 2"));
  // The first argument fits but 'x' is no int, so v must still own its Unit after the failed call.
  EXPECT_TRUE(True("v:Hp() == 4"));
}

TEST_F(LifetimeTest, ClassesThatAreNotTrackableAreValues) {
  EXPECT_TRUE(True("Point.Origin().x == 0"));
  // Reading l.a gives a copy, so the 5 goes into that copy and l.a.x stays 0. Assigning a whole
  // Point, as below, does change the Line.
  EXPECT_TRUE(True("(function() local l = Line(); l.a.x = 5; return l.a.x end)() == 0"));
  EXPECT_TRUE(True("(function() local l = Line(); l.a = Point(7, 8); return l.a.x end)() == 7"));
}

TEST_F(LifetimeTest, HandlesOutliveTheirEnvironment) {
  auto other = std::make_unique<LuaEnv>();
  Register(*other);
  other->DoString("u = Ruvo.Unit(1); function f() return 1 end; t = {x = 1}");
  LuaFunction f = other->GetGlobal<LuaFunction>("f");
  LuaTable t = other->GetGlobal<LuaTable>("t");
  ScriptCallback<int()> cb(f);
  EXPECT_EQ(cb(), 1);
  other->Dispose();
  // Checked while the LuaEnv object still exists: Dispose alone ends the script's Unit.
  EXPECT_EQ(units_destroyed, 1);  // the script's objects die with the environment
  EXPECT_FALSE(f.Valid());
  EXPECT_THROW(f.Call<int>(), InvalidOperationError);
  EXPECT_THROW(t.Get<int>("x"), InvalidOperationError);
  EXPECT_THROW(cb(), InvalidOperationError);
  EXPECT_THROW(other->DoString("return 1"), InvalidOperationError);
  EXPECT_THROW(Class<Line>(*other, "Line"), InvalidOperationError);
  other.reset();
  // Comparing and dropping handles must work even after the environment object is gone, because t,
  // f and cb are destroyed later than other.
  EXPECT_TRUE(f == cb.Function());
  f = LuaFunction();
}

TEST_F(LifetimeTest, ManyEnvironmentsInSequence) {
  for (int i = 0; i < 25; ++i) {
    LuaEnv e;
    Register(e);
    // Each round makes two Units and one Point. The taken Unit dies at the reset, the rest with e
    // at the end of the round, so 25 rounds give 50 and 25.
    e.DoString("local u = Ruvo.Unit(1); keep = Point(1, 1); Ruvo.Unit.Take(Ruvo.Unit(2))");
    taken_unit.reset();
  }
  EXPECT_EQ(units_destroyed, 50);
  EXPECT_EQ(points_destroyed, 25);
}

}  // namespace
}  // namespace ruvo::bind::testing
