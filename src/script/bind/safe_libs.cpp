/*
 * Puts stricter wrappers in place of load, loadfile, dofile, require's file searcher and three
 * debug functions. Install files the originals still needed in the registry, keyed by the
 * addresses of static chars, and the forwarding wrappers fetch them from there once the arguments
 * are checked or adjusted. A second run would file a wrapper as its own original, and it would
 * then call itself without end.
 */
#include "script/bind/safe_libs.h"

#include "common/errors.h"
#include "script/bind/env_state.h"

namespace ruvo::bind::detail {
namespace {

// Registry keys of the originals; scripts cannot reach the registry once getregistry is gone.
char kLoad, kLoadfile, kSetlocal, kSetupvalue;

// Calls the original kept at `key` with the arguments, `mode_arg` forced to "t".
int CallTextOnly(lua_State* L, const char* key, int mode_arg) {
  int n = lua_gettop(L);
  // Padding with nil lets a short call reach the mode slot: load(s) has n = 1 and becomes (s, nil,
  // "t"). The count is otherwise kept, because load tells an absent env from a nil one.
  if (n < mode_arg) {
    lua_settop(L, mode_arg);
    n = mode_arg;
  }
  lua_pushliteral(L, "t");
  lua_replace(L, mode_arg);
  lua_rawgetp(L, LUA_REGISTRYINDEX, key);
  lua_insert(L, 1);
  lua_call(L, n, LUA_MULTRET);
  return lua_gettop(L);
}

int SafeLoad(lua_State* L) { return CallTextOnly(L, &kLoad, 3); }
int SafeLoadfile(lua_State* L) { return CallTextOnly(L, &kLoadfile, 2); }

int SafeDofile(lua_State* L) {
  lua_settop(L, 1);
  lua_rawgetp(L, LUA_REGISTRYINDEX, &kLoadfile);
  lua_pushvalue(L, 1);
  lua_pushliteral(L, "t");
  lua_call(L, 2, 2);
  // loadfile reports failure as nil plus a message, which is then on top for lua_error. On success
  // the second result is nil padding, popped before the chunk runs.
  if (lua_isnil(L, -2)) return lua_error(L);
  lua_pop(L, 1);
  lua_call(L, 0, LUA_MULTRET);
  return lua_gettop(L) - 1;
}

// Level 0 is the running function, so for the calling thread it is the wrapper itself and counts
// as a host frame.
bool IsHostFrame(lua_State* co, int level) {
  lua_Debug ar;
  return lua_getstack(co, level, &ar) && lua_getinfo(co, "S", &ar) && ar.what[0] == 'C';
}

int SafeSetlocal(lua_State* L) {
  // debug.setlocal([thread,] level, local, value); levels count from the caller.
  const bool threaded = lua_type(L, 1) == LUA_TTHREAD;
  lua_State* co = threaded ? lua_tothread(L, 1) : L;
  const int level_arg = threaded ? 2 : 1;
  if (lua_type(L, level_arg) == LUA_TNUMBER) {
    const int level = static_cast<int>(lua_tointeger(L, level_arg));
    // Comparing states instead of testing `threaded` also covers a script that passes its own
    // running thread. Level 1 becomes 2: the original is 0, this wrapper 1, the caller 2. Another
    // coroutine gains no frame, so its level stays.
    if (co == L) {
      if (IsHostFrame(L, level))
        return luaL_error(L, "debug.setlocal: host frames cannot be changed");
      // This wrapper is one more frame between the caller and the original.
      lua_pushinteger(L, static_cast<lua_Integer>(level) + 1);
      lua_replace(L, level_arg);
    } else if (IsHostFrame(co, level)) {
      return luaL_error(L, "debug.setlocal: host frames cannot be changed");
    }
  }
  const int n = lua_gettop(L);
  lua_rawgetp(L, LUA_REGISTRYINDEX, &kSetlocal);
  lua_insert(L, 1);
  lua_call(L, n, LUA_MULTRET);
  return lua_gettop(L);
}

int SafeSetupvalue(lua_State* L) {
  // Host closures may read their upvalues without a type check, as CallFunctionBox does with its
  // box.
  if (lua_iscfunction(L, 1))
    return luaL_error(L, "debug.setupvalue: host functions cannot be changed");
  const int n = lua_gettop(L);
  lua_rawgetp(L, LUA_REGISTRYINDEX, &kSetupvalue);
  lua_insert(L, 1);
  lua_call(L, n, LUA_MULTRET);
  return lua_gettop(L);
}

int NoRegistry(lua_State* L) {
  return luaL_error(L, "debug.getregistry is not available to scripts");
}

// Lua's own file searcher, loading text only.
int TextFileSearcher(lua_State* L) {
  const char* name = luaL_checkstring(L, 1);
  lua_getglobal(L, LUA_LOADLIBNAME);
  if (lua_type(L, -1) != LUA_TTABLE) return 0;
  lua_getfield(L, -1, "searchpath");
  lua_pushstring(L, name);
  lua_getfield(L, -3, "path");
  if (lua_type(L, -1) != LUA_TSTRING) return luaL_error(L, "'package.path' must be a string");
  lua_call(L, 2, 2);
  if (lua_isnil(L, -2)) return 1;  // the "no file" message
  const char* file = lua_tostring(L, -2);
  if (luaL_loadfilex(L, file, "t") != LUA_OK) {
    return luaL_error(L, "error loading module '%s' from file '%s':\n\t%s", name, file,
                      lua_tostring(L, -1));
  }
  lua_pushstring(L, file);
  return 2;
}

// `table` must be an absolute index, since values are pushed before it is used again. A function
// the table lacks is not added; a null key drops the original.
void Replace(lua_State* L, int table, const char* name, const char* key, lua_CFunction f) {
  if (lua_getfield(L, table, name) != LUA_TFUNCTION) {
    lua_pop(L, 1);
    return;
  }
  if (key != nullptr) {
    lua_rawsetp(L, LUA_REGISTRYINDEX, key);
  } else {
    lua_pop(L, 1);
  }
  lua_pushcfunction(L, f);
  lua_setfield(L, table, name);
}

int Install(lua_State* L) {
  lua_rawgeti(L, LUA_REGISTRYINDEX, LUA_RIDX_GLOBALS);
  const int g = lua_gettop(L);
  Replace(L, g, "load", &kLoad, &SafeLoad);
  Replace(L, g, "loadfile", &kLoadfile, &SafeLoadfile);
  Replace(L, g, "dofile", nullptr, &SafeDofile);
  if (lua_getfield(L, g, LUA_DBLIBNAME) == LUA_TTABLE) {
    const int db = lua_gettop(L);
    Replace(L, db, "setlocal", &kSetlocal, &SafeSetlocal);
    Replace(L, db, "setupvalue", &kSetupvalue, &SafeSetupvalue);
    Replace(L, db, "getregistry", nullptr, &NoRegistry);
  }
  lua_settop(L, g);
  if (lua_getfield(L, g, LUA_LOADLIBNAME) == LUA_TTABLE &&
      lua_getfield(L, -1, "searchers") == LUA_TTABLE) {
    lua_pushcfunction(L, &TextFileSearcher);
    lua_rawseti(L, -2, 2);
  }
  return 0;
}

}  // namespace

void InstallSafeLibraries(lua_State* L) {
  // Table and registry writes can raise Lua errors, for example when memory runs out; unprotected,
  // they would end in Lua's panic handler.
  lua_pushcfunction(L, &Install);
  if (lua_pcall(L, 0, 0, 0) != LUA_OK) {
    lua_pop(L, 1);
    throw ScriptError("cannot restrict the standard libraries");
  }
}

}  // namespace ruvo::bind::detail
