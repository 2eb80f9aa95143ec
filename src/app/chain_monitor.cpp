/*
 * Polls the game's components after each frame and logs only differences from the values
 * remembered at the previous call. Procedure, language and dialog are looked at first, then the
 * download state, and the loading form last, because a hidden form ends the call early. While a
 * resource download runs, the form's progress and text go to the bar instead of the log.
 */
#include "app/chain_monitor.h"

#include <cmath>

#include "game/game.h"
#include "engine/game_object.h"
#include "framework/localization/language.h"
#include "framework/localization/localization_component.h"
#include "framework/log/log.h"
#include "framework/procedure/procedure_component.h"
#include "startup/procedure_lua.h"
#include "startup/procedure_update_resource.h"
#include "ui/game_data_component.h"

namespace ruvo::app {
using framework::Log;

void ChainMonitor::Observe(std::int64_t frame) {
  if (auto* procedures = Ruvo::Game::Procedure()) {
    const framework::ProcedureBase* current = procedures->CurrentProcedure();
    // A null procedure leaves the remembered pointer alone, so coming back to the same one after a
    // gap is not logged again.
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
  auto* dialog = data ? data->DialogUI() : nullptr;
  const bool dialogShown = dialog != nullptr && dialog->GetGameObject().ActiveInHierarchy();
  if (dialogShown != dialogShown_) {
    dialogShown_ = dialogShown;
    if (dialogShown) {
      Log::Info("dialog: \"{0}\": \"{1}\"",
                dialog->TitleText() ? dialog->TitleText()->GetText() : std::string(),
                dialog->MessageText() ? dialog->MessageText()->GetText() : std::string());
    }
  }
  auto* procedures = Ruvo::Game::Procedure();
  auto* update = procedures != nullptr ? dynamic_cast<const Ruvo::ProcedureUpdateResource*>(
                                             procedures->CurrentProcedure())
                                       : nullptr;
  const bool downloading = update != nullptr && update->Downloading();
  // Must run before downloading_ is overwritten, since it detects the end of a download, and
  // before the return for a hidden form, so the bar is closed even if the form vanishes in the
  // same frame.
  if (!downloading && downloading_) bar_.Finish();
  // The frame the download starts in still shows the check's last text; the bar begins after.
  const bool started = downloading && !downloading_;
  downloading_ = downloading;
  auto* loading = data ? data->LoadingFormUI() : nullptr;
  const bool shown = loading != nullptr && loading->GetGameObject().ActiveInHierarchy();
  if (shown != loadingShown_) {
    loadingShown_ = shown;
    Log::Info(shown ? "loading form: shown" : "loading form: hidden");
  }
  // The last progress and text are kept while hidden, so a form reopened unchanged logs only that
  // it is shown.
  if (!shown) return;
  const float progress = loading->ProgressSlider() ? loading->ProgressSlider()->FillAmount() : 0;
  std::string description =
      loading->DescriptionText() ? loading->DescriptionText()->GetText() : std::string();
  if (progress != progress_ || description != description_) {
    progress_ = progress;
    description_ = std::move(description);
    if (downloading) {
      // In the starting frame the values are stored but not drawn, so the bar waits for the next
      // change.
      if (!started) bar_.Show(progress_, description_);
      return;
    }
    Log::Info("loading form: {0}% \"{1}\"", static_cast<int>(std::lround(progress_ * 100.0f)),
              description_);
  }
}

}  // namespace ruvo::app
