#pragma once
// The start scene of the host: the entry component `Game`, the framework's services and the
// host's services, on one object, as the engine would load it.
#include <string>

#include "engine/engine.h"

namespace ruvo::app {

struct HostOptions {
  std::string packagedFolder;     // the packaged (streaming assets) folder
  std::string persistentFolder;   // the writable per-user folder; empty: the default one
  bool editorResourceMode = false;
};

/// Sets the application's folders and builds the start scene into `engine`; the services
/// register themselves as they are created.
void BuildHostScene(engine::Engine& engine, const HostOptions& options);

/// Makes every environment the script service creates offer the host's classes.
void InstallScriptBindings();

}  // namespace ruvo::app
