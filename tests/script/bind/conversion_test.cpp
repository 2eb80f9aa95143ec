// Every built-in conversion, both directions, and the errors a script sees when a value does
// not convert: each names the member, the argument and what was expected.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "bind_fixture.h"

namespace ruvo::bind::testing {
namespace {

using ::testing::HasSubstr;

// The 8-bit unsigned base decides the range a script value must fit: 256 is refused with "in [0,
// 255]". kB is 200, above the signed 8-bit maximum of 127, so a conversion that went through a
// signed byte would turn it into -56 and fail the Mode case.
enum class Mode : std::uint8_t { kA = 1, kB = 200 };
// Empty on purpose: it only gives the static functions below a class name to hang from.
struct Echo {};

// Most functions here hand their argument straight back, so one script call covers both
// directions: the argument is read from Lua, then the result is pushed to it.
class ConversionTest : public BindTest {
 protected:
  // The parameter type alone picks the conversion, and so the range and the wording of an error.
  // Opt does not echo: it doubles a present value and answers -1 for an absent one, so 4 gives 8
  // and nil gives -1. Huge takes no argument because U64 accepts script integers only up to
  // 9223372036854775807, so a script could not pass its value in.
  void SetUp() override {
    Class<Echo>(env, "Echo")
        .StaticFunction("I8", [](std::int8_t v) { return v; })
        .StaticFunction("U8", [](std::uint8_t v) { return v; })
        .StaticFunction("I16", [](std::int16_t v) { return v; })
        .StaticFunction("U16", [](std::uint16_t v) { return v; })
        .StaticFunction("I32", [](std::int32_t v) { return v; })
        .StaticFunction("U32", [](std::uint32_t v) { return v; })
        .StaticFunction("I64", [](std::int64_t v) { return v; })
        .StaticFunction("U64", [](std::uint64_t v) { return v; })
        .StaticFunction("Huge", [] { return std::numeric_limits<std::uint64_t>::max(); })
        .StaticFunction("F32", [](float v) { return v; })
        .StaticFunction("F64", [](double v) { return v; })
        .StaticFunction("Bool", [](bool v) { return v; })
        .StaticFunction("Str", [](const std::string& v) { return v; })
        .StaticFunction("View", [](std::string_view v) { return std::string(v); })
        .StaticFunction("Bytes", [](const Bytes& v) { return v; })
        .StaticFunction("ByteCount", [](const Bytes& v) { return v.size(); })
        .StaticFunction("Mode", [](Mode m) { return m; })
        .StaticFunction("Opt", [](std::optional<int> v) { return v ? *v * 2 : -1; })
        .StaticFunction("Seq", [](const std::vector<int>& v) { return v; })
        .StaticFunction("Strings", [](std::vector<std::string> v) { return v; })
        .StaticFunction("Map", [](const std::map<std::string, int>& m) { return m; })
        .StaticFunction("Three", [] { return std::make_tuple(1, std::string("two"), true); })
        .StaticFunction("Nothing", [] { return std::optional<int>(); })
        .StaticFunction("Two", [](int a, const std::string& b) { return b + std::to_string(a); });
  }
};

// `want` is a Lua expression equal to the result, or "!" and a part of the error message.
struct Case {
  // One Lua expression, not a statement: the test puts "return " before it or parentheses around
  // it.
  const char* expr;
  const char* want;
};

// Integer cases sit in pairs at each limit, the last value accepted and the first refused. Some
// rows need Lua's number rules: 2^63 is a float, because ^ always yields one, and it lies outside
// the 64-bit range, so I64 reports "got number" rather than a range. Huge returns 2^64 - 1, which
// no Lua integer holds; it arrives as the nearest float, 2.0^64. The 2^53 row compares with
// tostring so that it does not depend on how Lua prints floats.
const Case kCases[] = {
    {"Echo.I8(127)", "127"},
    {"Echo.I8(-128)", "-128"},
    {"Echo.I8(3.0)", "3"},
    {"Echo.I8(128)", "!Echo.I8: bad argument 1 (expected integer in [-128, 127], got 128)"},
    {"Echo.I8(-129)", "!(expected integer in [-128, 127], got -129)"},
    {"Echo.I8(2.5)", "!Echo.I8: bad argument 1 (expected integer, got number)"},
    {"Echo.I8('3')", "3"},  // numeric strings convert, as in Lua's own libraries
    {"Echo.I8('x')", "!Echo.I8: bad argument 1 (expected integer, got string)"},
    {"Echo.U8(255)", "255"},
    {"Echo.U8(256)", "!(expected integer in [0, 255], got 256)"},
    {"Echo.U8(-1)", "!(expected integer in [0, 255], got -1)"},
    {"Echo.I16(-32768)", "-32768"},
    {"Echo.I16(32768)", "!in [-32768, 32767]"},
    {"Echo.U16(65535)", "65535"},
    {"Echo.U16(65536)", "!in [0, 65535]"},
    {"Echo.I32(2147483647)", "2147483647"},
    {"Echo.I32(2147483648)", "!in [-2147483648, 2147483647]"},
    {"Echo.U32(4294967295)", "4294967295"},
    {"Echo.U32(4294967296)", "!in [0, 4294967295]"},
    {"Echo.I64(math.mininteger)", "math.mininteger"},
    {"Echo.I64(2^63)", "!(expected integer, got number)"},
    {"Echo.U64(math.maxinteger)", "math.maxinteger"},
    {"Echo.U64(-1)", "!in [0, 9223372036854775807]"},
    {"Echo.Huge()", "2.0^64"},
    {"math.type(Echo.F32(3))", "'float'"},
    {"Echo.F32(0.5)", "0.5"},
    {"Echo.F32(1/0)", "1/0"},
    {"Echo.F32(1e39)", "!Echo.F32: bad argument 1 (expected number in single-precision range"},
    {"Echo.F64(1e300)", "1e300"},
    {"Echo.F64('1.5')", "1.5"},
    {"Echo.F64('one')", "!(expected number, got string)"},
    {"Echo.Bool(false)", "false"},
    {"Echo.Bool(nil)", "!(expected boolean, got nil)"},
    {"Echo.Bool(0)", "!(expected boolean, got integer)"},
    {"Echo.Str('a\\0b')", "'a\\0b'"},
    {"Echo.Str(12)", "'12'"},
    {"Echo.Str(1.5)", "'1.5'"},
    {"Echo.Str(2^53)", "tostring(2^53)"},
    {"Echo.Str({})", "!(expected string, got table)"},
    {"Echo.View('xy')", "'xy'"},
    {"Echo.View(1)", "!(expected string, got integer)"},
    {"Echo.Bytes('\\0\\1\\255')", "'\\0\\1\\255'"},
    {"Echo.ByteCount('\\0\\0\\0\\0')", "4"},
    {"Echo.Bytes(true)", "!(expected bytes, got boolean)"},
    {"Echo.Mode(200)", "200"},
    {"Echo.Mode(256)", "!in [0, 255]"},
    {"Echo.Opt(nil)", "-1"},
    {"Echo.Opt()", "-1"},
    {"Echo.Opt(4)", "8"},
    {"Echo.Opt('x')", "!(expected integer, got string)"},
    {"Echo.Opt({})", "!(expected integer, got table)"},
    {"Echo.Opt(1, 2)", "!Echo.Opt: expected 0 to 1 arguments (integer or nil), got 2"},
    {"table.concat(Echo.Seq({3, 2, 1}), ',')", "'3,2,1'"},
    {"#Echo.Seq({})", "0"},
    {"Echo.Seq({1, 'x'})", "!Echo.Seq: bad argument 1 (element 2: expected integer, got string)"},
    {"Echo.Seq(5)", "!(expected table, got integer)"},
    {"Echo.Strings({'a', 'b'})[2]", "'b'"},
    {"Echo.Map({a = 1, b = 2}).b", "2"},
    {"Echo.Map({a = 'x'})", "!(entry: expected integer, got string)"},
    {"select('#', Echo.Three())", "3"},
    {"select(2, Echo.Three())", "'two'"},
    {"select(3, Echo.Three())", "true"},
    {"Echo.Nothing()", "nil"},
    {"Echo.Two(1, 'a')", "'a1'"},
    {"Echo.I8()", "!Echo.I8: expected 1 argument (integer), got 0"},
    {"Echo.I8(1, 2)", "!Echo.I8: expected 1 argument (integer), got 2"},
    {"Echo.Two(1)", "!Echo.Two: expected 2 arguments (integer, string), got 1"},
};

TEST_F(ConversionTest, EveryConversionAndItsErrors) {
  for (const Case& c : kCases) {
    // All rows share the two checks below, so the trace is what tells which expression failed.
    SCOPED_TRACE(c.expr);
    if (c.want[0] == '!') {
      // Skipping the "!" leaves the text to look for. It may be any part of the message, so a row
      // can leave out the "Echo.I8:" prefix or stop before the closing parenthesis.
      EXPECT_THAT(Error(std::string("return ") + c.expr), HasSubstr(c.want + 1));
    } else {
      // The parentheses keep both sides whole around == and cut a call to its first result. Lua
      // finds 3 == 3.0 true, so this check cannot see whether a number is an integer or a float;
      // the math.type row covers that.
      EXPECT_TRUE(True(std::string("(") + c.expr + ") == (" + c.want + ")"));
    }
  }
}

TEST_F(ConversionTest, ErrorsCarryTheScriptPosition) {
  EXPECT_EQ(Error("\n\nEcho.I8(1000)"),
            "test:3: Echo.I8: bad argument 1 (expected integer in [-128, 127], got 1000)");
}

// No bound function takes part here: the host writes through a table handle, a script checks the
// values, and the host reads the same fields back.
TEST_F(ConversionTest, HostValuesConvertBackExactly) {
  LuaTable t = env.NewTable();
  t.Set("bytes", Bytes{0, 1, 255});
  t.Set(1, std::vector<std::string>{"x", "y"});
  t.Set("mode", Mode::kB);
  env.SetGlobal("t", t);
  // Lua sequences start at 1, so the vector's second string is t[1][2]. The zero byte at the front
  // of the bytes shows that their length is kept and not cut at a terminator.
  EXPECT_TRUE(True("t.bytes == '\\0\\1\\255' and t[1][2] == 'y' and t.mode == 200"));
  EXPECT_EQ(t.Get<Bytes>("bytes"), (Bytes{0, 1, 255}));
  EXPECT_EQ(t.Get<std::vector<std::string>>(1), (std::vector<std::string>{"x", "y"}));
  EXPECT_EQ(t.Get<Mode>("mode"), Mode::kB);
  // A missing key reads as nil, which an optional takes as empty instead of raising an error.
  EXPECT_EQ(t.Get<std::optional<int>>("absent"), std::nullopt);
}

}  // namespace
}  // namespace ruvo::bind::testing
