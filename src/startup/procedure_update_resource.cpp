/*
 * Checks which resources are out of date, downloads them while showing progress, and then moves on
 * to preloading, or back to the splash procedure when the player asks for a retry. Callbacks never
 * change the state themselves: they set mUpdateAllComplete or mNeedRetry, and OnUpdate acts on the
 * flags. Callbacks and dialog buttons that touch this object carry the attempt number and a life
 * reference, so late answers are dropped. The event handlers keep one received length per
 * resource, and RefreshProgress adds these up for the loading form.
 */
#include "startup/procedure_update_resource.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "common/errors.h"
#include "engine/application.h"
#include "engine/engine.h"
#include "framework/download/download_component.h"
#include "framework/event/event_component.h"
#include "framework/localization/localization_component.h"
#include "framework/log/log.h"
#include "framework/procedure/fsm.h"
#include "framework/resource/resource_component.h"
#include "framework/resource/update/resource_update_events.h"
#include "game/game.h"
#include "startup/procedure_preload.h"
#include "startup/procedure_splash.h"
#include "startup/startup_services.h"
#include "ui/native_ui_extension.h"

namespace Ruvo {

using ruvo::framework::Log;
namespace fw = ruvo::framework;

namespace {

// Without a localization service the bare key is shown and the arguments are dropped, so early
// failures can still put some text in a dialog.
template <typename... Args>
std::string Text(std::string_view key, const Args&... args) {
  auto* localization = Game::Localization();
  return localization != nullptr ? localization->GetString(key, args...) : std::string(key);
}

constexpr const char* kInvalid = "Update resource '{0}' is invalid.";

}  // namespace

ProcedureUpdateResource::ProcedureUpdateResource() = default;

// The unit is chosen from the exact integer and the number is rounded afterwards. 1023 gives "1023
// Bytes", 1536 gives 1536 / 1024 = "1.50 KB", and 1048575, one byte below the MB limit, gives
// "1024.00 KB".
std::string ProcedureUpdateResource::GetByteLengthString(std::int64_t byteLength) {
  if (byteLength < 1024) return fmt::format("{0} Bytes", byteLength);
  // Single precision, one step of 1/1024 at a time, as the texts have always been made.
  constexpr float kStep = 1.0f / 1024.0f;
  float value = static_cast<float>(byteLength) * kStep;
  if (byteLength < 1048576) return fmt::format("{0:.2f} KB", value);
  value *= kStep;
  if (byteLength < 1073741824) return fmt::format("{0:.2f} MB", value);
  value *= kStep;
  return fmt::format("{0:.2f} GB", value);
}

// The handlers are bound once and kept as members, because OnLeave has to unsubscribe the same
// handlers that OnEnter subscribed.
void ProcedureUpdateResource::OnInit(fw::Fsm& /*owner*/) {
  startHandler_ = fw::EventHandler::Bind<&ProcedureUpdateResource::OnResourceUpdateStart>(this);
  changedHandler_ = fw::EventHandler::Bind<&ProcedureUpdateResource::OnResourceUpdateChanged>(this);
  successHandler_ = fw::EventHandler::Bind<&ProcedureUpdateResource::OnResourceUpdateSuccess>(this);
  failureHandler_ = fw::EventHandler::Bind<&ProcedureUpdateResource::OnResourceUpdateFailure>(this);
}

void ProcedureUpdateResource::OnEnter(fw::Fsm& /*owner*/) {
  // A new number makes callbacks and dialog buttons of an earlier visit fail their attempt check,
  // so they can't touch the counters reset below.
  ++attempt_;
  mUpdateAllComplete = false;
  mUpdateCount = 0;
  mUpdateTotalZipLength = 0;
  mUpdateSuccessCount = 0;
  mUpdateLengthData.clear();
  mUpdateLoadingUI = NativeUIExtension::OpenLoadingUI(Game::UI());
  if (LoadingForm* form = mUpdateLoadingUI.Get()) form->SetProgress(0.0f, Text("UpdateResource.CheckRes"));
  // Subscribing comes before the check, since its completion may start the download at once and
  // the first start events would otherwise be missed.
  if (auto* events = Game::Event()) {
    events->Subscribe(fw::ResourceUpdateStartEventArgs::EventId(), startHandler_);
    events->Subscribe(fw::ResourceUpdateChangedEventArgs::EventId(), changedHandler_);
    events->Subscribe(fw::ResourceUpdateSuccessEventArgs::EventId(), successHandler_);
    events->Subscribe(fw::ResourceUpdateFailureEventArgs::EventId(), failureHandler_);
    subscribed_ = true;
  }
  auto* resource = Game::Resource();
  if (resource == nullptr) {
    Log::Error("Resource service is missing, the resources can not be checked.");
    OpenFailureDialog("there is no resource service");
    return;
  }
  // The number is copied into the callback by value. Reading attempt_ only when the callback runs
  // would compare the member with itself and accept every late answer.
  const std::uint64_t attempt = attempt_;
  try {
    resource->Updater().CheckResources(
        [this, attempt, life = Life()](int moved, int removed, int count, std::int64_t length,
                                       std::int64_t zipLength) {
          if (life.Alive() && attempt == attempt_) {
            OnCheckResourcesComplete(moved, removed, count, length, zipLength);
          }
        });
  } catch (const ruvo::Error& e) {
    // A refused check ends in the same dialog as a failed download, so the player can retry
    // instead of the error leaving OnEnter.
    Log::Warning("Check resources failure: {0}", e.what());
    OpenFailureDialog(e.what());
  }
}

void ProcedureUpdateResource::OnUpdate(fw::Fsm& owner, float /*elapseSeconds*/,
                                       float /*realElapseSeconds*/) {
  // Retry is tested first, so it wins if both flags are set in the same frame.
  if (mNeedRetry) {
    ChangeState<ProcedureSplash>(owner);
  } else if (mUpdateAllComplete) {
    ChangeState<ProcedurePreload>(owner);
  }
}

void ProcedureUpdateResource::OnLeave(fw::Fsm& /*owner*/, bool /*isShutdown*/) {
  mUpdateLoadingUI = nullptr;  // stays open: the scripts close it
  mNeedRetry = false;
  downloading_ = false;
  // Counting up here as well as in OnEnter drops answers that arrive after leaving, even if the
  // procedure is never entered again.
  ++attempt_;
  if (subscribed_) {
    if (auto* events = Game::Event()) {
      events->Unsubscribe(fw::ResourceUpdateStartEventArgs::EventId(), startHandler_);
      events->Unsubscribe(fw::ResourceUpdateChangedEventArgs::EventId(), changedHandler_);
      events->Unsubscribe(fw::ResourceUpdateSuccessEventArgs::EventId(), successHandler_);
      events->Unsubscribe(fw::ResourceUpdateFailureEventArgs::EventId(), failureHandler_);
    }
    subscribed_ = false;
  }
}

void ProcedureUpdateResource::OnCheckResourcesComplete(int /*movedCount*/, int /*removedCount*/,
                                                       int updateCount,
                                                       std::int64_t updateTotalLength,
                                                       std::int64_t updateTotalZipLength) {
  Log::Info(
      "Check resources complete, '{0}' resources need to update, zip length is '{1}', unzip "
      "length is '{2}'.",
      updateCount, updateTotalZipLength, updateTotalLength);
  if (LoadingForm* form = mUpdateLoadingUI.Get()) form->SetProgress(1.0f, Text("UpdateResource.CheckResDone"));
  mUpdateCount = updateCount;
  mUpdateTotalZipLength = updateTotalZipLength;
  // With nothing to update no download is started, and the next OnUpdate moves on to preloading.
  if (updateCount <= 0) {
    mUpdateAllComplete = true;
    return;
  }
  ruvo::engine::Engine* engine = StartupEngine();
  // Without an engine the connection type is unknown and counts as not paid, so the download
  // starts without asking.
  const bool carrier = engine != nullptr &&
                       engine->GetApplication().InternetReachability() ==
                           ruvo::engine::NetworkReachability::ReachableViaCarrierDataNetwork;
  if (!carrier) {
    StartUpdateResources();
    return;
  }
  // Nothing is downloaded over a paid network until the player agreed to its size.
  DialogParams params;
  params.Mode = 2;
  params.Title = Text("UpdateResourceViaCarrierDataNetwork.Title");
  // The size is given in whole kilobytes, rounded down: 1536 bytes are shown as 1.
  params.Message = Text("UpdateResourceViaCarrierDataNetwork.Message",
                        static_cast<std::int64_t>(updateTotalZipLength / 1024), "KB");
  params.ConfirmText = Text("UpdateButton");
  params.OnClickConfirm = [this, attempt = attempt_, life = Life()](const std::string&) {
    // Consent counts only for the attempt that asked for it; a button pressed after the procedure
    // was left does nothing.
    if (life.Alive() && attempt == attempt_) StartUpdateResources();
  };
  params.CancelText = Text("QuitButton");
  params.OnClickCancel = [](const std::string&) { Game::Quit(); };
  NativeUIExtension::OpenNativeDialog(Game::UI(), params);
}

void ProcedureUpdateResource::StartUpdateResources() {
  Log::Info("Start update resource group 'Empty' ...");
  downloading_ = true;
  auto* resource = Game::Resource();
  if (resource == nullptr) return;
  // As with the check, an error thrown while requesting the update becomes a dialog with a retry.
  try {
    resource->Updater().UpdateResources(
        "", [this, attempt = attempt_, life = Life()](const std::string& group, bool result) {
          if (life.Alive() && attempt == attempt_) OnUpdateResourcesComplete(group, result);
        });
  } catch (const ruvo::Error& e) {
    Log::Warning("Update resources failure: {0}", e.what());
    OpenFailureDialog(e.what());
  }
}

void ProcedureUpdateResource::OnUpdateResourcesComplete(const std::string& /*groupName*/,
                                                        bool result) {
  if (result) {
    Log::Info("Update other resources complete with no errors.");
    mUpdateAllComplete = true;
    return;
  }
  // A failed result sets no flag by itself: the procedure stays in this state until the player
  // chooses to retry or to quit.
  DialogParams params;
  params.Mode = 2;
  params.Title = Text("UpdateResource.FailureTitle");
  params.Message = Text("UpdateResource.Message", 0);
  params.ConfirmText = Text("RetryButton");
  params.OnClickConfirm = [this, attempt = attempt_, life = Life()](const std::string&) {
    if (life.Alive() && attempt == attempt_) mNeedRetry = true;
  };
  params.CancelText = Text("QuitButton");
  params.OnClickCancel = [](const std::string&) { Game::Quit(); };
  NativeUIExtension::OpenNativeDialog(Game::UI(), params);
  Log::Warning("Update other resources complete with errors.");
}

// The result points into mUpdateLengthData, so use it at once and don't keep it across an added or
// erased entry.
ProcedureUpdateResource::UpdateLengthData* ProcedureUpdateResource::Find(const std::string& name) {
  const auto it = std::find_if(mUpdateLengthData.begin(), mUpdateLengthData.end(),
                               [&](const UpdateLengthData& d) { return d.Name() == name; });
  return it == mUpdateLengthData.end() ? nullptr : &*it;
}

namespace {

// Entries hold 32-bit lengths. A negative length becomes 0 and 3000000000 becomes 2147483647,
// instead of wrapping to a wrong value.
std::int32_t ToLength(std::int64_t length) {
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(length, 0, INT32_MAX));
}

}  // namespace

void ProcedureUpdateResource::OnResourceUpdateStart(const fw::EventSender& /*sender*/,
                                                    const fw::GameEventArgs& e) {
  // The downcast holds because OnEnter subscribes this handler under the id of exactly this event
  // type; the other three handlers rely on the same pairing.
  const auto& args = static_cast<const fw::ResourceUpdateStartEventArgs&>(e);
  if (UpdateLengthData* data = Find(args.Name())) {
    Log::Warning(kInvalid, args.Name());
    // A repeated start resets the existing entry instead of adding a second one, which would count
    // the resource twice in the sum.
    data->Length = 0;
    RefreshProgress();
    return;
  }
  mUpdateLengthData.emplace_back(args.Name());
}

void ProcedureUpdateResource::OnResourceUpdateChanged(const fw::EventSender& /*sender*/,
                                                      const fw::GameEventArgs& e) {
  const auto& args = static_cast<const fw::ResourceUpdateChangedEventArgs&>(e);
  UpdateLengthData* data = Find(args.Name());
  if (data == nullptr) {
    Log::Warning(kInvalid, args.Name());
    return;
  }
  // The event's length replaces the old one and is not added to it: reports of 300 and then 700
  // leave 700.
  data->Length = ToLength(args.CurrentLength());
  RefreshProgress();
}

void ProcedureUpdateResource::OnResourceUpdateSuccess(const fw::EventSender& /*sender*/,
                                                      const fw::GameEventArgs& e) {
  const auto& args = static_cast<const fw::ResourceUpdateSuccessEventArgs&>(e);
  Log::Info("Update resource '{0}' success.", args.Name());
  UpdateLengthData* data = Find(args.Name());
  if (data == nullptr) {
    Log::Warning(kInvalid, args.Name());
    return;
  }
  // The entry is set to the full zip length, so a finished resource counts completely even if its
  // last change event reported less.
  data->Length = ToLength(args.ZipLength());
  ++mUpdateSuccessCount;
  RefreshProgress();
}

void ProcedureUpdateResource::OnResourceUpdateFailure(const fw::EventSender& /*sender*/,
                                                      const fw::GameEventArgs& e) {
  const auto& args = static_cast<const fw::ResourceUpdateFailureEventArgs&>(e);
  const std::string text = Log::Format(
      "Update resource '{0}' failure from '{1}' with error message '{2}', retry count '{3}'.",
      args.Name(), args.DownloadUri(), args.ErrorMessage(), args.RetryCount());
  // Below the retry limit the failure is only logged. With a total of 3, the counts 0, 1 and 2 end
  // here, and 3 opens the dialog.
  if (args.RetryCount() < args.TotalRetryCount()) {
    Log::Info("{0}", text);
    const auto it = std::find_if(mUpdateLengthData.begin(), mUpdateLengthData.end(),
                                 [&](const UpdateLengthData& d) { return d.Name() == args.Name(); });
    if (it == mUpdateLengthData.end()) {
      Log::Warning(kInvalid, args.Name());
      return;
    }
    // Removing the entry takes the partial bytes out of the progress, which may therefore fall,
    // and lets the next start event add the resource afresh without the warning about a known
    // name.
    mUpdateLengthData.erase(it);
    RefreshProgress();
    return;
  }
  Log::Warning("{0}", text);
  OpenFailureDialog(text);
}

void ProcedureUpdateResource::OpenFailureDialog(const std::string& message) {
  DialogParams params;
  params.Mode = 2;
  params.Title = Text("UpdateResource.FailureTitle");
  params.Message = Text("UpdateResource.Message", message);
  params.ConfirmText = Text("RetryButton");
  // The button only sets the flag; the next OnUpdate leaves for ProcedureSplash, from where the
  // start-up path is chosen again.
  params.OnClickConfirm = [this, attempt = attempt_, life = Life()](const std::string&) {
    if (life.Alive() && attempt == attempt_) mNeedRetry = true;
  };
  params.CancelText = Text("QuitButton");
  params.OnClickCancel = [](const std::string&) { Game::Quit(); };
  NativeUIExtension::OpenNativeDialog(Game::UI(), params);
}

// Progress is the sum of all entries divided by the total zip length found by the check: entries
// of 300 and 700 out of 4000 give 0.25. The sum is 64-bit because many 32-bit lengths together can
// exceed the 32-bit range.
void ProcedureUpdateResource::RefreshProgress() {
  std::int64_t received = 0;
  for (const UpdateLengthData& data : mUpdateLengthData) received += data.Length;
  const float progress =
      static_cast<float>(received) / static_cast<float>(mUpdateTotalZipLength);
  auto* download = Game::Download();
  // Without a download service the speed is shown as zero. It goes through the same byte
  // formatting as the lengths, so any "per second" wording has to come from the localized text.
  const float speed = download != nullptr ? download->CurrentSpeed() : 0.0f;
  const std::string text = Text(
      "UpdateResource.Tips", std::to_string(mUpdateSuccessCount), std::to_string(mUpdateCount),
      GetByteLengthString(received), GetByteLengthString(mUpdateTotalZipLength), progress,
      GetByteLengthString(static_cast<std::int64_t>(speed)));
  if (LoadingForm* form = mUpdateLoadingUI.Get()) form->SetProgress(progress, text);
}

}  // namespace Ruvo
