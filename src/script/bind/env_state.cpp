/*
 * Runs one Lua state from creation to shutdown and owns the C++ objects that bound closures point
 * to. Open stores a back pointer in the state's extra space, which From reads, then installs
 * Allocate so that memory is counted and limited here, and loads the libraries under a protected
 * call. Close clears L, closes the state and only then drops the registries. References released
 * on another thread wait in a locked queue until DrainUnrefs hands them to Lua.
 */
#include "script/bind/env_state.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>

#include "script/bind/invoke.h"
#include "script/bind/object_box.h"

namespace ruvo::bind::detail {
namespace {

std::atomic<std::uint64_t> next_serial{1};

int OpenLibraries(lua_State* L) {
  luaL_openlibs(L);
  // Identity cache: object pointer -> userdata, weak so it never keeps an object alive.
  lua_newtable(L);
  lua_createtable(L, 0, 1);
  lua_pushliteral(L, "v");
  lua_setfield(L, -2, "__mode");
  lua_setmetatable(L, -2);
  EnvState::From(L).cache_ref = luaL_ref(L, LUA_REGISTRYINDEX);
  lua_newuserdatauv(L, 0, 1);
  EnvState::From(L).raised_ref = luaL_ref(L, LUA_REGISTRYINDEX);
  return 0;
}

int Panic(lua_State* L) {
  // lua_tostring gives null for an error value such as a table, hence the fallback text.
  const char* msg = lua_tostring(L, -1);
  std::fprintf(stderr, "ruvo: unprotected Lua error: %s\n", msg != nullptr ? msg : "?");
  std::fflush(stderr);
  std::abort();
}

}  // namespace

EnvState::EnvState() : serial(next_serial.fetch_add(1)) {}

EnvState::~EnvState() { Close(); }

bool EnvState::Open() {
  lua_State* s = luaL_newstate();
  if (s == nullptr) return false;
  *static_cast<EnvState**>(lua_getextraspace(s)) = this;
  lua_atpanic(s, &Panic);
  // luaL_newstate's allocator is realloc/free too, so blocks pass between the two freely.
  used = static_cast<std::size_t>(lua_gc(s, LUA_GCCOUNT, 0)) * 1024 +
         static_cast<std::size_t>(lua_gc(s, LUA_GCCOUNTB, 0));
  // The count starts from Lua's own total, KiB plus remainder: 22 and 300 give 22 * 1024 + 300 =
  // 22828. From zero, freeing an older block would wrap the unsigned counter.
  lua_setallocf(s, &Allocate, this);
  // Set before the libraries load, because Close does nothing while L is null and a failed load
  // would leak the state.
  L = s;
  lua_pushcfunction(s, &OpenLibraries);
  if (lua_pcall(s, 0, 0, 0) != LUA_OK) {
    Close();
    return false;
  }
  return true;
}

void EnvState::Close() noexcept {
  if (L == nullptr) return;
  lua_State* s = L;
  L = nullptr;  // from here on handles see a disposed environment
  lua_close(s);
  // Finalizers have run; now nothing refers to the bound callables any more.
  properties_.clear();
  members_.clear();
  holders_.clear();
  free_functions.clear();
  by_table_.clear();
  by_type_.clear();
  by_key_.clear();
  classes_.clear();
  module_loader = nullptr;
  std::lock_guard<std::mutex> lock(pending_mutex_);
  pending_unrefs_.clear();
}

void* EnvState::Allocate(void* ud, void* ptr, std::size_t osize, std::size_t nsize) noexcept {
  auto* st = static_cast<EnvState*>(ud);
  const std::size_t old = ptr != nullptr ? osize : 0;  // osize is a type tag for new blocks
  if (nsize == 0) {
    std::free(ptr);
    st->used -= old;
    return nullptr;
  }
  // Only growth is refused. With used 1000 and limit 1024, growing a block from 100 to 150 bytes
  // would make 1050 and fails; a limit of 0 means none.
  if (nsize > old && st->limit != 0 && st->nothrow_depth == 0 &&
      st->used - old + nsize > st->limit) {
    return nullptr;  // Lua raises "not enough memory" inside the running script
  }
  void* p = std::realloc(ptr, nsize);
  if (p == nullptr) {
    if (st->nothrow_depth > 0) {
      std::fputs("ruvo: out of memory while the host held Lua values\n", stderr);
      std::abort();
    }
    return nullptr;
  }
  st->used = st->used - old + nsize;
  return p;
}

void EnvState::DeferUnref(int ref) {
  std::lock_guard<std::mutex> lock(pending_mutex_);
  pending_unrefs_.push_back(ref);
}

void EnvState::DrainUnrefs() noexcept {
  if (L == nullptr) return;
  std::vector<int> refs;
  {
    // Swapping the queue out keeps the lock short, so DeferUnref does not wait for the Lua calls
    // below.
    std::lock_guard<std::mutex> lock(pending_mutex_);
    refs.swap(pending_unrefs_);
  }
  NoThrowAlloc guard(*this);
  for (int r : refs) luaL_unref(L, LUA_REGISTRYINDEX, r);
}

ClassInfo* EnvState::FindClass(const void* key) const noexcept {
  auto it = by_key_.find(key);
  return it == by_key_.end() ? nullptr : it->second;
}

ClassInfo* EnvState::FindClassByType(const std::type_info& type) const noexcept {
  auto it = by_type_.find(std::type_index(type));
  return it == by_type_.end() ? nullptr : it->second;
}

ClassInfo* EnvState::FindClassByTable(const void* table) const noexcept {
  auto it = by_table_.find(table);
  return it == by_table_.end() ? nullptr : it->second;
}

ClassInfo* EnvState::FindClassByName(std::string_view full_name) const noexcept {
  for (const auto& c : classes_)
    if (c->name == full_name) return c.get();
  return nullptr;
}

ClassInfo& EnvState::AddClass(std::unique_ptr<ClassInfo> info) {
  // The object stays at its heap address when classes_ grows, so the indexes can hold bare
  // pointers.
  ClassInfo& ci = *info;
  classes_.push_back(std::move(info));
  by_key_[ci.key] = &ci;
  by_type_[std::type_index(*ci.type)] = &ci;
  return ci;
}

void EnvState::IndexClassTable(const void* table, ClassInfo* info) { by_table_[table] = info; }

// Closures keep the Member's address as an upvalue, so it must not move when the list grows.
Member& EnvState::NewMember() {
  members_.push_back(std::make_unique<Member>());
  return *members_.back();
}

PropertyInfo& EnvState::NewProperty() {
  properties_.push_back(std::make_unique<PropertyInfo>());
  return *properties_.back();
}

}  // namespace ruvo::bind::detail
