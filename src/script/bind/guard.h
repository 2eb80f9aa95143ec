#pragma once
// The one way a bound call fails: the C++ part runs inside Guard, which catches everything and
// stores what to raise; the lua_CFunction then calls RaisePending from a frame that owns
// nothing, after every destructor of the C++ part has run. Host errors are raised as
// "<script position><member's full name>: <message>"; a script's own error coming back through
// the call is raised again as it was.
#include <string_view>

#include "script/bind/lua_api.h"

namespace ruvo::bind::detail {

struct Member;

/// Results of Guard below zero: raise the stored message as is, prefixed with the position, or
/// the stored script error value unchanged.
enum GuardFailure : int { kRaise = -1, kRaiseWhere = -2, kRaiseValue = -3 };

/// Stores the exception being handled (call only inside a catch) and tells how to raise it.
int StoreCurrentException(const Member* member) noexcept;
/// Stores a message for RaisePending.
void SetPending(std::string_view message) noexcept;
/// Raises what was stored as a Lua error; `code` is a GuardFailure.
[[noreturn]] void RaisePending(lua_State* L, int code);

/// Runs `f` (returning a result count); any exception becomes a stored message.
template <class F>
inline int Guard(const Member* member, F&& f) noexcept {
  try {
    return f();
  } catch (...) {
    return StoreCurrentException(member);
  }
}

}  // namespace ruvo::bind::detail
