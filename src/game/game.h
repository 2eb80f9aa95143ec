#pragma once
// The entry component and the service registry. When the engine starts it, `Game` looks every
// service up once in the framework's service list and keeps it in a static property; all other
// host code reaches the services through these properties. A property is null before the entry
// component has started, or when the start scene lacks that service.
//
// Everything but the lookup that fills the registry is inline here, and this header needs only
// the engine's component and the framework's base service: the subsystems below read the
// registry without depending on the composition root (game.cpp) that fills it.
#include <filesystem>
#include <string>

#include "common/trackable.h"
#include "engine/component.h"
#include "framework/service/base_component.h"
#include "framework/service/shutdown_type.h"

namespace ruvo::framework {
class BaseComponent;
class DebuggerComponent;
class DownloadComponent;
class EntityComponent;
class EventComponent;
class FsmComponent;
class LocalizationComponent;
class NetworkComponent;
class ObjectPoolComponent;
class ProcedureComponent;
class ResourceComponent;
class SceneComponent;
class SettingComponent;
class SoundComponent;
class UIComponent;
class WebRequestComponent;
}  // namespace ruvo::framework

namespace Ruvo {

class LuaComponent;
class TimerComponent;
class EffectComponent;
class GameDataComponent;

/// One entry of the registry. It never dangles: from the moment its service is destroyed (its
/// OnDestroy, not the later freeing of its object) it reads as null.
template <class T>
struct RegistrySlot {
  T* service = nullptr;
  ruvo::LifeRef life;
  T* Get() const { return life.Alive() ? service : nullptr; }
};

class Game : public ruvo::engine::Component {
 public:
  /// Folder of the uncompiled script sources of editor resource mode, relative to the working
  /// directory.
  static constexpr const char* ProductPath = "Product";
  /// Extension of packaged script files.
  static constexpr const char* ABExt = ".dat";
  /// Root folder of the script files below the loader's search roots.
  static constexpr const char* LuaPath = "Lua";
  /// Module path prefix of the UI form scripts (for scripts).
  static constexpr const char* LuaUIPath = "game_lua/UI";

  /// The absolute, normalised ProductPath under the current working directory, computed anew.
  static std::string EditorProductPath() {
    return (std::filesystem::current_path() / ProductPath).lexically_normal().string();
  }

  /// Asks the framework to shut the application down (its quit kind of shutdown). The run ends
  /// after this frame; the runner then notifies quit (settings are saved) and tears down.
  static void Quit() {
    if (auto* base = Base()) base->Shutdown(ruvo::framework::ShutdownType::Quit);
  }

#define RUVO_REGISTRY_ENTRY(Name, Type)             \
  static Type* Name() { return s_##Name.Get(); }     \
                                                     \
 private:                                            \
  static inline RegistrySlot<Type> s_##Name;                 \
                                                     \
 public:
  RUVO_REGISTRY_ENTRY(Base, ruvo::framework::BaseComponent)
  RUVO_REGISTRY_ENTRY(Debugger, ruvo::framework::DebuggerComponent)
  RUVO_REGISTRY_ENTRY(Download, ruvo::framework::DownloadComponent)
  RUVO_REGISTRY_ENTRY(Entity, ruvo::framework::EntityComponent)
  RUVO_REGISTRY_ENTRY(Event, ruvo::framework::EventComponent)
  RUVO_REGISTRY_ENTRY(Fsm, ruvo::framework::FsmComponent)
  RUVO_REGISTRY_ENTRY(Localization, ruvo::framework::LocalizationComponent)
  RUVO_REGISTRY_ENTRY(Network, ruvo::framework::NetworkComponent)
  RUVO_REGISTRY_ENTRY(ObjectPool, ruvo::framework::ObjectPoolComponent)
  RUVO_REGISTRY_ENTRY(Procedure, ruvo::framework::ProcedureComponent)
  RUVO_REGISTRY_ENTRY(Resource, ruvo::framework::ResourceComponent)
  RUVO_REGISTRY_ENTRY(Scene, ruvo::framework::SceneComponent)
  RUVO_REGISTRY_ENTRY(Setting, ruvo::framework::SettingComponent)
  RUVO_REGISTRY_ENTRY(Sound, ruvo::framework::SoundComponent)
  RUVO_REGISTRY_ENTRY(UI, ruvo::framework::UIComponent)
  RUVO_REGISTRY_ENTRY(WebRequest, ruvo::framework::WebRequestComponent)
  RUVO_REGISTRY_ENTRY(Lua, LuaComponent)
  RUVO_REGISTRY_ENTRY(Timer, TimerComponent)
  RUVO_REGISTRY_ENTRY(Effect, EffectComponent)
  RUVO_REGISTRY_ENTRY(GameData, GameDataComponent)
#undef RUVO_REGISTRY_ENTRY

  /// Empties the registry. The registry is filled once per run; tests that start several
  /// engines in one process call this between them.
  static void ResetRegistry() {
    s_Base = {};
    s_Debugger = {};
    s_Download = {};
    s_Entity = {};
    s_Event = {};
    s_Fsm = {};
    s_Localization = {};
    s_Network = {};
    s_ObjectPool = {};
    s_Procedure = {};
    s_Resource = {};
    s_Scene = {};
    s_Setting = {};
    s_Sound = {};
    s_UI = {};
    s_WebRequest = {};
    s_Lua = {};
    s_Timer = {};
    s_Effect = {};
    s_GameData = {};
  }

 protected:
  void Start() override;
  void OnApplicationQuit() override {}

 private:
  static void FillRegistry();
};

}  // namespace Ruvo
