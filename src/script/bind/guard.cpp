#include "script/bind/guard.h"

#include <exception>
#include <string>

#include "script/bind/bind_error.h"
#include "script/bind/invoke.h"

namespace ruvo::bind::detail {
namespace {

// The message waiting to be raised. Kept per thread and never shrunk, so raising it owns
// nothing that a longjmp would skip.
thread_local std::string pending;

void Compose(const Member* m, const ConversionError& e) noexcept {
  try {
    if (m == nullptr) {
      pending = e.what();
      return;
    }
    pending = m->name;
    pending += ": ";
    const int idx = e.Index();
    if (idx <= 0) {
      pending += e.what();
      return;
    }
    if (HasSelf(m->kind) && idx == 1) {
      pending += "bad self (";
    } else if (m->kind == MemberKind::kSetter || m->kind == MemberKind::kStaticSetter) {
      pending += "bad value (";
    } else {
      pending += "bad argument ";
      pending += std::to_string(idx - m->first + 1);
      pending += " (";
    }
    pending += e.what();
    pending += ')';
  } catch (...) {
    pending = "out of memory";
  }
}

void Prefixed(const Member* m, const char* what) noexcept {
  try {
    pending = m != nullptr ? m->name + ": " + what : std::string(what);
  } catch (...) {
    pending = "out of memory";
  }
}

}  // namespace

void SetPending(std::string_view message) noexcept {
  try {
    pending.assign(message.data(), message.size());
  } catch (...) {
    pending = "out of memory";
  }
}

int StoreCurrentException(const Member* member) noexcept {
  try {
    throw;
  } catch (const ConversionError& e) {
    Compose(member, e);
    return kRaiseWhere;
  } catch (const DestroyedObjectError& e) {
    Prefixed(member, e.what());
    return kRaiseWhere;
  } catch (const BindingError& e) {
    SetPending(e.what());
    return kRaiseWhere;
  } catch (const std::exception& e) {
    // Host errors reach the script with exactly their own message.
    SetPending(e.what());
    return kRaise;
  } catch (...) {
    SetPending("unknown C++ exception");
    return kRaise;
  }
}

void RaisePending(lua_State* L, int code) {
  if (code == kRaiseWhere) {
    luaL_where(L, 1);
    lua_pushlstring(L, pending.data(), pending.size());
    lua_concat(L, 2);
  } else {
    lua_pushlstring(L, pending.data(), pending.size());
  }
  lua_error(L);
  __builtin_unreachable();
}

}  // namespace ruvo::bind::detail
