#include "app/host_scene.h"

#include "core/asset_utility.h"
#include "core/game.h"
#include "engine/game_object.h"
#include "engine/scene.h"
#include "framework/base_component.h"
#include "framework/event_component.h"
#include "framework/localization_component.h"
#include "framework/procedure_component.h"
#include "framework/sound_component.h"
#include "framework/main_thread_queue_component.h"
#include "framework/setting_component.h"
#include "script/lua_component.h"
#include "timer/timer_component.h"

namespace ruvo::app {

void BuildHostScene(engine::Engine& engine, const HostOptions& options) {
  auto& app = engine.GetApplication();
  app.SetStreamingAssetsPath(options.packagedFolder);
  if (!options.persistentFolder.empty()) app.SetPersistentDataPath(options.persistentFolder);
  Ruvo::AssetUtility::SetPersistentDataPath(app.PersistentDataPath());

  Ruvo::Game::ResetRegistry();
  auto& framework = engine.GetScene().CreateGameObject("Framework");
  framework.AddComponent<framework::BaseComponent>()->SetEditorResourceMode(
      options.editorResourceMode);
  framework.AddComponent<framework::MainThreadQueueComponent>();
  framework.AddComponent<framework::SettingComponent>();
  framework.AddComponent<framework::EventComponent>();
  framework.AddComponent<framework::LocalizationComponent>();
  framework.AddComponent<framework::SoundComponent>();
  framework.AddComponent<framework::ProcedureComponent>();

  auto& host = engine.GetScene().CreateGameObject("Ruvo");
  host.AddComponent<Ruvo::LuaComponent>();
  host.AddComponent<Ruvo::TimerComponent>();
  host.AddComponent<Ruvo::Game>();
}

}  // namespace ruvo::app
