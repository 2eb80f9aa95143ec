#pragma once
// Debug-build check that code leaves the Lua stack as it promised. Release builds compile it
// away; a scope left by an exception is not checked (TopRestore cleans up there).
#include <cassert>
#include <exception>

#include "script/bind/lua_api.h"

namespace ruvo::bind {

class StackGuard {
 public:
#ifndef NDEBUG
  /// Expects the top to be `delta` slots above the current one when the scope ends.
  explicit StackGuard(lua_State* L, int delta = 0) noexcept
      : L_(L), expected_(lua_gettop(L) + delta), exceptions_(std::uncaught_exceptions()) {}
  ~StackGuard() {
    if (std::uncaught_exceptions() == exceptions_) {
      assert(lua_gettop(L_) == expected_ && "Lua stack left unbalanced");
    }
  }
#else
  explicit StackGuard(lua_State*, int = 0) noexcept {}
#endif
  StackGuard(const StackGuard&) = delete;
  StackGuard& operator=(const StackGuard&) = delete;

 private:
#ifndef NDEBUG
  lua_State* L_;
  int expected_;
  int exceptions_;
#endif
};

}  // namespace ruvo::bind
