#pragma once
// A fresh environment per test, with helpers that run chunks and catch their errors, and a runner
// for tables of chunks that must fail. Every test ends with an empty Lua stack: host-side
// operations must leave it balanced.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "script/bind/bind.h"

namespace ruvo::bind::testing {

/// A chunk that must fail, and its error message (or a part of it).
struct ErrorCase {
  const char* code;
  const char* error;
};

class BindTest : public ::testing::Test {
 protected:
  /// How a case's message is compared with the error's.
  enum class Match { kPart, kWhole };

  void TearDown() override {
    if (!env.Disposed()) {
      EXPECT_EQ(lua_gettop(env.State()), 0) << "the host left values on the Lua stack";
    }
  }

  /// Runs `code`; a script error fails the test.
  std::vector<LuaValue> Run(std::string_view code) {
    try {
      return env.DoString(code, "test");
    } catch (const LuaScriptError& e) {
      ADD_FAILURE() << "script error: " << e.what() << "\nin: " << code;
      return {};
    }
  }
  /// Evaluates the expression `expr` as a boolean.
  bool True(std::string_view expr) {
    std::vector<LuaValue> r = Run("return " + std::string(expr));
    return r.size() == 1 && r[0].Type() == LUA_TBOOLEAN && r[0].As<bool>();
  }
  /// Runs `code`, which must fail; returns the error's message without traceback.
  std::string Error(std::string_view code) {
    try {
      env.DoString(code, "test");
    } catch (const LuaScriptError& e) {
      return e.Message();
    }
    ADD_FAILURE() << "no error from: " << code;
    return {};
  }
  /// Runs each case's chunk, which must fail with an error that contains (or is) its message.
  void ExpectErrors(std::span<const ErrorCase> cases, Match match = Match::kPart) {
    for (const ErrorCase& c : cases) {
      SCOPED_TRACE(c.code);
      const std::string message = Error(c.code);
      if (match == Match::kWhole) {
        EXPECT_EQ(message, c.error);
      } else {
        EXPECT_THAT(message, ::testing::HasSubstr(c.error));
      }
    }
  }

  LuaEnv env;
};

}  // namespace ruvo::bind::testing
