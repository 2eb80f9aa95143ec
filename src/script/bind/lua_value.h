#pragma once
// Handles to Lua values held by the host: registry references shared between copies, released
// when the last copy goes. They compare equal when they name the same Lua value, so the same
// script function passed twice gives equal handles. A handle that outlives its environment
// stays safe: using it throws InvalidOperationError.
//
//   LuaTable cfg = env.GetGlobal<LuaTable>("GameCfg");
//   int rows = cfg.Get<int>("MaxRow");
//   cfg.Set("Started", true);
//   LuaFunction f = cfg.Function("OnStart");
//   if (f) int next = f.Call<int>(rows, "ready");
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "common/errors.h"
#include "script/bind/bind_error.h"
#include "script/bind/convert.h"
#include "script/bind/env_state.h"
#include "script/bind/lua_api.h"
#include "script/bind/stack_guard.h"

namespace ruvo::bind {

class LuaTable;
class LuaFunction;
class TableReader;

namespace detail {

struct RefCell {
  std::shared_ptr<EnvState> env;
  int ref = LUA_NOREF;
  int type = LUA_TNIL;
  const void* id = nullptr;  // identity of reference types (tables, functions, userdata...)
  RefCell() = default;
  RefCell(const RefCell&) = delete;
  RefCell& operator=(const RefCell&) = delete;
  ~RefCell();
};

/// A reference to the value at idx; null for nil and none.
std::shared_ptr<const RefCell> MakeRef(lua_State* L, int idx);
[[noreturn]] void ThrowDeadHandle(const RefCell* cell, const char* what);
/// The live main state of `cell`; throws InvalidOperationError when empty or disposed.
inline lua_State* StateOf(const RefCell* cell, const char* what) {
  if (cell == nullptr || cell->env->L == nullptr) ThrowDeadHandle(cell, what);
  return cell->env->L;
}

/// Restores the stack top when it goes out of scope (also on exceptions).
class TopRestore {
 public:
  explicit TopRestore(lua_State* L) noexcept : L_(L), top_(lua_gettop(L)) {}
  TopRestore(lua_State* L, int top) noexcept : L_(L), top_(top) {}
  ~TopRestore() { lua_settop(L_, top_); }
  TopRestore(const TopRestore&) = delete;
  TopRestore& operator=(const TopRestore&) = delete;
  int Top() const noexcept { return top_; }

 private:
  lua_State* L_;
  int top_;
};

/// Replaces the key on top of the stack by t[key] (t at absolute index `t`). Plain tables are
/// read raw; tables with a metatable go through a protected call that honours metamethods.
void TableGet(lua_State* L, int t);
/// Pops a key and a value (value on top) and stores t[key] = value, like TableGet.
void TableSet(lua_State* L, int t);
/// Length of the table at `t` (the # operator).
std::size_t TableLength(lua_State* L, int t);

inline void PushKey(lua_State* L, std::string_view k) { lua_pushlstring(L, k.data(), k.size()); }
inline void PushKey(lua_State* L, const char* k) { lua_pushstring(L, k); }
inline void PushKey(lua_State* L, const std::string& k) { lua_pushlstring(L, k.data(), k.size()); }
template <class K, std::enable_if_t<std::is_integral_v<K>, int> = 0>
void PushKey(lua_State* L, K k) {
  lua_pushinteger(L, static_cast<lua_Integer>(k));
}

// Field access on a table without metatable (at index t for gets, absolute or from the top; at
// -2 with the value on top for sets): C-string keys use Lua's string cache.
inline void RawGetField(lua_State* L, int t, const char* k) { lua_getfield(L, t, k); }
inline void RawGetField(lua_State* L, int t, std::string_view k) {
  lua_pushlstring(L, k.data(), k.size());
  lua_rawget(L, t < 0 ? t - 1 : t);  // the key now sits above the table
}
template <class K, std::enable_if_t<std::is_integral_v<K>, int> = 0>
void RawGetField(lua_State* L, int t, K k) {
  lua_rawgeti(L, t, static_cast<lua_Integer>(k));
}
inline void RawSetField(lua_State* L, const char* k) { lua_setfield(L, -2, k); }
inline void RawSetField(lua_State* L, std::string_view k) {
  lua_pushlstring(L, k.data(), k.size());
  lua_insert(L, -2);
  lua_rawset(L, -3);
}
template <class K, std::enable_if_t<std::is_integral_v<K>, int> = 0>
void RawSetField(lua_State* L, K k) {
  lua_rawseti(L, -2, static_cast<lua_Integer>(k));
}

[[noreturn]] void ThrowFieldError(const ConversionError& e, std::string_view key);
[[noreturn]] void ThrowFieldError(const ConversionError& e, lua_Integer key);

/// Pops `n` values when it goes out of scope (also on exceptions).
class PopOnExit {
 public:
  PopOnExit(lua_State* L, int n) noexcept : L_(L), n_(n) {}
  ~PopOnExit() { lua_pop(L_, n_); }
  PopOnExit(const PopOnExit&) = delete;
  PopOnExit& operator=(const PopOnExit&) = delete;

 private:
  lua_State* L_;
  int n_;
};

/// GetField for a table with a metatable: a protected call that honours metamethods (they may
/// run script code). Kept out of line, off the plain tables' path.
template <class T, class K>
[[gnu::noinline]] T GetGuardedField(lua_State* L, int t, const K& key, int drop) {
  t = lua_absindex(L, t);
  TopRestore restore(L, lua_gettop(L) - drop);
  if (!lua_checkstack(L, 6)) throw InvalidOperationError("Lua stack overflow");
  {
    NoThrowAlloc g(L);
    PushKey(L, key);
  }
  TableGet(L, t);
  try {
    return GetValue<T>(L, -1);
  } catch (const ConversionError& e) {
    ThrowFieldError(e, key);
  }
}

/// t[key] (a name or a 1-based index) of the table at index `t` (absolute, or from the top),
/// converted to T; leaves the stack as it found it, less the `drop` values on top of it (a
/// caller that pushed the table lets it go with the field). A plain table is read raw with one
/// slot above the top; a table with a metatable goes through a protected call that honours
/// metamethods (a script error throws LuaScriptError). A value that does not convert throws the
/// field's ConversionError.
template <class T, class K>
inline T GetField(lua_State* L, int t, const K& key, int drop = 0) {
  if (lua_getmetatable(L, t)) [[unlikely]] {
    lua_pop(L, 1);
    return GetGuardedField<T>(L, t, key, drop);
  }
  {
    NoThrowAlloc g(L);
    RawGetField(L, t, key);  // without a metatable nothing can raise but memory
  }
  const PopOnExit pop(L, 1 + drop);
  try {
    return GetValue<T>(L, -1);
  } catch (const ConversionError& e) {
    ThrowFieldError(e, key);
  }
}

[[noreturn]] void ThrowResultError(const ConversionError& e);

template <class A>
inline constexpr bool kArgAllocates = [] {
  if constexpr (std::is_array_v<A>) {
    return true;
  } else {
    return PushAllocatesOf<A>::value;
  }
}();

int MessageHandler(lua_State* L);
int ProtectedCall(lua_State* L, int nargs, int nresults, int handler);
[[noreturn]] void ThrowCallError(lua_State* L, int status);

/// Pushes the message handler, the function and `push`'s arguments, and runs the call; the
/// results (`nresults`, or all with LUA_MULTRET) end above `base + 1`. Throws LuaScriptError.
/// Returns the number of results.
int CallRef(lua_State* L, int base, int ref, int (*push)(lua_State*, const void*), const void* args,
            int nresults);

template <class... A>
int PushArgs(lua_State* L, const void* args) {
  const auto& t = *static_cast<const std::tuple<const A&...>*>(args);
  return std::apply([L](const A&... a) { return (0 + ... + PushArg(L, a)); }, t);
}

}  // namespace detail

/// Any Lua value held by the host; empty means nil.
class LuaValue {
 public:
  LuaValue() = default;
  /// A handle to the value at `idx` of `L` (nil gives an empty handle).
  static LuaValue FromStack(lua_State* L, int idx) { return LuaValue(detail::MakeRef(L, idx)); }

  /// LUA_TNIL, LUA_TNUMBER, LUA_TSTRING, LUA_TTABLE, LUA_TFUNCTION...
  int Type() const noexcept { return cell_ ? cell_->type : LUA_TNIL; }
  bool IsNil() const noexcept { return !cell_; }
  explicit operator bool() const noexcept { return !IsNil(); }
  /// False once the environment that made the value has been disposed.
  bool Valid() const noexcept { return cell_ && cell_->env && cell_->env->L; }
  /// Pushes the value (nil when empty) onto a thread of the same environment.
  void Push(lua_State* L) const;
  /// The value converted to T; throws InvalidCastError when it does not convert.
  template <class T>
  T As() const;
  /// The value as a table handle (empty when it is not a table).
  LuaTable AsTable() const;
  /// The value as a function handle (empty when it is not a function).
  LuaFunction AsFunction() const;

  friend bool operator==(const LuaValue& a, const LuaValue& b) noexcept;
  /// Consistent with ==.
  std::size_t Hash() const noexcept;

 protected:
  explicit LuaValue(std::shared_ptr<const detail::RefCell> c) : cell_(std::move(c)) {}
  std::shared_ptr<const detail::RefCell> cell_;
};

/// A Lua table held by the host.
class LuaTable : public LuaValue {
 public:
  LuaTable() = default;
  /// A handle to the table at `idx` (empty for nil); throws InvalidCastError for other values.
  static LuaTable FromStack(lua_State* L, int idx);

  /// The field `key` (a name or a 1-based index) converted to T.
  template <class T = LuaValue, class K>
  T Get(const K& key) const;
  /// Sets the field `key` to `value`.
  template <class K, class V>
  void Set(const K& key, const V& value) const;
  /// The field `name` as a function; empty when it is missing or not a function.
  LuaFunction Function(std::string_view name) const;
  /// The length (#) of the table.
  std::size_t Length() const;
  /// A snapshot of every key and value (safe to use while the table changes).
  std::vector<std::pair<LuaValue, LuaValue>> Pairs() const;

 private:
  friend class LuaValue;
  friend class TableReader;
  explicit LuaTable(std::shared_ptr<const detail::RefCell> c) : LuaValue(std::move(c)) {}
};

/// A Lua function held by the host.
class LuaFunction : public LuaValue {
 public:
  LuaFunction() = default;
  /// A handle to the function at `idx` (empty for nil); throws InvalidCastError otherwise.
  static LuaFunction FromStack(lua_State* L, int idx);

  /// Calls with positional arguments; R is void, one type, or a std::tuple of several.
  /// A script error throws LuaScriptError.
  template <class R = void, class... A>
  R Call(const A&... args) const;
  /// Calls and returns every result.
  template <class... A>
  std::vector<LuaValue> CallMulti(const A&... args) const;

 private:
  friend class LuaValue;
  explicit LuaFunction(std::shared_ptr<const detail::RefCell> c) : LuaValue(std::move(c)) {}
};

template <>
struct Converter<LuaValue> {
  static LuaValue Get(lua_State* L, int idx) { return LuaValue::FromStack(L, idx); }
  static int Match(lua_State*, int) noexcept { return 1; }
  static int Push(lua_State* L, const LuaValue& v) {
    v.Push(L);
    return 1;
  }
  static void Name(lua_State*, std::string& out) { out += "any"; }
};

template <>
struct Converter<LuaTable> {
  static constexpr unsigned kTypes = detail::TypeBit(LUA_TTABLE) | detail::kNilBits;
  static LuaTable Get(lua_State* L, int idx) { return LuaTable::FromStack(L, idx); }
  static int Match(lua_State* L, int idx) noexcept {
    int t = lua_type(L, idx);
    return t == LUA_TTABLE ? 3 : (t == LUA_TNIL || t == LUA_TNONE) ? 1 : 0;
  }
  static int Push(lua_State* L, const LuaTable& v) {
    v.Push(L);
    return 1;
  }
  static void Name(lua_State*, std::string& out) { out += "table"; }
};

template <>
struct Converter<LuaFunction> {
  static constexpr unsigned kTypes = detail::TypeBit(LUA_TFUNCTION) | detail::kNilBits;
  static LuaFunction Get(lua_State* L, int idx) { return LuaFunction::FromStack(L, idx); }
  static int Match(lua_State* L, int idx) noexcept {
    int t = lua_type(L, idx);
    return t == LUA_TFUNCTION ? 3 : (t == LUA_TNIL || t == LUA_TNONE) ? 1 : 0;
  }
  static int Push(lua_State* L, const LuaFunction& v) {
    v.Push(L);
    return 1;
  }
  static void Name(lua_State*, std::string& out) { out += "function"; }
};

// ---- template members -----------------------------------------------------------------------

template <class T>
T LuaValue::As() const {
  static_assert(!kBorrows<T>, "the result would point into a value popped off the stack");
  if (!cell_) {
    // A nil value converts without a state to the types that accept nil.
    if constexpr (std::is_base_of_v<LuaValue, T> || detail::kIsOptional<T>) {
      return T{};
    } else {
      throw InvalidCastError("LuaValue: the value is nil");
    }
  }
  lua_State* L = detail::StateOf(cell_.get(), "LuaValue");
  detail::TopRestore restore(L);
  if (!lua_checkstack(L, 4)) throw InvalidOperationError("Lua stack overflow");
  Push(L);
  try {
    return GetValue<T>(L, -1);
  } catch (const ConversionError& e) {
    throw ConversionError(0, std::string("LuaValue: ") + e.what());
  }
}

template <class T, class K>
T LuaTable::Get(const K& key) const {
  static_assert(!kBorrows<T>, "the result would point into a value popped off the stack");
  lua_State* L = detail::StateOf(cell_.get(), "LuaTable");
  const StackGuard balanced(L);
  // Three slots at most (the table, then the field or the metatable probe): Lua keeps
  // LUA_MINSTACK free for every host context.
  lua_rawgeti(L, LUA_REGISTRYINDEX, cell_->ref);
  return detail::GetField<T>(L, -1, key, 1);  // the table goes with the field
}

template <class K, class V>
void LuaTable::Set(const K& key, const V& value) const {
  lua_State* L = detail::StateOf(cell_.get(), "LuaTable");
  const StackGuard balanced(L);
  if constexpr (!detail::kArgAllocates<V>) {
    // A number or boolean into a plain table: three slots at most (see Get), nothing throws.
    lua_rawgeti(L, LUA_REGISTRYINDEX, cell_->ref);
    if (!lua_getmetatable(L, -1)) {
      detail::NoThrowAlloc g(L);  // the key or a new slot may allocate
      Converter<V>::Push(L, value);
      detail::RawSetField(L, key);
      lua_pop(L, 1);
      return;
    }
    lua_pop(L, 2);
  }
  if (!lua_checkstack(L, 8)) throw InvalidOperationError("Lua stack overflow");
  lua_rawgeti(L, LUA_REGISTRYINDEX, cell_->ref);
  detail::TopRestore restore(L, lua_gettop(L) - 1);
  if (lua_getmetatable(L, -1)) {
    lua_pop(L, 1);
    {
      detail::NoThrowAlloc g(L);
      detail::PushKey(L, key);
      if (detail::PushArg(L, value) != 1) throw InvalidCastError("a field takes one value");
    }
    detail::TableSet(L, restore.Top() + 1);
    return;
  }
  detail::NoThrowAlloc g(L);
  if (detail::PushArg(L, value) != 1) throw InvalidCastError("a field takes one value");
  detail::RawSetField(L, key);
}

template <class R, class... A>
R LuaFunction::Call(const A&... args) const {
  using Result = std::conditional_t<std::is_void_v<R>, std::nullptr_t, R>;
  static_assert(!kBorrows<Result>, "the result would point into a value popped off the stack");
  lua_State* L = detail::StateOf(cell_.get(), "LuaFunction");
  const StackGuard balanced(L);
  detail::TopRestore restore(L);
  constexpr int kWanted = std::is_void_v<R> ? 0 : kSlots<Result>;
  if (!lua_checkstack(L, static_cast<int>(sizeof...(A)) + kWanted + LUA_MINSTACK)) {
    throw InvalidOperationError("Lua stack overflow");
  }
  lua_pushcfunction(L, &detail::MessageHandler);
  lua_rawgeti(L, LUA_REGISTRYINDEX, cell_->ref);
  int n = 0;
  if constexpr ((... && !detail::kArgAllocates<A>)) {
    n = (0 + ... + detail::PushArg(L, args));
  } else {
    detail::NoThrowAlloc guard(L);
    n = (0 + ... + detail::PushArg(L, args));
  }
  const int status = detail::ProtectedCall(L, n, kWanted, restore.Top() + 1);
  if (status != LUA_OK) detail::ThrowCallError(L, status);
  if constexpr (!std::is_void_v<R>) {
    try {
      return GetValue<R>(L, restore.Top() + 2);
    } catch (const ConversionError& e) {
      detail::ThrowResultError(e);
    }
  }
}

template <class... A>
std::vector<LuaValue> LuaFunction::CallMulti(const A&... args) const {
  lua_State* L = detail::StateOf(cell_.get(), "LuaFunction");
  detail::TopRestore restore(L);
  const std::tuple<const A&...> packed(args...);
  int n =
      detail::CallRef(L, restore.Top(), cell_->ref, &detail::PushArgs<A...>, &packed, LUA_MULTRET);
  std::vector<LuaValue> out;
  out.reserve(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) out.push_back(LuaValue::FromStack(L, restore.Top() + 2 + i));
  return out;
}

}  // namespace ruvo::bind

template <>
struct std::hash<ruvo::bind::LuaValue> {
  std::size_t operator()(const ruvo::bind::LuaValue& v) const noexcept { return v.Hash(); }
};
template <>
struct std::hash<ruvo::bind::LuaTable> {
  std::size_t operator()(const ruvo::bind::LuaTable& v) const noexcept { return v.Hash(); }
};
template <>
struct std::hash<ruvo::bind::LuaFunction> {
  std::size_t operator()(const ruvo::bind::LuaFunction& v) const noexcept { return v.Hash(); }
};
