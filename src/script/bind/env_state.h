#pragma once
// What the binding keeps for one Lua state: the allocator's accounting, the registry of bound
// classes and members, and the liveness that handles consult. Handles share it, so it outlives
// the state; `L` is null once the environment is disposed.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "script/bind/lua_api.h"

namespace ruvo::bind::detail {

struct ClassInfo;
struct Member;
struct PropertyInfo;

/// Base of the callables the environment owns on behalf of bound closures.
struct HolderBase {
  virtual ~HolderBase() = default;
};

template <class F>
struct Holder final : HolderBase {
  explicit Holder(F f) : fn(std::move(f)) {}
  F fn;
};

class EnvState : public std::enable_shared_from_this<EnvState> {
 public:
  EnvState();
  ~EnvState();
  EnvState(const EnvState&) = delete;
  EnvState& operator=(const EnvState&) = delete;

  /// The state of the Lua thread `L` belongs to (kept in the thread's extra space).
  static EnvState& From(lua_State* L) noexcept {
    return **static_cast<EnvState**>(lua_getextraspace(L));
  }

  /// Creates the Lua state with the standard libraries; false when Lua cannot start.
  bool Open();
  /// Closes the Lua state; handles see the environment as disposed from here on.
  void Close() noexcept;

  /// Main thread of the state, or null once disposed.
  lua_State* L = nullptr;
  /// Distinct for every environment of the process, never reused.
  const std::uint64_t serial;

  // Allocation accounting and the soft limit; see NoThrowAlloc.
  std::size_t used = 0;
  std::size_t limit = 0;
  int nothrow_depth = 0;

  // Length of the message part of the last error that the message handler decorated.
  std::size_t last_message_len = 0;
  // Registry reference of a userdata whose user value holds the value that error last raised,
  // until the failed call takes it (storing it there never allocates).
  int raised_ref = LUA_NOREF;

  // Registry references of internal tables.
  int cache_ref = LUA_NOREF;  // weak-valued identity cache: object pointer -> userdata

  std::thread::id owner = std::this_thread::get_id();

  /// Source of modules for `require`: the bytes of a module's text, or nothing.
  std::function<std::optional<std::vector<std::uint8_t>>(const std::string&)> module_loader;
  /// Free functions bound at a global path, by path (for overloads).
  std::unordered_map<std::string, Member*> free_functions;

  // Registry slots released on another thread; freed on the owner thread.
  void DeferUnref(int ref);
  void DrainUnrefs() noexcept;

  // Class registry.
  ClassInfo* FindClass(const void* key) const noexcept;
  ClassInfo* FindClassByType(const std::type_info& type) const noexcept;
  ClassInfo* FindClassByTable(const void* table) const noexcept;
  /// The class bound under `full_name`; a linear search, for error paths.
  ClassInfo* FindClassByName(std::string_view full_name) const noexcept;
  ClassInfo& AddClass(std::unique_ptr<ClassInfo> info);
  void IndexClassTable(const void* table, ClassInfo* info);

  /// Takes ownership of a bound callable for the lifetime of the environment.
  template <class F>
  const F* Keep(F f) {
    auto h = std::make_unique<Holder<F>>(std::move(f));
    const F* p = &h->fn;
    holders_.push_back(std::move(h));
    return p;
  }
  Member& NewMember();
  PropertyInfo& NewProperty();

  static void* Allocate(void* ud, void* ptr, std::size_t osize, std::size_t nsize) noexcept;

 private:
  std::mutex pending_mutex_;
  std::vector<int> pending_unrefs_;

  std::vector<std::unique_ptr<ClassInfo>> classes_;
  std::unordered_map<const void*, ClassInfo*> by_key_;
  std::unordered_map<std::type_index, ClassInfo*> by_type_;
  std::unordered_map<const void*, ClassInfo*> by_table_;
  std::vector<std::unique_ptr<HolderBase>> holders_;
  std::vector<std::unique_ptr<Member>> members_;
  std::vector<std::unique_ptr<PropertyInfo>> properties_;
};

/// While alive, allocations of the state ignore the soft memory limit, so no Lua memory error
/// can longjmp over the C++ frames that push values or take references. A real allocation
/// failure inside the scope aborts the process with a message instead.
class NoThrowAlloc {
 public:
  explicit NoThrowAlloc(lua_State* L) noexcept : st_(EnvState::From(L)) { ++st_.nothrow_depth; }
  explicit NoThrowAlloc(EnvState& st) noexcept : st_(st) { ++st_.nothrow_depth; }
  ~NoThrowAlloc() { --st_.nothrow_depth; }
  NoThrowAlloc(const NoThrowAlloc&) = delete;
  NoThrowAlloc& operator=(const NoThrowAlloc&) = delete;

 private:
  EnvState& st_;
};

/// Sets the no-throw depth to zero while the host runs Lua code, so the memory limit applies
/// to that code again; restores it afterwards.
class AllowLuaErrors {
 public:
  explicit AllowLuaErrors(EnvState& st) noexcept : st_(st), saved_(st.nothrow_depth) {
    st_.nothrow_depth = 0;
  }
  ~AllowLuaErrors() { st_.nothrow_depth = saved_; }
  AllowLuaErrors(const AllowLuaErrors&) = delete;
  AllowLuaErrors& operator=(const AllowLuaErrors&) = delete;

 private:
  EnvState& st_;
  int saved_;
};

}  // namespace ruvo::bind::detail
