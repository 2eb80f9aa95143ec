/*
 * Holds small helpers for the engine lookup, the settings save and a logged quit.
 */
#include "startup/startup_services.h"

#include "common/errors.h"
#include "game/game.h"
#include "framework/log/log.h"
#include "framework/procedure/procedure_component.h"
#include "framework/setting/setting_component.h"

namespace Ruvo {

ruvo::engine::Engine* StartupEngine() {
  auto* procedure = Game::Procedure();
  // HasGameObject is tested before GetEngine, and either failing gives null.
  return procedure != nullptr && procedure->HasGameObject() ? &procedure->GetEngine() : nullptr;
}

void SaveSettings(ruvo::framework::SettingComponent& setting) {
  try {
    setting.Save();
  } catch (const ruvo::Error& e) {
    // Only ruvo::Error is absorbed; another exception type still reaches the caller.
    ruvo::framework::Log::Error("Can not save settings: {0}", e.what());
  }
}

void RefuseAndQuit(std::string_view message) {
  // Passed as an argument, so braces in the message are not read as placeholders.
  ruvo::framework::Log::Error("{0}", message);
  Game::Quit();
}

}  // namespace Ruvo
