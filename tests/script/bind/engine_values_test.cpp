// The engine's value types both ways: tables of named numbers in, fresh tables out.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "bind_fixture.h"
#include "script/engine_values_lua.h"

namespace ruvo::bind::testing {
namespace {

using engine::Color;
using engine::Quaternion;
using engine::Vector2;
using engine::Vector2Int;
using engine::Vector3;

struct Values {};

// Most functions echo one value type, so a table goes in and a new one comes out. Keep is the
// exception: it stores the converted value in the fixture, where a test can look at the C++ side
// directly.
class EngineValuesTest : public BindTest {
 protected:
  void SetUp() override {
    Class<Values>(env, "V")
        .StaticFunction("V2", [](Vector2 v) { return v; })
        .StaticFunction("V2I", [](Vector2Int v) { return v; })
        .StaticFunction("V3", [](const Vector3& v) { return v; })
        .StaticFunction("Q", [](Quaternion q) { return q; })
        .StaticFunction("C", [](Color c) { return c; })
        .StaticFunction("Up", [] { return Vector3::Up; })
        .StaticFunction("Path",
                        [] {
                          return std::vector<Vector2Int>{{1, 2}, {3, 4}};
                        })
        .StaticFunction("Keep", [this](const Vector3& v) { kept = v; });
  }
  Vector3 kept;
};

// A field left out takes its type's default. That is 0 for most, but 1 for a quaternion's w and a
// color's a, so V.Q({}) is the identity rotation and V.C({r = 1}) is opaque red.
TEST_F(EngineValuesTest, TablesConvertWithDefaults) {
  const struct {
    const char* call;
    const char* want;  // a Lua expression on the result `r`
  } kCases[] = {
      {"V.V2({x = 1, y = 2})", "r.x == 1 and r.y == 2"},
      {"V.V2({y = 3})", "r.x == 0 and r.y == 3"},
      {"V.V2I({x = 3, y = -4})", "r.x == 3 and r.y == -4 and math.type(r.x) == 'integer'"},
      {"V.V2I({x = 2.0})", "r.x == 2 and r.y == 0"},
      {"V.V3({x = 1.5, z = -2})", "r.x == 1.5 and r.y == 0 and r.z == -2"},
      {"V.V3({x = '2'})", "r.x == 2"},
      {"V.Q({})", "r.x == 0 and r.y == 0 and r.z == 0 and r.w == 1"},
      {"V.Q({w = 0.5, y = 0.5})", "r.w == 0.5 and r.y == 0.5"},
      {"V.C({r = 1})", "r.r == 1 and r.g == 0 and r.b == 0 and r.a == 1"},
      {"V.C({r = 0.5, a = 0})", "r.r == 0.5 and r.a == 0"},
      {"V.V3(setmetatable({}, {__index = {x = 5}}))", "r.x == 0"},  // fields are read raw
      {"V.Up()", "r.x == 0 and r.y == 1 and r.z == 0"},
      {"V.Path()", "#r == 2 and r[2].x == 3 and r[2].y == 4"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.call);
    // The inner function binds the result to r, so the call runs once however many fields are
    // checked: (function(r) return r.x == 0 and r.y == 3 end)(V.V2({y = 3})).
    EXPECT_TRUE(True(std::string("(function(r) return ") + c.want + " end)(" + c.call + ")"));
  }
}

// An integer field can fail in two ways. 1.5 has no integer value at all, while 2^40 is a float
// with the exact value 1099511627776, so it passes as an integer and is refused only for not
// fitting 32 bits.
TEST_F(EngineValuesTest, MalformedValuesAreClearErrors) {
  const ErrorCase kCases[] = {
      {"V.V3(5)", "V.V3: bad argument 1 (expected Vector3, got integer)"},
      {"V.V3({x = 'a'})",
       "V.V3: bad argument 1 (field 'x' of Vector3: expected number, got string)"},
      {"V.V3({y = {}})", "field 'y' of Vector3: expected number, got table"},
      {"V.V3({z = 1e39})", "field 'z' of Vector3: expected number in single-precision range"},
      {"V.V2I({x = 1.5})", "field 'x' of Vector2Int: expected integer, got number"},
      {"V.V2I({y = 2^40})", "field 'y' of Vector2Int: expected 32-bit integer"},
      {"V.C(nil)", "expected Color, got nil"},
  };
  ExpectErrors(kCases);
}

TEST_F(EngineValuesTest, ValuesTheHostReturnsAreTablesTheScriptMayChange) {
  // The script changes one field of the table it was given and passes it back, so Keep must see
  // the new x of 7 beside the untouched y of 1.
  Run("local v = V.Up(); v.x = 7; V.Keep(v)");
  EXPECT_EQ(kept.x, 7.0f);
  EXPECT_EQ(kept.y, 1.0f);
  EXPECT_TRUE(True("V.Up() ~= V.Up() and V.Up().y == 1"));  // a fresh table each time

  LuaTable t = env.NewTable();
  t.Set("pos", Vector3{1, 2, 3});
  t.Set("tint", Color{0.5f, 0.25f, 0, 1});
  EXPECT_EQ(t.Get<Vector3>("pos").z, 3.0f);
  EXPECT_EQ(t.Get<Color>("tint").g, 0.25f);
  EXPECT_EQ(t.Get<Quaternion>("pos").w, 1.0f);  // any table reads as any value type
  t.Set("half", Vector2{0.5f, 0});
  // 0.5 is not truncated to 0: the host's read throws, under the same rule that refuses 1.5 from a
  // script.
  EXPECT_THROW(t.Get<Vector2Int>("half"), InvalidCastError);
  // The field was stored from the float 2, yet it reads as an integer because its value is whole.
  EXPECT_EQ(t.Get<Vector2Int>("pos").y, 2);
}

}  // namespace
}  // namespace ruvo::bind::testing
