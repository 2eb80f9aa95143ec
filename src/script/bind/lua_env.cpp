/*
 * Runs one Lua state for the host: opens and closes it, adds a host callback to the search that
 * require makes, runs text chunks and drives the collector. Methods that need the state get it
 * from Live, which throws once it is closed. A chunk is loaded and run inside RunChunk, a C
 * function that owns nothing, so a raised error can jump out of it. DoString then turns what is
 * left on the stack into values or an exception.
 */
#include "script/bind/lua_env.h"

#include <string>

#include "script/bind/call.h"
#include "script/bind/guard.h"
#include "script/bind/safe_libs.h"

namespace ruvo::bind {
namespace {

// Borrows the text and name from DoString, which keeps both alive until the protected call
// returns.
struct Chunk {
  const char* code;
  std::size_t size;
  const char* name;
};

// Runs inside the protected call: (chunk) -> true, results... | false, message.
int RunChunk(lua_State* L) {
  const auto* c = static_cast<const Chunk*>(lua_touserdata(L, 1));
  lua_settop(L, 0);
  // A load failure is returned as data instead of raised, so it skips the message handler and
  // DoString reports it without a traceback.
  if (luaL_loadbufferx(L, c->code, c->size, c->name, "t") != LUA_OK) {
    lua_pushboolean(L, 0);
    lua_insert(L, 1);
    return 2;
  }
  // The flag goes below the function, so the results land right after it: a chunk returning 10, 20
  // leaves true, 10, 20 and the count is 3.
  lua_pushboolean(L, 1);
  lua_insert(L, 1);
  lua_call(L, 0, LUA_MULTRET);
  return lua_gettop(L);
}

// Chunk names without '@' or '=' become "@name", so messages read "name:3: ...".
std::string ChunkName(std::string_view name) {
  std::string out;
  if (name.empty() || (name[0] != '@' && name[0] != '=')) out += '@';
  out.append(name.data(), name.size());
  return out;
}

// package.searchers entry: asks the host's loader for the module's text.
int HostSearcher(lua_State* L) {
  // The C++ objects live only inside the lambda. Everything after it may raise, because a jump
  // from there skips no destructor.
  const int r = detail::Guard(nullptr, [L]() {
    detail::EnvState& st = detail::EnvState::From(L);
    if (!st.module_loader) return 0;
    std::optional<Bytes> bytes = st.module_loader(Converter<std::string>::Get(L, 1));
    if (!bytes) return 0;
    detail::NoThrowAlloc guard(st);
    lua_pushlstring(L, reinterpret_cast<const char*>(bytes->data()), bytes->size());
    return 1;
  });
  if (r < 0) detail::RaisePending(L, r);
  const char* name = luaL_checkstring(L, 1);
  if (r == 0) {
    lua_pushfstring(L, "no module '%s' in the host loader", name);
    return 1;
  }
  std::size_t size = 0;
  // The text stays at index 2 during the load, which keeps this pointer valid; index 3 is the
  // chunk name.
  const char* code = lua_tolstring(L, 2, &size);
  lua_pushfstring(L, "@%s", name);
  if (luaL_loadbufferx(L, code, size, lua_tostring(L, 3), "t") != LUA_OK) {
    // Raising, rather than returning a message, stops require from going on to the later searchers
    // when the module exists but does not compile.
    return luaL_error(L, "error loading module '%s' from the host loader:\n\t%s", name,
                      lua_tostring(L, -1));
  }
  lua_pushstring(L, name);  // second argument of the loader, as Lua's searchers give the path
  return 2;
}

}  // namespace

LuaEnv::LuaEnv() : LuaEnv(LuaEnvOptions{}) {}

LuaEnv::LuaEnv(const LuaEnvOptions& options) : st_(std::make_shared<detail::EnvState>()) {
  if (!st_->Open()) throw ScriptError("cannot create the Lua state");
  lua_State* L = st_->L;
  {
    detail::TopRestore restore(L);
    lua_rawgeti(L, LUA_REGISTRYINDEX, LUA_RIDX_GLOBALS);
    globals_ = LuaTable::FromStack(L, -1);
  }
  if (options.safe_libraries) detail::InstallSafeLibraries(L);
  // Set last, so that installing the libraries is not held to the caller's limit.
  st_->limit = options.memory_limit;
}

// The state must be closed explicitly: handles share ownership of EnvState and can keep it alive
// after this object is gone.
LuaEnv::~LuaEnv() { Dispose(); }

void LuaEnv::Dispose() noexcept { st_->Close(); }

lua_State* LuaEnv::Live() const {
  lua_State* L = st_->L;
  if (L == nullptr) throw InvalidOperationError("the script environment has been disposed");
  return L;
}

detail::EnvState& LuaEnv::Internal() const {
  Live();
  return *st_;
}

void LuaEnv::SetModuleLoader(ModuleLoader loader) {
  lua_State* L = Live();
  // Replacing a loader that is already set needs no change to the searchers, since HostSearcher
  // reads the current one on each call.
  const bool first = !st_->module_loader;
  st_->module_loader = std::move(loader);
  if (!first) return;
  detail::TopRestore restore(L);
  if (!lua_checkstack(L, 8)) throw InvalidOperationError("Lua stack overflow");
  detail::NoThrowAlloc guard(*st_);
  // The registry and package tables have no metatables, so these accesses are raw.
  lua_getfield(L, LUA_REGISTRYINDEX, LUA_LOADED_TABLE);
  if (lua_getfield(L, -1, LUA_LOADLIBNAME) != LUA_TTABLE ||
      lua_getfield(L, -1, "searchers") != LUA_TTABLE) {
    throw InvalidOperationError("package.searchers is missing");
  }
  // After the preload searcher, before the file searchers.
  const int searchers = lua_gettop(L);
  // Shifts from the end down so no entry is overwritten before it is moved: with four searchers 4
  // goes to 5, 3 to 4, 2 to 3, which frees slot 2.
  for (lua_Integer i = static_cast<lua_Integer>(lua_rawlen(L, searchers)); i >= 2; --i) {
    lua_rawgeti(L, searchers, i);
    lua_rawseti(L, searchers, i + 1);
  }
  lua_pushcfunction(L, &HostSearcher);
  lua_rawseti(L, searchers, 2);
}

LuaTable LuaEnv::NewTable() {
  lua_State* L = Live();
  detail::TopRestore restore(L);
  if (!lua_checkstack(L, 2)) throw InvalidOperationError("Lua stack overflow");
  {
    detail::NoThrowAlloc guard(*st_);
    lua_newtable(L);
  }
  return LuaTable::FromStack(L, -1);
}

std::vector<LuaValue> LuaEnv::DoString(std::string_view code, std::string_view chunk_name) {
  lua_State* L = Live();
  st_->DrainUnrefs();
  detail::TopRestore restore(L);
  // The stack may already hold a caller's values, so positions count from here: base + 1 is the
  // handler, base + 2 the flag, base + 3 the first result.
  const int base = restore.Top();
  const std::string name = ChunkName(chunk_name);
  const Chunk chunk{code.data(), code.size(), name.c_str()};
  if (!lua_checkstack(L, 4)) throw InvalidOperationError("Lua stack overflow");
  lua_pushcfunction(L, &detail::MessageHandler);
  lua_pushcfunction(L, &RunChunk);
  lua_pushlightuserdata(L, const_cast<Chunk*>(&chunk));
  const int status = detail::ProtectedCall(L, 1, LUA_MULTRET, base + 1);
  if (status != LUA_OK) detail::ThrowCallError(L, status);
  if (!lua_toboolean(L, base + 2)) {
    std::size_t n = 0;
    const char* msg = lua_tolstring(L, base + 3, &n);
    throw LuaScriptError(std::string(msg != nullptr ? msg : "?", msg != nullptr ? n : 1),
                         std::string());
  }
  std::vector<LuaValue> out;
  const int top = lua_gettop(L);
  // Two results put top at base + 4, which gives 2; a chunk that returns nothing leaves top at
  // base + 2 and an empty vector.
  out.reserve(static_cast<std::size_t>(top - base - 2));
  for (int i = base + 3; i <= top; ++i) out.push_back(LuaValue::FromStack(L, i));
  return out;
}

void LuaEnv::CollectGarbage() {
  lua_State* L = Live();
  // Done before collecting, so that values whose handles were dropped on other threads can go in
  // this same collection.
  st_->DrainUnrefs();
  detail::AllowLuaErrors allow(*st_);
  lua_gc(L, LUA_GCCOLLECT, 0);
}

bool LuaEnv::CollectStep(int kilobytes) {
  lua_State* L = Live();
  st_->DrainUnrefs();
  detail::AllowLuaErrors allow(*st_);
  return lua_gc(L, LUA_GCSTEP, kilobytes) != 0;
}

}  // namespace ruvo::bind
