// Overload resolution: by argument count, then by how well each argument fits its parameter.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "bind_fixture.h"

namespace ruvo::bind::testing {
namespace {


// Binds several C++ lambdas under one script name and checks which of them a call reaches. In F, G
// and H each lambda returns a text naming its own parameters, so the result shows the choice. One
// test walks a table of calls with the expected text; the other makes calls that nothing fits and
// checks the error message. Two host objects, a base and a derived one, are set as globals for the
// scripts to pass.
struct Shape : Trackable {
  virtual ~Shape() = default;
};
struct Square : Shape {};
struct Pick {};

class OverloadTest : public BindTest {
 protected:
  void SetUp() override {
    Class<Shape>(env, "Shape");
    // Naming Shape as the base lets a Square also fit Shape parameters, which H(square) relies on.
    Class<Square, Shape>(env, "Square");
    Class<Pick>(env, "Pick")
        .StaticFunction(
            "F",
            Overloads([] { return "none"; }, [](int) { return "int"; },
                      [](double) { return "double"; }, [](const std::string&) { return "string"; },
                      [](bool) { return "bool"; }, [](const Shape&) { return "shape"; },
                      [](const Square&) { return "square"; }, [](LuaTable) { return "table"; },
                      [](int, int) { return "int,int"; },
                      [](double, double) { return "double,double"; },
                      [](const std::string&, std::optional<int>) { return "string,int?"; }))
        .StaticFunction("G",
                        Overloads([](const std::string&, const std::string&) { return "text"; },
                                  [](const Bytes&, const std::string&) { return "bytes"; }))
        .StaticFunction("H", Overloads([](LuaFunction) { return "function"; },
                                       [](Shape*) { return "shape or nil"; }))
        .Method("M", Overloads([](Pick&) { return 0; }, [](Pick&, int x) { return x; }))
        .Constructor<>();
    env.SetGlobal("shape", &shape);
    env.SetGlobal("square", &square);
  }

  Shape shape;
  Square square;
};

TEST_F(OverloadTest, ResolutionTable) {
  // In F(1, 2.5) the second argument rules out (int, int), while the integer 1 still converts to
  // double.
  const struct {
    const char* call;
    const char* chosen;
  } kCases[] = {
      {"Pick.F()", "none"},
      {"Pick.F(1)", "int"},
      {"Pick.F(2.0)", "double"},  // a float fits a float parameter better than an integer one
      {"Pick.F(1.5)", "double"},
      {"Pick.F('x')", "string"},
      {"Pick.F(true)", "bool"},
      {"Pick.F(shape)", "shape"},
      {"Pick.F(square)", "square"},  // the most derived parameter wins
      {"Pick.F({})", "table"},
      {"Pick.F(1, 2)", "int,int"},
      {"Pick.F(1, 2.5)", "double,double"},
      {"Pick.F('x', 3)", "string,int?"},
      {"Pick.F('x', nil)", "string,int?"},
      {"Pick.G('a', 'k')", "text"},  // a Lua string is text first
      {"Pick.H(print)", "function"},
      {"Pick.H(square)", "shape or nil"},
      {"Pick.H(nil)", "shape or nil"},  // nil fits a pointer better than a function handle
      {"Pick():M()", "0"},
      {"Pick():M(6)", "6"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.call);
    // tostring lets the integers from M share the text comparison with the names from the other
    // functions.
    EXPECT_TRUE(True(std::string("tostring(") + c.call + ") == '" + c.chosen + "'"));
  }
}

TEST_F(OverloadTest, NoMatchListsWhatWasExpected) {
  // Compared whole, with the chunk position in front, to fix the exact wording once.
  EXPECT_EQ(Error("Pick.G({}, 'k')"),
            "test:1: Pick.G: no overload takes (table, string); expected (string, string) or "
            "(bytes, string)");
  // Candidates appear in the order they were registered, so F's list begins with () and (integer).
  // A nil self is reported as a bad self, not as a failed overload match.
  const ErrorCase kCases[] = {
      {"Pick.F(1, 2, 3)", "Pick.F: no overload takes (integer, integer, integer)"},
      {"Pick.F(print)", "no overload takes (function); expected (), (integer), "},
      {"Pick.H(Pick())", "no overload takes (Pick); expected (function) or (Shape or nil)"},
      {"Pick.M(nil, 1)", "calling Pick.M: self is not a Pick (use ':')"},
  };
  ExpectErrors(kCases);
}

}  // namespace
}  // namespace ruvo::bind::testing
