/*
 * Builds the scene the host starts from, before any frame runs. BuildHostScene fixes the
 * application's folders, clears the game registry and then fills two objects: "Framework", which
 * carries the framework's services, and "Ruvo", which carries the host's own. The helpers in the
 * unnamed namespace do the parts that need more than adding a component: the UI root with its
 * camera and event system, the entity groups and the layer names. Order matters throughout,
 * because later steps use components made by earlier ones and the entry component Game comes last.
 */
#include "app/host_scene.h"

#include "app/sound_asset_info.h"
#include "core/asset_utility.h"
#include "engine/camera.h"
#include "engine/game_object.h"
#include "engine/scene.h"
#include "engine/ui/event_system.h"
#include "entity/effect_component.h"
#include "framework/download/download_component.h"
#include "framework/entity/entity_component.h"
#include "framework/event/event_component.h"
#include "framework/localization/localization_component.h"
#include "framework/network/name_lookup_component.h"
#include "framework/network/network_component.h"
#include "framework/object_pool/object_pool_component.h"
#include "framework/procedure/procedure_component.h"
#include "framework/resource/resource_component.h"
#include "framework/service/base_component.h"
#include "framework/setting/setting_component.h"
#include "framework/sound/sound_component.h"
#include "framework/thread/main_thread_queue_component.h"
#include "framework/ui/ui_component.h"
#include "framework/web/web_request_component.h"
#include "game/game.h"
#include "platform/notifications_ctrl.h"
#include "platform/sdk_helper.h"
#include "script/lua_component.h"
#include "startup/startup_procedures.h"
#include "timer/timer_component.h"
#include "ui/game_data_component.h"
#include "ui/lua_gui_group_helper.h"
#include "ui/sprite_atlas_loader.h"

namespace ruvo::app {

namespace {

// Needs the UI component already on the framework object. It creates the root, the camera and the
// event system as separate scene objects, then hands the first two to the game data component on
// `host`.
void AddBuiltinForms(engine::Scene& scene, engine::GameObject& host, framework::UIComponent& ui) {
  auto& uiRoot = scene.CreateGameObject("UI Root");
  ui.SetInstanceRoot(&uiRoot);  // the script forms' groups sit beside the built-in forms
  ui.SetUIGroupHelperFactory(Ruvo::LuaGuiGroupHelper::Factory());
  uiRoot.AddComponent<SpriteAtlasLoader>();
  auto& cameraObject = scene.CreateGameObject("UI Camera");
  // Parented to the UI root, so the camera moves with the forms' hierarchy and not on its own.
  cameraObject.GetTransform().SetParent(&uiRoot.GetTransform());
  auto* uiCamera = cameraObject.AddComponent<engine::Camera>();
  uiCamera->SetOrthographic(true);
  // Pointer input reaches the forms' buttons and relays through the event system.
  scene.CreateGameObject("EventSystem").AddComponent<engine::EventSystem>();

  // The forms are passed as templates built from their asset names, while the two text assets are
  // passed as plain names.
  auto* gameData = host.AddComponent<Ruvo::GameDataComponent>();
  gameData->mFadeFormAsset = Ruvo::FormTemplate(HostAssets::FadeForm);
  gameData->mLoadingFormAsset = Ruvo::FormTemplate(HostAssets::LoadingForm);
  gameData->mDialogFormAsset = Ruvo::FormTemplate(HostAssets::DialogForm);
  gameData->mDataTextAsset = HostAssets::BuildInfo;
  gameData->mDefaultDictionaryTextAsset = HostAssets::DefaultDictionary;
  gameData->SetUICamera(uiCamera);
  gameData->SetUIRoot(&uiRoot);
}

// Release interval, capacity and expiry (seconds) of each group's pool: units and effects come
// and go in numbers during a battle, so their pools keep more instances for longer.
void AddEntityGroups(framework::EntityComponent& entity) {
  // The first three numbers are the release interval, capacity and expiry: 60 seconds, 16
  // instances, 60 seconds. "LuaEntity" gets the same values as the default group.
  entity.AddEntityGroup(framework::EntityComponent::kDefaultEntityGroupName, 60.0f, 16, 60.0f, 0);
  entity.AddEntityGroup("LuaEntity", 60.0f, 16, 60.0f, 0);
  entity.AddEntityGroup("Unit", 60.0f, 64, 120.0f, 0);
  // Twice the default group's capacity, 32 against 16, but the same 60 second expiry; the interval
  // is halved to 30 seconds. Of the four groups, "Unit" alone has the longer expiry of 120
  // seconds.
  entity.AddEntityGroup("Effect", 30.0f, 32, 60.0f, 0);
}

// The project's own layers, named for every scene as a project's settings would; the shipped
// prefabs use them by number: 8 holds the battle's grid tiles, which the pointer's ray cast
// looks for by the name "Grid".
void NameProjectLayers(engine::Layers& layers) { layers.SetLayerName(8, "Grid"); }

}  // namespace

// Call this before FrameRunner::Prepare, since the main-thread queue component is created here.
void BuildHostScene(engine::Engine& engine, const HostOptions& options) {
  NameProjectLayers(engine.GetLayers());
  auto& app = engine.GetApplication();
  app.SetStreamingAssetsPath(options.packagedFolder);
  if (!options.persistentFolder.empty()) app.SetPersistentDataPath(options.persistentFolder);
  // Reads the path back from the application instead of using the option, so the default folder
  // also reaches the asset utility when the option is empty.
  Ruvo::AssetUtility::SetPersistentDataPath(app.PersistentDataPath());

  // Must come before the first AddComponent: the services register as they are created, so a later
  // reset would drop them.
  Ruvo::Game::ResetRegistry();
  auto& scene = engine.GetScene();
  auto& framework = scene.CreateGameObject("Framework");
  framework.AddComponent<framework::BaseComponent>()->SetEditorResourceMode(
      options.editorResourceMode);
  framework.AddComponent<framework::MainThreadQueueComponent>();
  framework.AddComponent<framework::NameLookupComponent>();
  framework.AddComponent<framework::SettingComponent>();
  framework.AddComponent<framework::EventComponent>();
  framework.AddComponent<framework::NetworkComponent>();
  framework.AddComponent<framework::WebRequestComponent>();
  framework.AddComponent<framework::DownloadComponent>();
  framework.AddComponent<framework::LocalizationComponent>();
  // The pointer is kept because the sound component's asset resolver below is made from this
  // component, which therefore has to exist first.
  auto* resource = framework.AddComponent<framework::ResourceComponent>();
  resource->SetResourceMode(options.resourceMode);
  framework.AddComponent<framework::SoundComponent>()->SetAssetResolver(
      MakeSoundAssetResolver(*resource));
  AddEntityGroups(*framework.AddComponent<framework::EntityComponent>());
  framework.AddComponent<framework::ObjectPoolComponent>();
  auto* ui = framework.AddComponent<framework::UIComponent>();
  auto* procedure = framework.AddComponent<framework::ProcedureComponent>();
  // Without this flag the procedure component stays in the scene with no start-up procedures
  // registered here.
  if (options.startupChain) Ruvo::RegisterStartupProcedures(*procedure);

  auto& host = scene.CreateGameObject("Ruvo");
  host.AddComponent<Ruvo::LuaComponent>();
  host.AddComponent<Ruvo::TimerComponent>();
  host.AddComponent<Ruvo::EffectComponent>();
  host.AddComponent<SDKHelper>();
  host.AddComponent<Ruvo::NotificationScheduler>();
  AddBuiltinForms(scene, host, *ui);
  // Added last, when the services, the UI root and the form templates are all in place for it.
  host.AddComponent<Ruvo::Game>();
}

}  // namespace ruvo::app
