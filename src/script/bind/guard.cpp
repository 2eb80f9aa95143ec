#include "script/bind/guard.h"

#include <exception>
#include <memory>
#include <string>

#include "script/bind/bind_error.h"
#include "script/bind/invoke.h"
#include "script/bind/lua_value.h"

namespace ruvo::bind::detail {
namespace {

// The message waiting to be raised. Kept per thread and never shrunk, so raising it owns
// nothing that a longjmp would skip.
thread_local std::string pending;
// The script error value waiting to be raised again; released before the raise.
thread_local std::shared_ptr<const RefCell> pending_value;

void Compose(const Member* m, const ConversionError& e) noexcept {
  try {
    if (m == nullptr) {
      pending = e.what();
      return;
    }
    const int idx = e.Index();
    if (m->kind == MemberKind::kMethod && idx == 1) {
      pending.clear();
      AppendBadSelf(*m, pending);
      return;
    }
    pending = m->name;
    pending += ": ";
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
    if (m != nullptr) {
      pending = m->name;
      pending += ": ";
      pending += what;
    } else {
      pending = what;
    }
  } catch (...) {
    pending = "out of memory";
  }
}

// Pushes the stored script error value; false when there is none this state can push (it
// belongs to another environment, or was not kept), and the message is raised instead.
bool PushPendingValue(lua_State* L) noexcept {
  bool pushed = false;
  if (pending_value != nullptr && pending_value->env.get() == &EnvState::From(L) &&
      pending_value->ref >= 0 && lua_checkstack(L, 1)) {
    lua_rawgeti(L, LUA_REGISTRYINDEX, pending_value->ref);
    pushed = true;
  }
  pending_value.reset();
  return pushed;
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
    SetPending(e.what());  // already names the member
    return kRaiseWhere;
  } catch (const LuaScriptError& e) {
    // The script's own error, back through this call: it already says where it was raised.
    SetPending(e.Message());
    pending_value = e.Value();
    return kRaiseValue;
  } catch (const std::exception& e) {
    // Host errors keep their own message after the member's name.
    Prefixed(member, e.what());
    return kRaiseWhere;
  } catch (...) {
    Prefixed(member, "unknown C++ exception");
    return kRaiseWhere;
  }
}

void RaisePending(lua_State* L, int code) {
  if (code == kRaiseValue && PushPendingValue(L)) {
    lua_error(L);
  }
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
