/*
 * Builds a small engine scene around the start-up procedures and drives it frame by frame. Build
 * must come first: it adds the services and steps one frame, after which the other helpers can
 * reach them through Ruvo::Game. Scripts and settings are put in place next, then StartChain
 * enters the launch procedure and Frames moves the chain on. The form calls go to a record shared
 * with the test. Stop destroys the engine before it empties the registry, and the destructor calls
 * it too.
 */
#include "startup/startup_fixture.h"

#include <chrono>
#include <thread>
#include <typeindex>

#include "app/host_scene.h"
#include "core/asset_utility.h"
#include "core/core_lua.h"
#include "game/game_lua.h"
#include "game/game.h"
#include "entity/entity_lua.h"
#include "engine/game_object.h"
#include "engine/scene.h"
#include "framework/service/base_component.h"
#include "framework/event/event_component.h"
#include "framework/localization/localization_component.h"
#include "framework/network/name_lookup_component.h"
#include "framework/thread/main_thread_queue_component.h"
#include "framework/procedure/procedure_component.h"
#include "framework/resource/resource_component.h"
#include "framework/setting/setting_component.h"
#include "framework/sound/sound_component.h"
#include "script/lua_component.h"
#include "script/script_lua.h"
#include "startup/startup_lua.h"
#include "startup/startup_procedures.h"
#include "timer/timer_component.h"

namespace ruvo::testing {
namespace {

// The procedures own this object, while the test reads the shared record, which outlives the
// scene.
class RecordingForms final : public Ruvo::ILaunchForms {
 public:
  explicit RecordingForms(std::shared_ptr<FormCalls> calls) : calls_(std::move(calls)) {}
  void OpenLoadingUI() override { Record("OpenLoadingUI"); }
  void InitGameData() override { Record("InitGameData"); }
  void InitDefaultDictionary() override { Record("InitDefaultDictionary"); }

 private:
  // Adds to both vectors together, so languages[i] is the language that was current at calls[i].
  void Record(const char* call) {
    calls_->calls.emplace_back(call);
    calls_->languages.push_back(Ruvo::Game::Localization()->GetLanguage());
  }
  std::shared_ptr<FormCalls> calls_;
};

}  // namespace

StartupFixture::StartupFixture() {
  // The installer is static and so outlasts the fixture. It is set here, ahead of any Build that
  // creates a Lua component.
  Ruvo::LuaComponent::SetEnvironmentInstaller([](bind::LuaEnv& env) {
    Ruvo::BindCore(env);
    Ruvo::BindGame(env);
    Ruvo::BindScriptHost(env);
    Ruvo::BindSound(env);
    Ruvo::BindProcedures(env);
  });
}

StartupFixture::~StartupFixture() {
  Stop();
  // Puts the host's own installer back for the tests that follow, after the scene using this one
  // is gone.
  app::InstallScriptBindings();
}

void StartupFixture::Build(const StartupOptions& options) {
  // The new engine is constructed before the assignment destroys an old one, so tests that build
  // repeatedly call Stop in between.
  engine_ = std::make_unique<engine::Engine>();
  auto& app = engine_->GetApplication();
  app.SetStreamingAssetsPath(packaged_.Path().string());
  app.SetPersistentDataPath(persistent_.Path().string());
  app.SetSystemLanguage(options.device);
  Ruvo::AssetUtility::SetPersistentDataPath(app.PersistentDataPath());

  // Clears services registered by an earlier scene before this one fills the registry.
  Ruvo::Game::ResetRegistry();
  auto& fw = engine_->GetScene().CreateGameObject("Framework");
  auto* base = fw.AddComponent<framework::BaseComponent>();
  base->SetEditorResourceMode(options.editorResourceMode);
  base->SetEditorLanguage(options.editorLanguage);
  fw.AddComponent<framework::MainThreadQueueComponent>();
  fw.AddComponent<framework::NameLookupComponent>();
  fw.AddComponent<framework::SettingComponent>();
  fw.AddComponent<framework::EventComponent>();
  fw.AddComponent<framework::LocalizationComponent>();
  fw.AddComponent<framework::SoundComponent>();
  fw.AddComponent<framework::ResourceComponent>()->SetResourceMode(options.mode);
  auto* procedure = fw.AddComponent<framework::ProcedureComponent>();
  // A null pointer makes the launch use the forms of Game.GameData.
  Ruvo::RegisterStartupProcedures(
      *procedure, options.recordForms ? std::make_unique<RecordingForms>(forms_) : nullptr);

  auto& host = engine_->GetScene().CreateGameObject("Ruvo");
  host.AddComponent<Ruvo::LuaComponent>();
  host.AddComponent<Ruvo::TimerComponent>();
  host.AddComponent<Ruvo::Game>();
  engine_->Step(engine_->GetTime().FixedDeltaTime());
}

void StartupFixture::AddScript(const std::string& module, const std::string& code) {
  Ruvo::Game::Lua()->AddScripts(module, Ruvo::Bytes(code.begin(), code.end()));
}

void StartupFixture::StartChain() { Ruvo::Game::Procedure()->StartProcedure(); }

void StartupFixture::Frames(int frames, float seconds) {
  // The assertion returns from this helper only; the calling test continues.
  ASSERT_TRUE(engine_) << "Build first";
  for (int i = 0; i < frames; ++i) engine_->Step(seconds);
}

bool StartupFixture::AtProcedure(const std::type_info& type) const {
  auto* current = Ruvo::Game::Procedure()->CurrentProcedure();
  // Compares the exact dynamic type, so a class derived from the wanted one does not match.
  return current != nullptr && std::type_index(typeid(*current)) == std::type_index(type);
}

void StartupFixture::Wait() {
  // The packaged resources are indexed on a worker thread; give it a moment between frames.
  std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

std::string StartupFixture::Current() const {
  auto* current = Ruvo::Game::Procedure()->CurrentProcedure();
  return current ? framework::Fsm::TypeName(typeid(*current)) : "none";
}

bind::LuaValue StartupFixture::Run(const std::string& code) {
  auto results = Ruvo::Game::Lua()->Env().DoString(code, "test");
  // Statements such as "reenter = true" return nothing and yield an empty value.
  return results.empty() ? bind::LuaValue() : results.front();
}

void StartupFixture::Stop() {
  // Skipped when the test has already stopped the scene and the destructor calls Stop again.
  if (engine_) teardown_.Begin();
  engine_.reset();
  Ruvo::Game::ResetRegistry();
  teardown_.End();
}

}  // namespace ruvo::testing
