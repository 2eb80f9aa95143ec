/*
 * Forwards the launch procedure's calls to Game's GameDataComponent, which is looked up on each
 * call, so one registered after this object was made is still used.
 */
#include "startup/launch_forms.h"

#include "game/game.h"
#include "framework/log/log.h"
#include "ui/game_data_component.h"

namespace Ruvo {
namespace {

class GameDataLaunchForms final : public ILaunchForms {
 public:
  void OpenLoadingUI() override {
    if (auto* data = Require("OpenLoadingUI")) data->OpenLoadingUI();
  }
  void InitGameData() override {
    if (auto* data = Require("InitGameData")) data->InitGameData();
  }
  void InitDefaultDictionary() override {
    if (auto* data = Require("InitDefaultDictionary")) data->InitDefaultDictionary();
  }

 private:
  // `operation` only names the skipped call in the warning; a null return tells the caller to do
  // nothing.
  static GameDataComponent* Require(const char* operation) {
    GameDataComponent* data = Game::GameData();
    if (data == nullptr) {
      ruvo::framework::Log::Warning("GameData service is missing, '{0}' is skipped.", operation);
    }
    return data;
  }
};

}  // namespace

std::unique_ptr<ILaunchForms> MakeGameDataLaunchForms() {
  return std::make_unique<GameDataLaunchForms>();
}

}  // namespace Ruvo
