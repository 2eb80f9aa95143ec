#include "app/chain_monitor.h"

#include <cmath>

#include "game/game.h"
#include "engine/game_object.h"
#include "framework/localization/language.h"
#include "framework/localization/localization_component.h"
#include "framework/log/log.h"
#include "framework/procedure/procedure_component.h"
#include "startup/procedure_lua.h"
#include "ui/game_data_component.h"

namespace ruvo::app {
using framework::Log;

void ChainMonitor::Observe(std::int64_t frame) {
  if (auto* procedures = Ruvo::Game::Procedure()) {
    const framework::ProcedureBase* current = procedures->CurrentProcedure();
    if (current != procedure_ && current != nullptr) {
      procedure_ = current;
      const std::string name = framework::Fsm::TypeName(typeid(*current));
      Log::Info("frame {0}: in procedure '{1}'", frame, name);
      if (scriptProcedureFrame_ < 0 && dynamic_cast<const Ruvo::ProcedureLua*>(current)) {
        scriptProcedureFrame_ = frame;
      }
    }
  }
  if (auto* localization = Ruvo::Game::Localization()) {
    std::string language(framework::LanguageName(localization->GetLanguage()));
    if (language != language_) {
      language_ = std::move(language);
      Log::Info("language: {0}", language_);
    }
  }
  auto* data = Ruvo::Game::GameData();
  auto* loading = data ? data->LoadingFormUI() : nullptr;
  const bool shown = loading != nullptr && loading->GetGameObject().ActiveInHierarchy();
  if (shown != loadingShown_) {
    loadingShown_ = shown;
    Log::Info(shown ? "loading form: shown" : "loading form: hidden");
  }
  if (!shown) return;
  const float progress = loading->ProgressSlider() ? loading->ProgressSlider()->FillAmount() : 0;
  std::string description =
      loading->DescriptionText() ? loading->DescriptionText()->GetText() : std::string();
  if (progress != progress_ || description != description_) {
    progress_ = progress;
    description_ = std::move(description);
    Log::Info("loading form: {0}% \"{1}\"", static_cast<int>(std::lround(progress_ * 100.0f)),
              description_);
  }
}

}  // namespace ruvo::app
