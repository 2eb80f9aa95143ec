#pragma once
// A fresh environment per test, with helpers that run chunks and catch their errors. Every test
// ends with an empty Lua stack: host-side operations must leave it balanced.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "script/bind/bind.h"

namespace ruvo::bind::testing {

class BindTest : public ::testing::Test {
 protected:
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

  LuaEnv env;
};

}  // namespace ruvo::bind::testing
