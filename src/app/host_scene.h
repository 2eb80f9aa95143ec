#pragma once
// The start scene of the host: the entry component `Game`, the framework's services and the
// host's services, as the engine would load it.
#include <string>

#include "engine/engine.h"
#include "framework/resource/resource_mode.h"

namespace ruvo::app {

struct HostOptions {
  std::string packagedFolder;     // the packaged (streaming assets) folder
  std::string persistentFolder;   // the writable per-user folder; empty: the default one
  bool editorResourceMode = false;
  framework::ResourceMode resourceMode = framework::ResourceMode::Package;
  bool startupChain = false;      // register the start-up procedures (the game's own start)
};

/// Asset names of the start scene's built-in form templates and text assets.
struct HostAssets {
  static constexpr const char* FadeForm = "Assets/BundleResources/UI/Builtin/UIFadeForm.prefab";
  static constexpr const char* LoadingForm =
      "Assets/BundleResources/UI/Builtin/LoadingForm.prefab";
  static constexpr const char* DialogForm = "Assets/BundleResources/UI/Builtin/DialogForm.prefab";
  static constexpr const char* BuildInfo = "BuildInfo.json";
  static constexpr const char* DefaultDictionary =
      "Assets/BundleResources/Localization/DefaultDictionary.xml";
};

/// Sets the application's folders and builds the start scene into `engine`; the services
/// register themselves as they are created. A resource mode the resource manager does not
/// support is a NotSupportedError naming it.
void BuildHostScene(engine::Engine& engine, const HostOptions& options);

/// Makes every environment the script service creates offer the host's classes.
void InstallScriptBindings();

}  // namespace ruvo::app
