/*
 * Owns the script environment through its whole life. OnServiceAwake creates it, connects its
 * module loader to GetScripts and runs the installer; Initialize then runs the main script and
 * ClientInit. Modules that scripts require pass through the byte cache, which falls back to
 * LuaLoader on a miss. A separate handler registry, unconnected to the framework's event pool,
 * serves Subscribe and Fire. DisposeEnv ends the environment, and after it Env() throws while the
 * optional global calls are skipped.
 */
#include "script/lua_component.h"

#include <algorithm>
#include <string_view>
#include <utility>

#include "common/errors.h"
#include "engine/engine.h"
#include "framework/log/log.h"
#include "script/lua_loader.h"

namespace Ruvo {
using ruvo::bind::LuaValue;
using ruvo::framework::Log;

namespace {

// A function-local static is built on first use, so it can be set during static initialization of
// other files.
LuaComponent::EnvironmentInstaller& Installer() {
  static LuaComponent::EnvironmentInstaller installer;
  return installer;
}

std::vector<LuaComponent::DisposeListener>& DisposeListeners() {
  static std::vector<LuaComponent::DisposeListener> listeners;
  return listeners;
}

// Every dot becomes a slash: "ruvo_lua.main" gives "ruvo_lua/main". Names must come without an
// extension, as "main.lua" would become "main/lua".
std::string ModulePath(std::string name) {
  std::replace(name.begin(), name.end(), '.', '/');
  return name;
}

// A Lua string value of this environment.
LuaValue MakeString(ruvo::bind::LuaEnv& env, std::string_view text) {
  lua_State* L = env.State();
  lua_pushlstring(L, text.data(), text.size());
  // The value is taken from the stack before the pop, which leaves the stack as it was found.
  LuaValue value = LuaValue::FromStack(L, -1);
  lua_pop(L, 1);
  return value;
}

}  // namespace

void LuaComponent::SetEnvironmentInstaller(EnvironmentInstaller installer) {
  Installer() = std::move(installer);
}

void LuaComponent::AddDisposeListener(DisposeListener listener) {
  auto& listeners = DisposeListeners();
  if (std::find(listeners.begin(), listeners.end(), listener) == listeners.end())
    listeners.push_back(listener);
}

LuaComponent::LuaComponent() = default;

LuaComponent::~LuaComponent() { DisposeEnv(); }

void LuaComponent::OnServiceAwake() {
  env_ = std::make_unique<ruvo::bind::LuaEnv>();
  env_->SetModuleLoader([this](const std::string& module) { return GetScripts(module); });
  // Runs after the loader is set, so the installer may already load modules.
  if (Installer()) Installer()(*env_);
}

void LuaComponent::OnServiceDestroy() {
  m_Scripts.clear();
  // Handlers can hold script functions, so they are let go while the environment still exists.
  eventPool.clear();
  DisposeEnv();
}

void LuaComponent::DisposeEnv() {
  // Makes a second call harmless: the destructor calls this again after OnServiceDestroy.
  if (!env_) return;
  // Before the collection: what the listeners let go of is collected with the rest.
  for (DisposeListener listener : DisposeListeners()) listener(*env_);
  env_->CollectGarbage();
  env_->Dispose();
  env_.reset();
}

ruvo::bind::LuaEnv& LuaComponent::Env() {
  if (!env_) throw ruvo::InvalidOperationError("LuaComponent: the script environment is disposed");
  return *env_;
}

ScriptRunStatus LuaComponent::Initialize() {
  ScriptRunStatus status;
  const std::string main = ModulePath(kMainScript);
  LuaLoader::CallScript(main, status);
  mainScriptStatus_ = status;
  if (status == ScriptRunStatus::Ran) WarnWithoutEntryFunction(main);
  try {
    // Called whatever the main script's status was. If it throws, the stored status becomes Failed
    // and the error goes on to the caller.
    CallGlobalIfAny("ClientInit");
  } catch (...) {
    mainScriptStatus_ = ScriptRunStatus::Failed;
    throw;
  }
  return status;
}

void LuaComponent::WarnWithoutEntryFunction(const std::string& mainPath) {
  // A main script that ran but left the host nothing to call would otherwise idle silently
  // until the frame limit.
  if (entryWarned_ || !env_) return;
  static constexpr const char* kEntryFunctions[] = {"ClientInit", "ClientEnter", "ClientUpdate",
                                                    "ClientLeave", "ClientDestroy"};
  for (const char* name : kEntryFunctions) {
    // One function among the five is enough to end the check without a warning.
    if (env_->GetGlobal<LuaValue>(name).AsFunction()) return;
  }
  entryWarned_ = true;
  Log::Warning(
      "The main script '{0}' ({1}) defines no entry function: none of ClientInit, ClientEnter, "
      "ClientUpdate, ClientLeave or ClientDestroy is a function.",
      kMainScript, LuaLoader::GetScriptPath(mainPath));
}

LuaValue LuaComponent::StartLua(const std::string& fileName) {
  return LuaLoader::CallScript(ModulePath(fileName));
}

std::optional<Bytes> LuaComponent::GetScripts(const std::string& fn) {
  // Normalized first, so "a.b" and "a/b" share one cache entry.
  const std::string key = ModulePath(fn);
  if (auto it = m_Scripts.find(key); it != m_Scripts.end()) return it->second;
  if (auto bytes = LuaLoader::LoadScript(key)) {
    m_Scripts[key] = *bytes;
    return bytes;
  }
  Log::Error("not find {0}", key);
  return std::nullopt;
}

void LuaComponent::AddScripts(const std::string& AssetName, const Bytes& bytes) {
  // The key is stored as given; GetScripts finds it only in slash form.
  m_Scripts[AssetName] = bytes;
}

void LuaComponent::removeScripts(const std::string& path) { m_Scripts.erase(path); }

void LuaComponent::HotReLoad(const std::string& releativePath) {
  removeScripts(releativePath);
  CallGlobalIfAny("luahotload", releativePath);
}

LuaValue LuaComponent::DoString(const std::string& stringCode, const std::string& file) {
  try {
    return Results(Env().DoString(stringCode, file));
  } catch (const ruvo::ScriptError& e) {
    // Only ScriptError becomes text; other exceptions pass through.
    return MakeString(Env(), e.what());
  }
}

void LuaComponent::Subscribe(std::int32_t EventID, const EventHandler& handler) {
  if (!handler) throw ruvo::NullReferenceError("handler is nil");
  auto& list = eventPool[EventID];
  if (std::find(list.begin(), list.end(), handler) == list.end()) list.push_back(handler);
}

void LuaComponent::UnSubscribe(std::int32_t EventID, const EventHandler& handler) {
  auto it = eventPool.find(EventID);
  if (it == eventPool.end()) return;
  auto& list = it->second;
  list.erase(std::remove(list.begin(), list.end(), handler), list.end());
  // Dropping empty lists keeps the map from collecting ids nobody listens to.
  if (list.empty()) eventPool.erase(it);
}

void LuaComponent::Fire(std::int32_t EventId, const LuaValue& UserData) {
  auto it = eventPool.find(EventId);
  if (it == eventPool.end()) return;
  // A copy, so handlers may subscribe or unsubscribe while they are called.
  const std::vector<EventHandler> handlers = it->second;
  // A handler removed during this loop is still called in this round; one added is first called by
  // the next Fire.
  for (const auto& handler : handlers) handler(UserData);
}

std::size_t LuaComponent::HandlerCount(std::int32_t EventID) const {
  auto it = eventPool.find(EventID);
  return it == eventPool.end() ? 0 : it->second.size();
}

LuaValue LuaComponent::Run(const Bytes& script, const std::string& chunkName) {
  // The explicit size keeps zero bytes inside the script intact.
  std::string_view text(reinterpret_cast<const char*>(script.data()), script.size());
  return Results(Env().DoString(text, chunkName));
}

LuaValue LuaComponent::Results(std::vector<LuaValue> values) {
  if (values.empty()) return {};
  if (values.size() == 1) return std::move(values.front());
  auto list = Env().NewTable();
  // Lua sequences start at 1, so three results land at indexes 1, 2 and 3.
  for (std::size_t i = 0; i < values.size(); ++i) list.Set(static_cast<int>(i + 1), values[i]);
  return list;
}

template <class... A>
void LuaComponent::CallGlobalIfAny(const char* name, const A&... args) {
  if (!env_) return;
  if (auto f = env_->GetGlobal<ruvo::bind::LuaFunction>(name)) f.Call(args...);
}

void LuaComponent::Update() {
  // Unscaled time keeps the collection rhythm independent of game speed and pausing.
  m_LastOperationElapse += GetEngine().GetTime().UnscaledDeltaTime();
  // With the interval at 60, an elapsed 59.99 plus a frame of 0.02 gives 60.01: it collects and
  // restarts from 0, dropping the excess. An interval of 0 collects on every update.
  if (m_UnloadUnusedAssetsInterval >= 0 && m_LastOperationElapse >= m_UnloadUnusedAssetsInterval) {
    if (env_) env_->CollectGarbage();
    m_LastOperationElapse = 0;
  }
}

void LuaComponent::OnApplicationQuit() { CallGlobalIfAny("OnApplicationQuit"); }

void LuaComponent::OnApplicationFocus(bool focused) {
  CallGlobalIfAny("OnApplicationFocus", focused);
}

void LuaComponent::OnApplicationPause(bool paused) {
  CallGlobalIfAny("OnApplicationPause", paused);
}

}  // namespace Ruvo
