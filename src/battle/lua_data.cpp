#include "battle/lua_data.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "common/errors.h"
#include "game/game.h"
#include "script/bind/lua_env.h"
#include "script/lua_component.h"

namespace Ruvo::CombatLogic {
namespace {

using ruvo::bind::LuaEnv;
using ruvo::bind::LuaFunction;
using ruvo::bind::LuaTable;
using ruvo::bind::LuaValue;
using ruvo::bind::TableReader;

// The binding cache, and the environment it was filled from (0: none; serials start at 1).
struct Bindings {
  std::uint64_t env = 0;
  LuaTable mUI;
  LuaFunction mLuaUIOpen;
  LuaFunction mLuaUIClose;
  LuaFunction mLuaUICloseAll;
  LuaTable mDATA;
  LuaFunction mLuaDATAGet;
  LuaFunction mLuaDATAGetGlobal;
  LuaTable mGameCfg;
};

Bindings& Cache() {
  static Bindings cache;
  return cache;
}

void ForgetBindingsOf(LuaEnv& env) noexcept {
  if (env.Disposed()) return;
  const std::uint64_t serial = env.Internal().serial;
  Bindings& cache = Cache();
  if (cache.env == serial) cache = Bindings{};
  lua_data_detail::ForgetKeys(serial);
}

// The script environment of the script service; it must exist.
LuaEnv& CurrentEnv() {
  LuaComponent* lua = Game::Lua();
  if (lua == nullptr || !lua->HasEnv()) {
    throw ruvo::InvalidOperationError("LuaData: there is no script environment");
  }
  return lua->Env();
}

// The cache of the current environment. Handles bound in an environment that has gone (or
// that is no longer the service's) are dropped, never used.
Bindings& Bound() {
  static const bool listening = (LuaComponent::AddDisposeListener(&ForgetBindingsOf), true);
  (void)listening;
  const std::uint64_t serial = CurrentEnv().Internal().serial;
  Bindings& cache = Cache();
  if (cache.env != serial) {
    cache = Bindings{};
    cache.env = serial;
  }
  return cache;
}

LuaTable GlobalTable(const LuaEnv& env, const char* name) {
  return env.GetGlobal<LuaValue>(name).AsTable();
}

LuaFunction FunctionField(const TableReader& t, const char* name) {
  return t.Get<LuaValue>(name).AsFunction();
}

const LuaFunction& Callable(const LuaFunction& f, const char* name) {
  if (!f) throw ruvo::NullReferenceError(std::string("LuaData: ") + name + " is not a function");
  return f;
}

// The first result of a row lookup as a table. A lookup must give a result; nil or any
// other value than a table is no row.
LuaTable FirstTable(const std::vector<LuaValue>& results, const char* name) {
  if (results.empty()) {
    throw ruvo::InvalidOperationError(std::string("LuaData: ") + name +
                                      " returned nothing; a row or nil is expected");
  }
  return results.front().AsTable();
}

LuaTable Resolve(std::string_view path, LuaTable current, const LuaTable& root) {
  for (;;) {
    if (!current) current = root;
    const std::size_t dot = path.find('.');
    if (dot == std::string_view::npos) return current.Get<LuaValue>(path).AsTable();
    current = current.Get<LuaValue>(path.substr(0, dot)).AsTable();
    path.remove_prefix(dot + 1);
  }
}

}  // namespace

namespace lua_data_detail {

void PushNewKey(lua_State* L, InternedKey& slot, const char* key, std::size_t len) {
  const std::uint64_t serial = ruvo::bind::detail::EnvState::From(L).serial;
  if (keyCache.serial != serial) {
    // The slots hold strings of another environment: they are that one's to free.
    for (InternedKey& s : keyCache.slots) s = InternedKey{};
    keyCache.serial = serial;
  }
  // The name, its copy for the registry and luaL_ref's own slot.
  if (!lua_checkstack(L, 3)) throw ruvo::InvalidOperationError("Lua stack overflow");
  const ruvo::bind::detail::NoThrowAlloc g(L);
  lua_pushlstring(L, key, len);
  if (len > InternedKey::kMaxLength) return;
  if (slot.ref != LUA_NOREF) luaL_unref(L, LUA_REGISTRYINDEX, slot.ref);
  lua_pushvalue(L, -1);
  slot.ref = luaL_ref(L, LUA_REGISTRYINDEX);
  slot.ptr = key;
  slot.len = len;
  std::memcpy(slot.text, key, len);
  slot.text[len] = '\0';
}

void ForgetKeys(std::uint64_t serial) noexcept {
  if (keyCache.serial != serial) return;
  for (InternedKey& s : keyCache.slots) s = InternedKey{};
  keyCache.serial = 0;
}

}  // namespace lua_data_detail

void LuaData::_BindGameCfg() {
  Bindings& cache = Bound();
  if (cache.mGameCfg) return;
  LuaTable cfg = GlobalTable(CurrentEnv(), "GameCfg");
  if (!cfg) throw ruvo::NullReferenceError("Gamecfg bind lua failed.");
  cache.mGameCfg = std::move(cfg);
}

void LuaData::_BindData() {
  Bindings& cache = Bound();
  if (cache.mDATA) return;
  LuaTable data = GlobalTable(CurrentEnv(), "DATA");
  if (!data) throw ruvo::NullReferenceError("Gamecfg bind lua failed.");
  // All or nothing: a field read that raises (a metamethod) leaves the cache as it was.
  LuaFunction get, getGlobal;
  {
    const TableReader fields(data);
    get = FunctionField(fields, "Get");
    getGlobal = FunctionField(fields, "GetGlobal");
  }
  cache.mDATA = std::move(data);
  cache.mLuaDATAGet = std::move(get);
  cache.mLuaDATAGetGlobal = std::move(getGlobal);
}

void LuaData::_BindUI() {
  Bindings& cache = Bound();
  if (cache.mUI) return;
  LuaTable ui = GlobalTable(CurrentEnv(), "UI");
  if (!ui) throw ruvo::NullReferenceError("Gamecfg bind UI lua failed.");
  LuaFunction open, close, closeAll;
  {
    const TableReader fields(ui);
    open = FunctionField(fields, "Open");
    close = FunctionField(fields, "Close");
    closeAll = FunctionField(fields, "CloseAll");
  }
  cache.mUI = std::move(ui);
  cache.mLuaUIOpen = std::move(open);
  cache.mLuaUIClose = std::move(close);
  cache.mLuaUICloseAll = std::move(closeAll);
}

const LuaTable& LuaData::BoundGameCfg() {
  _BindGameCfg();
  return Cache().mGameCfg;
}

LuaTable LuaData::Table(std::string_view tablename, const LuaTable& tbl) {
  return Resolve(tablename, tbl, CurrentEnv().Globals());
}

LuaTable LuaData::CfgTable(std::string_view tablename, const LuaTable& tbl) {
  const LuaTable root = BoundGameCfg();  // held for the walk, whatever the cache does meanwhile
  return Resolve(tablename, tbl, root);
}

LuaTable LuaData::DATARow(const std::string& table, int index) {
  _BindData();
  const LuaFunction get = Callable(Cache().mLuaDATAGet, "DATA.Get");
  return FirstTable(get.CallMulti(table, index), "DATA.Get");
}

LuaTable LuaData::GlobalDATARow(int index) {
  _BindData();
  const LuaFunction get = Callable(Cache().mLuaDATAGetGlobal, "DATA.GetGlobal");
  return FirstTable(get.CallMulti(index), "DATA.GetGlobal");
}

void LuaData::UIOpen(const std::string& name) {
  _BindUI();
  const LuaFunction f = Callable(Cache().mLuaUIOpen, "UI.Open");
  f.Call(name);
}

void LuaData::UIClose(const std::string& name) {
  _BindUI();
  const LuaFunction f = Callable(Cache().mLuaUIClose, "UI.Close");
  f.Call(name);
}

void LuaData::UICloseAll(const std::string& name) {
  _BindUI();
  const LuaFunction f = Callable(Cache().mLuaUICloseAll, "UI.CloseAll");
  f.Call(name);
}

LuaData::RowReader::RowReader(const LuaTable& tbl) {
  // A table whose environment is gone gets no reader: its reads then fail as Value's do.
  if (tbl.Valid()) {
    reader_.emplace(tbl);
    lua_State* L = reader_->State();
    plain_ = lua_getmetatable(L, reader_->Index()) == 0;
    if (!plain_) lua_pop(L, 1);
  } else {
    table_ = tbl;
  }
}

bool LuaData::AnyBound() noexcept {
  const Bindings& cache = Cache();
  return cache.mGameCfg || cache.mDATA || cache.mUI;
}

void LuaData::ThrowNilTable(const std::string& key) {
  throw ruvo::NullReferenceError("Value failed, table is nil." + key);
}

LuaTable LuaData::FieldTable(const LuaTable& tbl, std::string_view key) {
  return tbl.Get<LuaValue>(key).AsTable();
}

LuaTable LuaData::FieldTable(const LuaTable& tbl, std::int64_t key) {
  return tbl.Get<LuaValue>(key).AsTable();
}

}  // namespace Ruvo::CombatLogic
