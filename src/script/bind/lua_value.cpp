/*
 * Lets C++ hold Lua values and use them without a Lua error escaping as a jump. MakeRef stores a
 * value in the registry, a shared RefCell remembers the slot, and the last handle to go frees it.
 * Operations that may run script code push MessageHandler below the function and go through
 * ProtectedCall; on failure ThrowCallError builds the exception. The handler passes the message
 * length and the raised value through EnvState, where the next failure overwrites them, so they
 * must be read before another call is made.
 */
#include "script/bind/lua_value.h"

#include <cstring>
#include <limits>
#include <string>

#include "script/bind/call.h"

namespace ruvo::bind {

// The base class is initialised before the members, so it reads message and traceback before they
// are moved from.
LuaScriptError::LuaScriptError(std::string message, std::string traceback,
                               std::shared_ptr<const detail::RefCell> value)
    : ScriptError(traceback.empty() ? message : message + "\n" + traceback),
      message_(std::move(message)),
      traceback_(std::move(traceback)),
      value_(std::move(value)) {}

namespace detail {

RefCell::~RefCell() {
  // A closed state took its registry with it, so there is no slot left to free.
  if (ref < 0 || !env || env->L == nullptr) return;
  if (std::this_thread::get_id() != env->owner) {
    env->DeferUnref(ref);  // only the owner thread may touch the state
    return;
  }
  if (!lua_checkstack(env->L, 2)) return;
  const StackGuard balanced(env->L);
  NoThrowAlloc guard(*env);
  luaL_unref(env->L, LUA_REGISTRYINDEX, ref);
}

// Nil and an absent index give a null cell, so an empty handle and nil are the same thing to
// callers.
std::shared_ptr<const RefCell> MakeRef(lua_State* L, int idx) {
  const int t = lua_type(L, idx);
  if (t == LUA_TNIL || t == LUA_TNONE) return nullptr;
  EnvState& st = EnvState::From(L);
  auto cell = std::make_shared<RefCell>();
  // Shared ownership keeps EnvState valid for as long as a handle exists, so a late handle finds a
  // null L and not freed memory.
  cell->env = st.shared_from_this();
  cell->type = t;
  if (t == LUA_TTABLE || t == LUA_TFUNCTION || t == LUA_TUSERDATA || t == LUA_TTHREAD ||
      t == LUA_TLIGHTUSERDATA) {
    // The address works as an identity because the reference keeps the object alive, so it cannot
    // be reused while the cell holds its slot. Strings, numbers and booleans get no id and are
    // compared by value.
    cell->id = lua_topointer(L, idx);
  }
  if (!lua_checkstack(L, 2)) throw InvalidOperationError("Lua stack overflow");
  const StackGuard balanced(L);
  NoThrowAlloc guard(st);
  // luaL_ref pops what it stores, so it is given a copy and the caller's value stays in place.
  lua_pushvalue(L, idx);
  cell->ref = luaL_ref(L, LUA_REGISTRYINDEX);
  return cell;
}

void ThrowDeadHandle(const RefCell* cell, const char* what) {
  if (cell == nullptr) throw InvalidOperationError(std::string("empty ") + what);
  throw InvalidOperationError(std::string(what) + ": the script environment has been disposed");
}

// ---- protected calls ------------------------------------------------------------------------

int MessageHandler(lua_State* L) {
  // Keep the raised value itself, so that a bound call it passes through raises it unchanged.
  lua_rawgeti(L, LUA_REGISTRYINDEX, EnvState::From(L).raised_ref);
  lua_pushvalue(L, 1);
  lua_setiuservalue(L, -2, 1);
  lua_pop(L, 1);
  std::size_t len = 0;
  const char* msg = nullptr;
  if (lua_type(L, 1) == LUA_TSTRING || lua_type(L, 1) == LUA_TNUMBER) {
    // This turns a number at index 1 into a string in place, which is why the raised value is
    // stored first.
    msg = lua_tolstring(L, 1, &len);
  } else if (luaL_callmeta(L, 1, "__tostring") && lua_type(L, -1) == LUA_TSTRING) {
    msg = lua_tolstring(L, -1, &len);
  } else {
    msg = lua_pushfstring(L, "(error object is a %s value)", luaL_typename(L, 1));
    len = std::strlen(msg);
  }
  // The message may itself contain newlines, so its length, not the first newline, tells
  // ThrowCallError where the traceback begins.
  EnvState::From(L).last_message_len = len;
  // Level 1 leaves this handler out of the traceback.
  luaL_traceback(L, L, msg, 1);
  return 1;
}

// Expects the function and its arguments on top of the stack, and the handler at an absolute index
// below them.
int ProtectedCall(lua_State* L, int nargs, int nresults, int handler) {
  EnvState& st = EnvState::From(L);
  // Marks that no handler has run; a memory error does not call it, and the mark then makes
  // ThrowCallError use the whole text as the message.
  st.last_message_len = std::numeric_limits<std::size_t>::max();
  AllowLuaErrors allow(st);
  return lua_pcall(L, nargs, nresults, handler);
}

namespace {

// The value the message handler kept for this failed call, taken out of its slot.
std::shared_ptr<const RefCell> TakeRaised(lua_State* L, int status) {
  EnvState& st = EnvState::From(L);
  const bool handled = st.last_message_len != std::numeric_limits<std::size_t>::max();
  if (status != LUA_ERRRUN || !handled || !lua_checkstack(L, 3)) return nullptr;
  const StackGuard balanced(L);
  lua_rawgeti(L, LUA_REGISTRYINDEX, st.raised_ref);
  lua_getiuservalue(L, -1, 1);
  std::shared_ptr<const RefCell> value = MakeRef(L, -1);
  lua_pushnil(L);
  lua_setiuservalue(L, -3, 1);  // the slot no longer keeps the value alive
  lua_pop(L, 2);
  return value;
}

}  // namespace

// Expects the error value on top and leaves the stack as it is; callers such as DoString rely on
// their TopRestore to clear it.
void ThrowCallError(lua_State* L, int status) {
  EnvState& st = EnvState::From(L);
  std::shared_ptr<const RefCell> raised = TakeRaised(L, status);
  std::string full;
  if (lua_type(L, -1) == LUA_TSTRING) {
    std::size_t len = 0;
    const char* s = lua_tolstring(L, -1, &len);
    full.assign(s, len);
  } else {
    full = "(error object is not a string)";
  }
  const std::size_t m = st.last_message_len;
  // For the message "x:1: bad" m is 8 and full[8] is the newline, so bytes 0 to 7 become the
  // message and the traceback starts at byte 9.
  if (status == LUA_ERRRUN && m < full.size() && full[m] == '\n') {
    throw LuaScriptError(full.substr(0, m), full.substr(m + 1), std::move(raised));
  }
  throw LuaScriptError(std::move(full), std::string(), std::move(raised));
}

// base must be the stack top on entry, since the handler is taken to be at base + 1. The results
// start at base + 2 and stay on the stack for the caller; with three of them top is base + 4 and 3
// is returned.
int CallRef(lua_State* L, int base, int ref, int (*push)(lua_State*, const void*), const void* args,
            int nresults) {
  if (!lua_checkstack(L, LUA_MINSTACK + 3)) throw InvalidOperationError("Lua stack overflow");
  lua_pushcfunction(L, &MessageHandler);
  lua_rawgeti(L, LUA_REGISTRYINDEX, ref);
  int n;
  {
    NoThrowAlloc guard(L);
    n = push(L, args);
  }
  const int status = ProtectedCall(L, n, nresults, base + 1);
  if (status != LUA_OK) ThrowCallError(L, status);
  return lua_gettop(L) - (base + 1);
}

// ---- tables ---------------------------------------------------------------------------------

namespace {

// The thunks give metamethods a C function to run under lua_pcall, so an error in __index,
// __newindex or __len comes back as a status.
int GetThunk(lua_State* L) {
  lua_gettable(L, 1);
  return 1;
}
int SetThunk(lua_State* L) {
  lua_settable(L, 1);
  return 0;
}
int LenThunk(lua_State* L) {
  lua_pushinteger(L, luaL_len(L, 1));
  return 1;
}

// Without a metatable no script code can run, so a raw access gives the same result and the
// protected call can be skipped.
bool Plain(lua_State* L, int t) {
  if (!lua_getmetatable(L, t)) return true;
  lua_pop(L, 1);
  return false;
}

}  // namespace

// Replaces the key on top of the stack with the value. t must be absolute, because it is used
// again after more values are pushed.
void TableGet(lua_State* L, int t) {
  if (Plain(L, t)) {
    lua_rawget(L, t);
    return;
  }
  // With the key at 5, the handler is at 6 and the result arrives at 7; it is moved to 5 and the
  // handler is dropped.
  const int key = lua_gettop(L);
  lua_pushcfunction(L, &MessageHandler);
  lua_pushcfunction(L, &GetThunk);
  lua_pushvalue(L, t);
  lua_pushvalue(L, key);
  const int status = ProtectedCall(L, 2, 1, key + 1);
  if (status != LUA_OK) ThrowCallError(L, status);
  lua_replace(L, key);
  lua_settop(L, key);
}

void TableSet(lua_State* L, int t) {
  if (Plain(L, t)) {
    NoThrowAlloc guard(L);
    lua_rawset(L, t);
    return;
  }
  // With the key at 5 and the value at 6, inserting the handler at 5 moves them to 6 and 7. The
  // final settop removes all three.
  const int key = lua_gettop(L) - 1;
  lua_pushcfunction(L, &MessageHandler);
  lua_insert(L, key);  // handler, key, value
  lua_pushcfunction(L, &SetThunk);
  lua_pushvalue(L, t);
  lua_pushvalue(L, key + 1);
  lua_pushvalue(L, key + 2);
  const int status = ProtectedCall(L, 3, 0, key);
  if (status != LUA_OK) ThrowCallError(L, status);
  lua_settop(L, key - 1);
}

std::size_t TableLength(lua_State* L, int t) {
  if (Plain(L, t)) return static_cast<std::size_t>(lua_rawlen(L, t));
  const int base = lua_gettop(L);
  lua_pushcfunction(L, &MessageHandler);
  lua_pushcfunction(L, &LenThunk);
  lua_pushvalue(L, t);
  const int status = ProtectedCall(L, 1, 1, base + 1);
  if (status != LUA_OK) ThrowCallError(L, status);
  const lua_Integer n = lua_tointeger(L, -1);
  lua_settop(L, base);
  // A __len metamethod may return a negative integer, which would become a huge size if it were
  // cast directly.
  return n > 0 ? static_cast<std::size_t>(n) : 0;
}

void ThrowFieldError(const ConversionError& e, std::string_view key) {
  throw ConversionError(0, "field '" + std::string(key) + "': " + e.what());
}
void ThrowFieldError(const ConversionError& e, lua_Integer key) {
  throw ConversionError(0, "field [" + std::to_string(key) + "]: " + e.what());
}
void ThrowResultError(const ConversionError& e) {
  throw ConversionError(0, std::string("LuaFunction result: ") + e.what());
}

}  // namespace detail

// ---- handles --------------------------------------------------------------------------------

void LuaValue::Push(lua_State* L) const {
  if (!cell_) {
    lua_pushnil(L);
    return;
  }
  // A slot number means something only in its own registry; in another environment it would fetch
  // an unrelated value.
  if (cell_->env.get() != &detail::EnvState::From(L)) {
    throw InvalidOperationError("the value belongs to another script environment");
  }
  if (cell_->env->L == nullptr) {
    throw InvalidOperationError("the script environment has been disposed");
  }
  lua_rawgeti(L, LUA_REGISTRYINDEX, cell_->ref);
}

// Shares the cell instead of taking a new slot. Another type gives an empty handle, where
// FromStack would throw.
LuaTable LuaValue::AsTable() const { return Type() == LUA_TTABLE ? LuaTable(cell_) : LuaTable(); }

LuaFunction LuaValue::AsFunction() const {
  return Type() == LUA_TFUNCTION ? LuaFunction(cell_) : LuaFunction();
}

bool operator==(const LuaValue& a, const LuaValue& b) noexcept {
  const detail::RefCell* x = a.cell_.get();
  const detail::RefCell* y = b.cell_.get();
  if (x == y) return true;
  if (x == nullptr || y == nullptr) return false;
  if (x->env != y->env || x->type != y->type) return false;
  // Objects compare by address, which needs no state and so still works after disposal.
  if (x->id != nullptr || y->id != nullptr) return x->id == y->id;
  // Numbers, strings and booleans compare by value, in Lua.
  lua_State* L = x->env->L;
  if (L == nullptr || !lua_checkstack(L, 2)) return x->ref == y->ref;
  lua_rawgeti(L, LUA_REGISTRYINDEX, x->ref);
  lua_rawgeti(L, LUA_REGISTRYINDEX, y->ref);
  const bool eq = lua_rawequal(L, -1, -2) != 0;
  lua_pop(L, 2);
  return eq;
}

std::size_t LuaValue::Hash() const noexcept {
  if (!cell_) return 0;
  if (cell_->id != nullptr) return std::hash<const void*>()(cell_->id);
  // Equal values must hash alike, and 1 equals 1.0 in Lua, so values without an id hash by type
  // alone: all numbers share one hash, as do all strings.
  return std::hash<int>()(cell_->type);
}

LuaTable LuaTable::FromStack(lua_State* L, int idx) {
  const int t = lua_type(L, idx);
  if (t == LUA_TNIL || t == LUA_TNONE) return LuaTable();
  if (t != LUA_TTABLE) ThrowMismatch(L, idx, "table");
  return LuaTable(detail::MakeRef(L, idx));
}

LuaFunction LuaFunction::FromStack(lua_State* L, int idx) {
  const int t = lua_type(L, idx);
  if (t == LUA_TNIL || t == LUA_TNONE) return LuaFunction();
  if (t != LUA_TFUNCTION) ThrowMismatch(L, idx, "function");
  return LuaFunction(detail::MakeRef(L, idx));
}

// A missing field and one that is not a function both give an empty handle, which CallGlobal tests
// for.
LuaFunction LuaTable::Function(std::string_view name) const {
  return Get<LuaValue>(name).AsFunction();
}

std::size_t LuaTable::Length() const {
  lua_State* L = detail::StateOf(cell_.get(), "LuaTable");
  detail::TopRestore restore(L);
  if (!lua_checkstack(L, 6)) throw InvalidOperationError("Lua stack overflow");
  lua_rawgeti(L, LUA_REGISTRYINDEX, cell_->ref);
  return detail::TableLength(L, restore.Top() + 1);
}

std::vector<std::pair<LuaValue, LuaValue>> LuaTable::Pairs() const {
  lua_State* L = detail::StateOf(cell_.get(), "LuaTable");
  detail::TopRestore restore(L);
  if (!lua_checkstack(L, 6)) throw InvalidOperationError("Lua stack overflow");
  lua_rawgeti(L, LUA_REGISTRYINDEX, cell_->ref);
  const int t = restore.Top() + 1;
  std::vector<std::pair<LuaValue, LuaValue>> out;
  lua_pushnil(L);
  // lua_next ignores __pairs. It needs the previous key on top, so each round pops only the value.
  while (lua_next(L, t) != 0) {
    out.emplace_back(LuaValue::FromStack(L, -2), LuaValue::FromStack(L, -1));
    lua_pop(L, 1);
  }
  return out;
}

}  // namespace ruvo::bind
