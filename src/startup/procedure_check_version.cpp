/*
 * Asks the version service which resources belong to the running game and brings the local version
 * list up to date before resources are updated. OnEnter sends the request; the success handler
 * parses the reply, sets the updater's prefix and either finds the list current or starts its
 * download. Handlers and dialog buttons only set flags, and OnUpdate alone changes state: to
 * ProcedureUpdateResource when the list is ready, to ProcedureSplash when the player confirms a
 * retry. attempt_ rises on entering and on leaving, so answers that belong to an earlier stay are
 * ignored.
 */
#include "startup/procedure_check_version.h"

#include <fmt/format.h>

#include <any>
#include <vector>

#include "common/errors.h"
#include "core/json_text_helper.h"
#include "core/web_utility.h"
#include "engine/application.h"
#include "engine/engine.h"
#include "framework/download/download_transfer.h"
#include "framework/event/event_component.h"
#include "framework/localization/language.h"
#include "framework/localization/localization_component.h"
#include "framework/log/log.h"
#include "framework/procedure/fsm.h"
#include "framework/resource/resource_component.h"
#include "framework/web/web_form.h"
#include "framework/web/web_request_component.h"
#include "framework/web/web_request_events.h"
#include "game/game.h"
#include "startup/procedure_splash.h"
#include "startup/procedure_update_resource.h"
#include "startup/startup_services.h"
#include "ui/game_data_component.h"
#include "ui/native_ui_extension.h"

namespace Ruvo {

using ruvo::framework::Log;

namespace {

// Without a localization service the key itself is returned and the arguments are dropped, so a
// dialog still has some text.
template <typename... Args>
std::string Text(std::string_view key, const Args&... args) {
  auto* localization = Game::Localization();
  return localization != nullptr ? localization->GetString(key, args...) : std::string(key);
}

// Null when no engine runs; callers then fall back to empty strings or default values.
ruvo::engine::Application* App() {
  ruvo::engine::Engine* engine = StartupEngine();
  return engine != nullptr ? &engine->GetApplication() : nullptr;
}

// Tells this procedure's requests from any other caller's.
struct RequestTag {
  // Only compared with `this`, never followed.
  const ProcedureCheckVersion* procedure;
  // The value of attempt_ when the request was sent. A reply sent for attempt 1 no longer matches
  // once OnLeave has raised the counter to 2.
  std::uint64_t attempt;
};

}  // namespace

ProcedureCheckVersion::ProcedureCheckVersion() = default;

// Game version "1.2.3" with resource version 45 gives "1_2_3_45". A version without exactly three
// parts, such as "1.2", gives an empty string, which GetUpdatePrefixUri then leaves out.
std::string ProcedureCheckVersion::GetResourceVersionName(const std::string& gameVersion,
                                                          std::int32_t internalResourceVersion) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (true) {
    const std::size_t dot = gameVersion.find('.', start);
    // For "1.2.3" the parts start at 0, 2 and 4. After the last dot find returns npos, and substr
    // with npos takes the rest of the string.
    parts.push_back(gameVersion.substr(start, dot == std::string::npos ? dot : dot - start));
    if (dot == std::string::npos) break;
    start = dot + 1;
  }
  if (parts.size() != 3) return {};
  return fmt::format("{0}_{1}_{2}_{3}", parts[0], parts[1], parts[2], internalResourceVersion);
}

// "base", "Game", "1_2_3_45" and "Windows" give "base/Game/1_2_3_45/Windows". Empty parts are
// skipped without leaving a double slash, and no slash is added at the end.
std::string ProcedureCheckVersion::GetUpdatePrefixUri(const std::string& gameUpdateUrl,
                                                      const std::string& productName,
                                                      const std::string& resourceVersionName,
                                                      const std::string& platformPath) {
  std::string path;
  for (const std::string* part : {&gameUpdateUrl, &productName, &resourceVersionName, &platformPath}) {
    if (part->empty()) continue;
    // A part that already ends in a slash gets no second one, so "base/" and "base" give the same
    // result.
    if (!path.empty() && path.back() != '/') path.push_back('/');
    path += *part;
  }
  for (char& c : path) {
    if (c == '\\') c = '/';
  }
  return path;
}

// The name serves both as the last folder of the update prefix and as the form's Platform field,
// so the server's folders must use the same three names.
std::string ProcedureCheckVersion::GetPlatformPath() {
  using ruvo::engine::RuntimePlatform;
  const ruvo::engine::Application* app = App();
  // LinuxPlayer has no case below, so a missing engine ends in the default, "Windows".
  const RuntimePlatform platform = app != nullptr ? app->Platform() : RuntimePlatform::LinuxPlayer;
  switch (platform) {
    case RuntimePlatform::OSXEditor:
    case RuntimePlatform::OSXPlayer:
    case RuntimePlatform::IPhonePlayer:
      return "IOS";
    case RuntimePlatform::Android:
      return "Android";
    default:
      return "Windows";
  }
}

ruvo::framework::WebForm ProcedureCheckVersion::MakeVersionForm() {
  ruvo::framework::WebForm form;
  auto add = [&form](const char* name, const std::string& value) {
    // Each value is escaped here once, so callers of `add` pass plain text; the names are fixed
    // literals and go in as they are.
    form.AddField(name, WebUtility::EscapeString(value));
  };
  ruvo::engine::Application* app = App();
  ruvo::engine::SystemInfo info;
  ruvo::engine::ScreenInfo screen;
  std::string version, engineVersion, installMode, sandboxType;
  bool wifi = false;
  // Without an application the structures keep their default values and the strings stay empty.
  // Each field is still added, so the form has the same set of names either way.
  if (app != nullptr) {
    info = app->GetSystemInfo();
    screen = app->GetScreen();
    version = app->Version();
    engineVersion = app->EngineVersion();
    installMode = std::string(ruvo::engine::ApplicationInstallModeName(app->InstallMode()));
    sandboxType = std::string(ruvo::engine::ApplicationSandboxTypeName(app->SandboxType()));
    wifi = app->InternetReachability() ==
           ruvo::engine::NetworkReachability::ReachableViaLocalAreaNetwork;
  }
  auto* localization = Game::Localization();
  const std::string language =
      localization != nullptr ? std::string(ruvo::framework::LanguageName(localization->GetLanguage()))
                              : std::string();
  add("DeviceId", info.device_unique_identifier);
  add("DeviceName", info.device_name);
  add("DeviceModel", info.device_model);
  add("ProcessorType", info.processor_type);
  add("ProcessorCount", std::to_string(info.processor_count));
  add("MemorySize", std::to_string(info.system_memory_size_mb));
  add("OperatingSystem", info.operating_system);
  // These three go out empty on every platform.
  add("IOSGeneration", "");
  add("IOSSystemVersion", "");
  add("IOSVendorIdentifier", "");
  add("GameVersion", version);
  add("Platform", GetPlatformPath());
  add("Language", language);
  add("EngineVersion", engineVersion);
  add("InstallMode", installMode);
  add("SandboxType", sandboxType);
  add("ScreenWidth", std::to_string(screen.width));
  add("ScreenHeight", std::to_string(screen.height));
  add("ScreenDPI", fmt::format("{}", screen.dpi));
  add("ScreenOrientation", std::string(ruvo::engine::ScreenOrientationName(screen.orientation)));
  // A 1920 by 1080 screen at 60 gives "1920 x 1080 @ 60Hz".
  add("ScreenResolution", fmt::format("{0} x {1} @ {2}Hz", screen.width, screen.height, screen.refresh_rate));
  add("UseWifi", wifi ? "True" : "False");
  return form;
}

void ProcedureCheckVersion::OnInit(ruvo::framework::Fsm& /*owner*/) {
  // The callbacks below can outlive the procedure, so they hold this reference and test it before
  // they touch `this`.
  const ruvo::LifeRef life = Life();
  mUpdateVersionListCallbacks.success = [this, life](const std::string& path, const std::string& uri) {
    if (life.Alive()) OnUpdateVersionListSuccess(path, uri);
  };
  mUpdateVersionListCallbacks.failure = [this, life](const std::string& uri, const std::string& error) {
    if (life.Alive()) OnUpdateVersionListFailure(uri, error);
  };
  // The handlers are kept as members because OnLeave must unsubscribe with the same ones that
  // OnEnter subscribed.
  successHandler_ = ruvo::framework::EventHandler::Bind<&ProcedureCheckVersion::OnWebRequestSuccess>(this);
  failureHandler_ = ruvo::framework::EventHandler::Bind<&ProcedureCheckVersion::OnWebRequestFailure>(this);
}

void ProcedureCheckVersion::OnEnter(ruvo::framework::Fsm& /*owner*/) {
  // Raised before anything is sent, so the request, the dialogs and the list download of this stay
  // all carry the new number.
  ++attempt_;
  mLatestVersionComplete = false;
  mRemoteVersionData.reset();
  // Subscribing comes before the request, so its reply can not arrive unheard.
  if (auto* events = Game::Event()) {
    events->Subscribe(ruvo::framework::WebRequestSuccessEventArgs::EventId(), successHandler_);
    events->Subscribe(ruvo::framework::WebRequestFailureEventArgs::EventId(), failureHandler_);
    subscribed_ = true;
  }
  auto* web = Game::WebRequest();
  const GameDataComponent* gameData = Game::GameData();
  const BuildInfo* buildInfo = gameData != nullptr ? gameData->BuildInfo() : nullptr;
  const ruvo::engine::Application* app = App();
  // Without the subscription no reply would reach this procedure and it would wait forever, so it
  // fails at once and offers the retry.
  if (web == nullptr || !subscribed_) {
    FailRequest("there is no web request or event service");
    return;
  }
  if (buildInfo == nullptr || buildInfo->CheckVersionUrl.empty()) {
    FailRequest("the build information names no version service");
    return;
  }
  // The product name is appended without a separator, so CheckVersionUrl must bring its own:
  // "base/" and "Game" give "base/Game".
  const std::string uri = buildInfo->CheckVersionUrl + (app != nullptr ? app->ProductName() : "");
  // The reply decides what is downloaded, so it must come over an authenticated channel.
  if (const std::string why = ruvo::framework::CheckDownloadAddress(uri); !why.empty()) {
    FailRequest("the version service's address is refused: " + why);
    return;
  }
  try {
    // The tag travels with the request as user data and comes back in the event arguments, where
    // IsMine reads it.
    web->AddWebRequest(uri, MakeVersionForm(), std::any(RequestTag{this, attempt_}));
  } catch (const ruvo::Error& e) {
    FailRequest(e.what());
  }
}

void ProcedureCheckVersion::OnUpdate(ruvo::framework::Fsm& owner, float /*elapseSeconds*/,
                                     float /*realElapseSeconds*/) {
  // The failure flag is set by the retry button and not by the error itself, so the procedure
  // stays here while the dialog is open.
  if (mWebRequestFailure) {
    ChangeState<ProcedureSplash>(owner);
  } else if (mLatestVersionComplete) {
    ChangeState<ProcedureUpdateResource>(owner);
  }
}

void ProcedureCheckVersion::OnLeave(ruvo::framework::Fsm& /*owner*/, bool /*isShutdown*/) {
  // The flag keeps this in step with OnEnter, which may have found no event service to subscribe
  // to.
  if (subscribed_) {
    if (auto* events = Game::Event()) {
      events->Unsubscribe(ruvo::framework::WebRequestSuccessEventArgs::EventId(), successHandler_);
      events->Unsubscribe(ruvo::framework::WebRequestFailureEventArgs::EventId(), failureHandler_);
    }
    subscribed_ = false;
  }
  ++attempt_;  // a late answer of this attempt finds nobody
  mLatestVersionComplete = false;
  // Clearing the flag keeps the next stay from going straight back to the splash.
  mWebRequestFailure = false;
  mRemoteVersionData.reset();
}

namespace {

bool IsMine(const std::any& userData, const ProcedureCheckVersion* self, std::uint64_t attempt) {
  // The pointer form of any_cast gives null for another type instead of throwing, so requests that
  // carry other user data, or none, are turned away.
  const auto* tag = std::any_cast<RequestTag>(&userData);
  return tag != nullptr && tag->procedure == self && tag->attempt == attempt;
}

}  // namespace

void ProcedureCheckVersion::OnWebRequestSuccess(const ruvo::framework::EventSender& /*sender*/,
                                                const ruvo::framework::GameEventArgs& e) {
  // The handler is subscribed under this event's id only, which is what makes the cast valid.
  const auto& args = static_cast<const ruvo::framework::WebRequestSuccessEventArgs&>(e);
  if (!IsMine(args.UserData(), this, attempt_)) return;
  try {
    mRemoteVersionData = JsonTextHelper::ToObject<VersionData>(args.GetWebResponseBytes());
  } catch (const ruvo::Error& error) {
    mRemoteVersionData.reset();
    Log::Error("Parse VersionInfo failure.");
    // Nothing can go on from a reply that is no version object; the player gets the retry.
    OpenFailureDialog(std::string("the version reply can not be parsed: ") + error.what());
    return;
  }
  const ruvo::engine::Application* app = App();
  const std::string version = app != nullptr ? app->Version() : std::string();
  Log::Info("Latest game version is '{0}', local game version is '{1}'.",
            mRemoteVersionData->LatestGameVersion, version);
  // No flag is set on this path, so neither state change happens and the player can not go on with
  // the old game.
  if (mRemoteVersionData->ForceGameUpdate) {
    OpenForceUpdateDialog();
    return;
  }
  auto* resource = Game::Resource();
  if (resource == nullptr) {
    FailRequest("there is no resource service");
    return;
  }
  // The folder is built from the local game version, not from LatestGameVersion, together with the
  // resource version of the reply: local "1.2.3" and resource version 45 ask for "1_2_3_45".
  const std::string prefix = GetUpdatePrefixUri(
      mRemoteVersionData->GameUpdateUrl, app != nullptr ? app->ProductName() : "",
      GetResourceVersionName(version, mRemoteVersionData->InternalResourceVersion), GetPlatformPath());
  try {
    // The prefix must be in place first, because CheckVersionList may start the download of the
    // list right away.
    resource->Updater().SetUpdatePrefixUri(prefix);
    CheckVersionList();
  } catch (const ruvo::Error& error) {
    FailRequest(error.what());
  }
}

void ProcedureCheckVersion::OnWebRequestFailure(const ruvo::framework::EventSender& /*sender*/,
                                                const ruvo::framework::GameEventArgs& e) {
  const auto& args = static_cast<const ruvo::framework::WebRequestFailureEventArgs&>(e);
  if (!IsMine(args.UserData(), this, attempt_)) return;
  FailRequest(args.ErrorMessage());
}

// Needs a resource service and a parsed reply, neither of which is tested here;
// OnWebRequestSuccess makes sure of both before calling.
void ProcedureCheckVersion::CheckVersionList() {
  auto& updater = Game::Resource()->Updater();
  const VersionData& data = *mRemoteVersionData;
  if (updater.CheckVersionList(data.InternalResourceVersion) ==
      ruvo::framework::CheckVersionListResult::Updated) {
    // The local list already has the reply's resource version, so nothing is downloaded and the
    // next OnUpdate moves on.
    mLatestVersionComplete = true;
    return;
  }
  // The pin passes on the length and hash that the reply names for the list, both plain and
  // zipped.
  ruvo::framework::VersionListPin pin;
  pin.length = data.VersionListLength;
  pin.hashCode = data.VersionListHashCode;
  pin.zipLength = data.VersionListZipLength;
  pin.zipHashCode = data.VersionListZipHashCode;
  // A copy is needed: reading the member inside the callbacks would compare attempt_ with itself.
  const std::uint64_t attempt = attempt_;
  ruvo::framework::UpdateVersionListCallbacks callbacks;
  // Only the attempt that asked may act on the answer.
  callbacks.success = [this, attempt, life = Life()](const std::string& path, const std::string& uri) {
    // The life test stands first because attempt_ is a member and may be read only while the
    // procedure exists. OnInit's callback tests life again but knows nothing of attempts.
    if (life.Alive() && attempt == attempt_) mUpdateVersionListCallbacks.success(path, uri);
  };
  callbacks.failure = [this, attempt, life = Life()](const std::string& uri, const std::string& error) {
    if (life.Alive() && attempt == attempt_) mUpdateVersionListCallbacks.failure(uri, error);
  };
  updater.UpdateVersionList(pin, std::move(callbacks));
}

void ProcedureCheckVersion::OnUpdateVersionListSuccess(const std::string& /*downloadPath*/,
                                                       const std::string& downloadUri) {
  // Only the flag is set here; the state changes in the next OnUpdate, which has the Fsm that
  // ChangeState needs.
  mLatestVersionComplete = true;
  Log::Info("Update latest version list from '{0}' success.", downloadUri);
}

void ProcedureCheckVersion::OnUpdateVersionListFailure(const std::string& downloadUri,
                                                       const std::string& errorMessage) {
  Log::Warning("Update latest version list from '{0}' failure, error message '{1}'.", downloadUri,
               errorMessage);
  OpenFailureDialog(errorMessage);
}

// Common exit for failures that come before the list download; the download's own failure logs its
// address as well and opens the same dialog.
void ProcedureCheckVersion::FailRequest(const std::string& errorMessage) {
  Log::Warning("Check version failure, error message '{0}'.", errorMessage);
  OpenFailureDialog(errorMessage);
}

void ProcedureCheckVersion::OpenFailureDialog(const std::string& errorMessage) {
  DialogParams params;
  params.Mode = 1;
  params.Title = Text("NetworkFailed.Title");
  params.Message = Text("UpdateResource.FailureMsg", errorMessage);
  params.ConfirmText = Text("RetryButton");
  const std::uint64_t attempt = attempt_;
  params.OnClickConfirm = [this, attempt, life = Life()](const std::string&) {
    // A dialog left open from an earlier stay does nothing when clicked, since its attempt no
    // longer matches.
    if (life.Alive() && attempt == attempt_) mWebRequestFailure = true;
  };
  params.PauseGame = false;
  NativeUIExtension::OpenNativeDialog(Game::UI(), params);
}

// Called only with a parsed reply, since the address is read from mRemoteVersionData.
void ProcedureCheckVersion::OpenForceUpdateDialog() {
  DialogParams params;
  params.Mode = 2;
  params.Title = Text("ForceUpdate.Title");
  params.Message = Text("ForceUpdate.Message");
  params.ConfirmText = Text("ForceUpdate.UpdateButton");
  // The address is copied into the callback because OnLeave resets mRemoteVersionData. With no
  // `this` captured, no life test is needed.
  params.OnClickConfirm = [url = mRemoteVersionData->AndroidAppUrl](const std::string&) {
    // The application is looked up at the click, so the button does nothing when the engine has
    // gone by then.
    if (ruvo::engine::Application* app = App()) app->OpenURL(url);
  };
  params.CancelText = Text("QuitButton");
  params.OnClickCancel = [](const std::string&) { Game::Quit(); };
  params.PauseGame = false;
  NativeUIExtension::OpenNativeDialog(Game::UI(), params);
}

}  // namespace Ruvo
