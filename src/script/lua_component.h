#pragma once
// The script environment service: owns the one Lua environment of the application, the cache
// of script files (module path -> deciphered bytes), the periodic collection step, and the
// forwarding of application quit, focus and pause to script globals.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/bytes.h"
#include "framework/service/service_component.h"
#include "script/bind/lua_env.h"
#include "script/bind/lua_value.h"
#include "script/bind/script_callback.h"
#include "script/lua_loader.h"

namespace Ruvo {

class LuaComponent : public ruvo::framework::ServiceComponent {
 public:
  /// Fills a new environment with what scripts may use (the host's classes).
  using EnvironmentInstaller = std::function<void(ruvo::bind::LuaEnv&)>;

  /// Sets the installer every environment made afterwards runs once; the application sets it.
  static void SetEnvironmentInstaller(EnvironmentInstaller installer);

  /// Told of an environment about to be disposed, while its handles can still be released.
  using DisposeListener = void (*)(ruvo::bind::LuaEnv&) noexcept;
  /// Adds a listener that every later disposal calls, once per listener however often added.
  static void AddDisposeListener(DisposeListener listener);

  LuaComponent();
  ~LuaComponent() override;

  /// Real-time seconds since the last collection step.
  float m_LastOperationElapse = 0;
  /// Seconds between collection steps; negative turns the step off.
  float m_UnloadUnusedAssetsInterval = 60;

  ruvo::engine::FramePhase UpdatePhase() const override {
    return ruvo::engine::FramePhase::HostComponents;
  }

  /// The environment; InvalidOperationError once it has been disposed.
  ruvo::bind::LuaEnv& Env();
  /// True while the environment exists.
  bool HasEnv() const { return env_ != nullptr; }

  /// Module name of the main script.
  static constexpr const char* kMainScript = "ruvo_lua.main";

  /// Runs the main script "ruvo_lua.main", then the global "ClientInit" if it exists. Returns
  /// how the main script ended (a failure is logged); an error inside "ClientInit" throws. A
  /// main script that ran but defines none of the entry functions is warned of, once.
  ScriptRunStatus Initialize();
  /// How the last Initialize ended (Failed too when "ClientInit" threw); nothing before one.
  std::optional<ScriptRunStatus> MainScriptStatus() const { return mainScriptStatus_; }
  /// Runs the module `fileName` (dots or slashes) through the loader; its result.
  ruvo::bind::LuaValue StartLua(const std::string& fileName);
  /// The bytes of a module, from the cache or loaded and cached; nothing when not found.
  std::optional<Bytes> GetScripts(const std::string& fn);
  /// Puts bytes into the cache, replacing an entry of the same key.
  void AddScripts(const std::string& AssetName, const Bytes& bytes);
  /// Removes the cache entry with exactly this key.
  void removeScripts(const std::string& path);
  /// Drops the cached bytes of a module path and calls the global "luahotload" with it.
  void HotReLoad(const std::string& releativePath);
  /// Runs script text under the chunk name `file`; the error's text instead of a value on
  /// failure, else nil, the one value, or a sequence of several.
  ruvo::bind::LuaValue DoString(const std::string& stringCode, const std::string& file = "code");

  /// A handler of the script event registry: called with one object.
  using EventHandler = ruvo::bind::ScriptCallback<void(ruvo::bind::LuaValue)>;
  /// Adds `handler` for `EventID` unless the list already holds it.
  void Subscribe(std::int32_t EventID, const EventHandler& handler);
  /// Removes `handler` from the list of `EventID`; an unknown one is ignored.
  void UnSubscribe(std::int32_t EventID, const EventHandler& handler);
  /// Calls the handlers of `EventId` with `UserData`, in the order subscribed.
  void Fire(std::int32_t EventId, const ruvo::bind::LuaValue& UserData);
  /// Number of handlers listed for `EventID`.
  std::size_t HandlerCount(std::int32_t EventID) const;

  /// Runs bytes under a chunk name with the result rule of DoString; a script error throws.
  ruvo::bind::LuaValue Run(const Bytes& script, const std::string& chunkName);
  /// Number of cached modules.
  std::size_t CachedScriptCount() const { return m_Scripts.size(); }
  /// Whether the cache holds exactly this key.
  bool HasCachedScript(const std::string& key) const { return m_Scripts.count(key) != 0; }

 protected:
  void OnServiceAwake() override;
  void OnServiceDestroy() override;
  void Update() override;
  void OnApplicationQuit() override;
  void OnApplicationFocus(bool focused) override;
  void OnApplicationPause(bool paused) override;

 private:
  // Calls a global function if it exists; a missing one is skipped silently.
  template <class... A>
  void CallGlobalIfAny(const char* name, const A&... args);
  ruvo::bind::LuaValue Results(std::vector<ruvo::bind::LuaValue> values);
  void DisposeEnv();
  // Warns (once in the component's life) when none of the Client* globals is a function.
  void WarnWithoutEntryFunction(const std::string& mainPath);

  std::unique_ptr<ruvo::bind::LuaEnv> env_;
  std::optional<ScriptRunStatus> mainScriptStatus_;
  std::unordered_map<std::string, Bytes> m_Scripts;
  std::unordered_map<std::int32_t, std::vector<EventHandler>> eventPool;
  bool entryWarned_ = false;
};

}  // namespace Ruvo
