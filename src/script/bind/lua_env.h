#pragma once
// One Lua environment: a state with the standard libraries, a module loader for `require`,
// globals, running chunks, garbage collection and disposal.
//
//   bind::LuaEnv env;
//   env.SetModuleLoader([&](const std::string& name) { return cache.Find(name); });
//   env.DoString("x = require 'ruvo_lua.main'", "boot");
//   if (auto init = env.GetGlobal<bind::LuaFunction>("ClientInit")) init.Call();
//   env.Dispose();  // handles still held now throw InvalidOperationError when used
//
// Every call into Lua is protected: a script error throws LuaScriptError (message and
// traceback), a memory error too ("not enough memory"). Main thread only.
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "script/bind/convert.h"
#include "script/bind/env_state.h"
#include "script/bind/lua_api.h"
#include "script/bind/lua_value.h"

namespace ruvo::bind {

struct LuaEnvOptions {
  /// Chunks load as text only (no precompiled bytecode, which Lua does not verify), and the
  /// debug library cannot rewrite host functions' upvalues or locals nor hand out the registry.
  bool safe_libraries = true;
  /// Soft limit of the state's memory in bytes (0: none); past it scripts get memory errors.
  std::size_t memory_limit = 0;
};

class LuaEnv {
 public:
  /// Returns a module's text for `require`, or nothing when there is no such module.
  using ModuleLoader = std::function<std::optional<Bytes>(const std::string& module)>;

  /// Creates the environment; throws ScriptError when Lua cannot start.
  LuaEnv();
  explicit LuaEnv(const LuaEnvOptions& options);
  ~LuaEnv();
  LuaEnv(const LuaEnv&) = delete;
  LuaEnv& operator=(const LuaEnv&) = delete;

  /// The main Lua state, or null once disposed.
  lua_State* State() const noexcept { return st_->L; }
  bool Disposed() const noexcept { return st_->L == nullptr; }
  /// Closes the state; every host object the scripts own is destroyed now.
  void Dispose() noexcept;

  /// Installs the loader `require` asks before Lua's own searchers; modules run as chunks
  /// named after the module.
  void SetModuleLoader(ModuleLoader loader);

  /// The global `name` converted to T; a missing one gives an empty handle for LuaValue,
  /// LuaTable and LuaFunction (and std::nullopt for optionals).
  template <class T = LuaValue>
  T GetGlobal(std::string_view name) const {
    return globals_.Get<T>(name);
  }
  /// Sets the global `name`.
  template <class T>
  void SetGlobal(std::string_view name, const T& value) {
    globals_.Set(name, value);
  }
  /// Calls the global function `name`; throws InvalidOperationError when it is not a function.
  template <class R = void, class... A>
  R CallGlobal(std::string_view name, const A&... args) const {
    LuaFunction f = globals_.Function(name);
    if (!f) throw InvalidOperationError("global '" + std::string(name) + "' is not a function");
    return f.Call<R>(args...);
  }
  /// The global table.
  const LuaTable& Globals() const noexcept { return globals_; }
  /// A new empty table.
  LuaTable NewTable();

  /// Runs a chunk of text under `chunk_name` and returns the values it returns.
  std::vector<LuaValue> DoString(std::string_view code, std::string_view chunk_name = "code");

  /// A full garbage collection.
  void CollectGarbage();
  /// One incremental collection step of about `kilobytes`; true when a cycle finished.
  bool CollectStep(int kilobytes = 0);
  /// Bytes the state uses now.
  std::size_t MemoryInUse() const noexcept { return st_->used; }
  /// Soft memory limit in bytes; 0 removes it.
  void SetMemoryLimit(std::size_t bytes) noexcept { st_->limit = bytes; }

  /// The binding's state, for registration; throws InvalidOperationError once disposed.
  detail::EnvState& Internal() const;

 private:
  lua_State* Live() const;
  std::shared_ptr<detail::EnvState> st_;
  LuaTable globals_;
};

}  // namespace ruvo::bind
