#pragma once
// Script functions as host callbacks. A script function passed where the host takes a
// ScriptCallback<Sig> or std::function<Sig> becomes a callable that calls it; two callbacks
// made from the same script function compare equal, so a handler removed with the function it
// was added with is found:
//
//   void AddEvent(int id, bind::ScriptCallback<void(bind::LuaValue, EventArgs&)> handler);
//   handlers.erase(std::find(handlers.begin(), handlers.end(), handler));
//
// For std::function, compare with SameScriptFunction. A std::function the host returns to a
// script becomes a Lua function that calls it.
#include <functional>
#include <string>
#include <utility>

#include "script/bind/convert.h"
#include "script/bind/guard.h"
#include "script/bind/invoke.h"
#include "script/bind/lua_value.h"

namespace ruvo::bind {

template <class Sig>
class ScriptCallback;

/// A callable that calls a script function; compares by the function.
template <class R, class... A>
class ScriptCallback<R(A...)> {
 public:
  ScriptCallback() = default;
  explicit ScriptCallback(LuaFunction fn) : fn_(std::move(fn)) {}

  /// Calls the function; a script error throws LuaScriptError.
  R operator()(A... args) const { return fn_.template Call<R>(args...); }
  /// The script function called.
  const LuaFunction& Function() const noexcept { return fn_; }
  /// False for an empty callback (a nil function).
  explicit operator bool() const noexcept { return static_cast<bool>(fn_); }
  friend bool operator==(const ScriptCallback& a, const ScriptCallback& b) noexcept {
    return a.fn_ == b.fn_;
  }

 private:
  LuaFunction fn_;
};

namespace detail {
// GCC 12 warns falsely inside std::function::target() once it is inlined at -O2 and above.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
template <class Sig>
const ScriptCallback<Sig>* AsScriptCallback(const std::function<Sig>& f) noexcept {
  return f.template target<ScriptCallback<Sig>>();
}
#pragma GCC diagnostic pop
}  // namespace detail

/// True when both wrap the same script function.
template <class Sig>
bool SameScriptFunction(const std::function<Sig>& a, const std::function<Sig>& b) noexcept {
  const auto* x = detail::AsScriptCallback(a);
  const auto* y = detail::AsScriptCallback(b);
  return x != nullptr && y != nullptr && *x == *y;
}

template <class Sig>
struct Converter<ScriptCallback<Sig>> {
  static constexpr unsigned kTypes = detail::TypeBit(LUA_TFUNCTION) | detail::kNilBits;
  static ScriptCallback<Sig> Get(lua_State* L, int idx) {
    return ScriptCallback<Sig>(LuaFunction::FromStack(L, idx));
  }
  static int Match(lua_State* L, int idx) noexcept { return Converter<LuaFunction>::Match(L, idx); }
  static int Push(lua_State* L, const ScriptCallback<Sig>& v) {
    v.Function().Push(L);
    return 1;
  }
  static void Name(lua_State*, std::string& out) { out += "function"; }
};

namespace detail {

template <class Sig>
struct FunctionBox {
  std::function<Sig> fn;
};

template <class Sig>
inline const char kFunctionMeta = 0;

template <class Sig>
int CollectFunctionBox(lua_State* L) {
  auto* box = static_cast<FunctionBox<Sig>*>(lua_touserdata(L, 1));
  if (box != nullptr) box->fn = nullptr;  // the std::function's storage is released here
  return 0;
}

template <class Sig>
const Member& HostCallbackMember() {
  static const Member m = [] {
    Member x;
    x.name = "host function";
    x.kind = MemberKind::kFunction;
    x.first = 1;
    return x;
  }();
  return m;
}

// upvalue 1: the FunctionBox userdata
template <class Sig>
int CallFunctionBox(lua_State* L) {
  using Inv = Invoker<std::function<Sig>, MemberKind::kFunction>;
  const Member* m = &HostCallbackMember<Sig>();
  const int r = Guard(m, [L, m]() {
    const auto* box = static_cast<const FunctionBox<Sig>*>(lua_touserdata(L, lua_upvalueindex(1)));
    const int n = lua_gettop(L);
    if (n < Inv::kMin || n > Inv::kMax) {
      throw BindingError(m->name + ": expected " + std::to_string(Inv::kMax) + " arguments, got " +
                         std::to_string(n));
    }
    if (!box->fn) throw InvalidOperationError("the host function is empty");
    Overload ov;
    ov.target = &box->fn;
    return Inv::Call(L, ov);
  });
  if (r < 0) RaisePending(L, r);
  return r;
}

}  // namespace detail

template <class Sig>
struct Converter<std::function<Sig>> {
  static constexpr unsigned kTypes = detail::TypeBit(LUA_TFUNCTION) | detail::kNilBits;
  static std::function<Sig> Get(lua_State* L, int idx) {
    LuaFunction f = LuaFunction::FromStack(L, idx);
    if (!f) return nullptr;
    return ScriptCallback<Sig>(std::move(f));
  }
  static int Match(lua_State* L, int idx) noexcept { return Converter<LuaFunction>::Match(L, idx); }
  static int Push(lua_State* L, const std::function<Sig>& v) {
    if (!v) {
      lua_pushnil(L);
      return 1;
    }
    if (const auto* cb = detail::AsScriptCallback(v)) {
      cb->Function().Push(L);
      return 1;
    }
    if (!lua_checkstack(L, 4)) throw InvalidOperationError("Lua stack overflow");
    detail::NoThrowAlloc guard(L);
    void* mem = lua_newuserdatauv(L, sizeof(detail::FunctionBox<Sig>), 0);
    auto* box = new (mem) detail::FunctionBox<Sig>{v};
    (void)box;
    if (lua_rawgetp(L, LUA_REGISTRYINDEX, &detail::kFunctionMeta<Sig>) != LUA_TTABLE) {
      lua_pop(L, 1);
      lua_createtable(L, 0, 2);
      lua_pushcfunction(L, &detail::CollectFunctionBox<Sig>);
      lua_setfield(L, -2, "__gc");
      lua_pushboolean(L, 0);
      lua_setfield(L, -2, "__metatable");
      lua_pushvalue(L, -1);
      lua_rawsetp(L, LUA_REGISTRYINDEX, &detail::kFunctionMeta<Sig>);
    }
    lua_setmetatable(L, -2);
    lua_pushcclosure(L, &detail::CallFunctionBox<Sig>, 1);
    return 1;
  }
  static void Name(lua_State*, std::string& out) { out += "function"; }
};

}  // namespace ruvo::bind

template <class Sig>
struct std::hash<ruvo::bind::ScriptCallback<Sig>> {
  std::size_t operator()(const ruvo::bind::ScriptCallback<Sig>& v) const noexcept {
    return v.Function().Hash();
  }
};
