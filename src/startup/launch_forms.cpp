#include "startup/launch_forms.h"

#include "core/game.h"
#include "framework/log.h"
#if RUVO_STARTUP_WITH_UI
#include "ui/game_data_component.h"
#endif

namespace Ruvo {
namespace {

class GameDataLaunchForms final : public ILaunchForms {
 public:
  void OpenLoadingUI() override {
#if RUVO_STARTUP_WITH_UI
    if (auto* data = Require("OpenLoadingUI")) data->OpenLoadingUI();
#else
    Missing("OpenLoadingUI");
#endif
  }
  void InitGameData() override {
#if RUVO_STARTUP_WITH_UI
    if (auto* data = Require("InitGameData")) data->InitGameData();
#else
    Missing("InitGameData");
#endif
  }
  void InitDefaultDictionary() override {
#if RUVO_STARTUP_WITH_UI
    if (auto* data = Require("InitDefaultDictionary")) data->InitDefaultDictionary();
#else
    Missing("InitDefaultDictionary");
#endif
  }

 private:
  static void Missing(const char* operation) {
    ruvo::framework::Log::Warning("GameData service is missing, '{0}' is skipped.", operation);
  }
#if RUVO_STARTUP_WITH_UI
  static GameDataComponent* Require(const char* operation) {
    GameDataComponent* data = Game::GameData();
    if (data == nullptr) Missing(operation);
    return data;
  }
#endif
};

}  // namespace

std::unique_ptr<ILaunchForms> MakeGameDataLaunchForms() {
  return std::make_unique<GameDataLaunchForms>();
}

}  // namespace Ruvo
