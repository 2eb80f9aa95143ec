/*
 * Forwards the start-up dialog and loading-form calls to the GameDataComponent. The service is
 * looked up again at every call and no pointer is kept. Without one, both openings log a warning,
 * while closing does nothing and stays silent.
 */
#include "ui/native_ui_extension.h"

#include "framework/log/log.h"
#include "ui/game_data_component.h"
#include "ui/service_lookup.h"

namespace Ruvo {
namespace {

// Game::GameData() is asked first and the service list second, so this also works before the
// registry is filled.
GameDataComponent* GameData() { return detail::ServiceOr<GameDataComponent>(Game::GameData()); }

}  // namespace

void NativeUIExtension::OpenNativeDialog(ruvo::framework::UIComponent* /*ui*/,
                                         const DialogParams& dialogParams) {
  GameDataComponent* gameData = GameData();
  if (gameData == nullptr) {
    ruvo::framework::Log::Warning("Can not open the dialog '{0}': there is no game data service.",
                                  dialogParams.Title);
    return;
  }
  gameData->OpenDialog(&dialogParams);
}

LoadingForm* NativeUIExtension::OpenLoadingUI(ruvo::framework::UIComponent* /*ui*/) {
  GameDataComponent* gameData = GameData();
  if (gameData == nullptr) {
    ruvo::framework::Log::Warning("Can not open the loading form: there is no game data service.");
    return nullptr;
  }
  return gameData->OpenLoadingUI();
}

void NativeUIExtension::CloseLoadingUI() {
  if (GameDataComponent* gameData = GameData()) gameData->CloseLoadingUI();
}

}  // namespace Ruvo
