// The updatable start-up path in the host's start scene against a loopback version service and
// update server: the version check, the resource update and the start of the main script,
// with the dialogs a player answers and the set the game starts on after each outcome.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <typeindex>
#include <vector>

#include "app/host_scene.h"
#include "engine/application.h"
#include "engine/engine.h"
#include "framework/event/event_component.h"
#include "framework/log/log.h"
#include "framework/resource/update/resource_update_events.h"
#include "framework/web/web_request_events.h"
#include "framework/procedure/procedure_component.h"
#include "framework/resource/resource_component.h"
#include "framework/service/base_component.h"
#include "framework/web/web_form.h"
#include "framework/resource/update/update_signature.h"
#include "game/game.h"
#include "script/lua_component.h"
#include "startup/procedure_check_version.h"
#include "startup/procedure_lua.h"
#include "startup/procedure_update_resource.h"
#include "support/teardown_check.h"
#include "support/temp_folder.h"
#include "ui/game_data_component.h"
#include "../framework/resource/update/update_publisher.h"

namespace ruvo::testing {
namespace {

namespace fs = std::filesystem;
using framework::LogLevel;
using Files = std::map<std::string, std::string>;

// One key pair serves the whole test process. The private half signs what Publish serves and the
// public half goes to the updater in Start, so both have to come from this one object.
const UpdateTestKey& Key() {
  static const UpdateTestKey key;
  return key;
}

// Published sets carry the main script under the same path as the packaged one, so a test can see
// one take the place of the other.
constexpr const char* kMain = "Lua/ruvo_lua/main.dat";
// What the update server's files sit below for product "Demo", version 1.2.3 on this platform.
std::string Prefix(int version) { return "/res/Demo/1_2_3_" + std::to_string(version) + "/Windows"; }

// The scripts differ in the value of SET, which a test reads back through Script to learn whose
// main script ran.
std::string MainScript(const std::string& tag) {
  return "SET = '" + tag + "'\nfunction ClientInit() end\n";
}

// A test publishes a set, calls Start, steps frames until a procedure or dialog is reached, then
// asks the scripts, the log or the server what happened. The folders, the server and the log
// outlive each engine, so a second Start within a test meets the set the first one stored.
class UpdateChainTest : public ::testing::Test {
 protected:
  UpdateChainTest() {
    app::InstallScriptBindings();
    // The package is copied because the two writes below replace files in it. The check address
    // ends in "/version/" and the start posts to "/version/Demo", the path Reply answers on.
    fs::copy(RUVO_DEMO_PACKAGED_DIR, packaged_.Path(), fs::copy_options::recursive);
    WriteTextFile(packaged_ / "BuildInfo.json",
                  R"({"GameVersion": "1.2.3", "InternalGameVersion": 1, "CheckVersionUrl": ")" +
                      server_.Address() + R"(/version/"})");
    WriteTextFile(packaged_ / kMain, MainScript("packaged"));
  }
  // Leaving the engine to member destruction would skip the registry reset that Stop does as well.
  ~UpdateChainTest() override { Stop(); }

  // Serves version `version` of `files` and the version reply naming it.
  void Publish(int version, const Files& files, bool forced = false) {
    // The pin holds the length and hash of the version list, plain and zipped, and the reply has
    // to name these same values. The qualifier is needed because the member Publish hides the free
    // function.
    const framework::VersionListPin pin =
        testing::Publish(server_, Prefix(version), version, files, Key().privateKey);
    Reply(version, pin, forced);
  }
  // The update address in the reply ends in "/res/" and has to agree with the path Prefix builds,
  // or the files are looked for where none are served. The newer game version named here does not
  // stop the start by itself; the forced flag does.
  void Reply(int version, const framework::VersionListPin& pin, bool forced) {
    server_.SetPostReply(
        "/version/Demo",
        std::string("{\"ForceGameUpdate\": ") + (forced ? "true" : "false") +
            ", \"LatestGameVersion\": \"1.2.4\", \"GameUpdateUrl\": \"" +
            server_.Address() + "/res/\", \"AndroidAppUrl\": \"https://store.example/demo\"" +
            ", \"InternalResourceVersion\": " + std::to_string(version) +
            ", \"VersionListLength\": " + std::to_string(pin.length) +
            ", \"VersionListHashCode\": " + std::to_string(pin.hashCode) +
            ", \"VersionListZipLength\": " + std::to_string(pin.zipLength) +
            ", \"VersionListZipHashCode\": " + std::to_string(pin.zipHashCode) + "}");
  }

  // Can be called repeatedly in a test: the previous host is stopped first, while the persistent
  // folder is kept, as it would be between two runs of the game.
  void Start(engine::NetworkReachability network = engine::NetworkReachability::ReachableViaLocalAreaNetwork) {
    Stop();
    engine_ = std::make_unique<engine::Engine>();
    auto& app = engine_->GetApplication();
    app.SetProductName("Demo");
    app.SetVersion("1.2.3");
    app.SetInternetReachability(network);
    app::HostOptions options;
    options.packagedFolder = packaged_.Path().string();
    options.persistentFolder = persistent_.Path().string();
    options.resourceMode = framework::ResourceMode::Updatable;
    options.startupChain = true;
    app::BuildHostScene(*engine_, options);
    // The first frame fills the registry that Game::Resource() and Game::Procedure() read, so it
    // runs before the updater is set up. The key and the options go in before StartProcedure,
    // which sets the version check going.
    engine_->Step(1.0f / 60.0f);
    auto& updater = Ruvo::Game::Resource()->Updater();
    updater.SetPublicKey(Key().publicKey);
    // Short waits keep a failing transfer well inside the 20 seconds RunUntil allows.
    updater.Options().backoff = std::chrono::milliseconds(1);
    updater.Options().stallTimeout = std::chrono::milliseconds(2000);
    Ruvo::Game::Procedure()->StartProcedure();
  }
  // The host is stopped before its folder is removed. The folder is then made again empty, so the
  // next Start finds no downloaded set.
  void ResetPersistent() {
    Stop();
    fs::remove_all(persistent_.Path());
    fs::create_directories(persistent_.Path());
  }
  // Does nothing without an engine, so Start, ResetPersistent and the destructor can all call it.
  // Begin has to come before the engine goes and End after the registry reset, or errors logged in
  // between would not fail the test.
  void Stop() {
    if (!engine_) return;
    teardown_.Begin();
    engine_.reset();
    Ruvo::Game::ResetRegistry();
    teardown_.End();
  }

  // The condition is checked before each frame, so one that already holds costs no step. The
  // deadline is wall-clock time, and the sleep gives the loopback transfers real time to move,
  // which simulated frames alone do not. False means 20 seconds passed, so callers assert on the
  // result.
  bool RunUntil(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!done()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      engine_->Step(1.0f / 60.0f);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
  }
  // Compares the exact dynamic type, so a procedure derived from T does not match. With no current
  // procedure the answer is false.
  template <class T>
  bool At() const {
    auto* current = Ruvo::Game::Procedure()->CurrentProcedure();
    return current != nullptr && std::type_index(typeid(*current)) == std::type_index(typeid(T));
  }
  template <class T>
  bool RunUntilAt() {
    return RunUntil([&] { return At<T>(); });
  }
  // A dialog object can exist while inactive, so a non-null pointer alone does not mean the player
  // sees one.
  Ruvo::DialogForm* OpenDialog() const {
    Ruvo::DialogForm* dialog = Ruvo::Game::GameData()->DialogUI();
    return dialog != nullptr && dialog->GetGameObject().ActiveSelf() ? dialog : nullptr;
  }
  bool RunUntilDialog() {
    return RunUntil([&] { return OpenDialog() != nullptr; });
  }
  // Runs in the live script environment, where the globals of the started main script are visible.
  // Of several results only the first is returned.
  std::string Script(const std::string& code) {
    auto results = Ruvo::Game::Lua()->Env().DoString(code, "test");
    return results.empty() ? "" : results.front().As<std::string>();
  }

  // Members are destroyed in reverse order: the engine before the server, and the folders last.
  // The teardown check keeps a reference to the log, so it has to stay declared after it.
  TempFolder packaged_{"uc-packaged"};
  TempFolder persistent_{"uc-persistent"};
  framework::LogCapture log_;
  TeardownLogCheck teardown_{log_};
  UpdateTestServer server_;
  std::unique_ptr<engine::Engine> engine_;
};

TEST_F(UpdateChainTest, TheNewSetIsDownloadedAndItsMainScriptRuns) {
  // Two files in the set give the "2/2" expected on the loading form below.
  Publish(1, Files{{kMain, MainScript("v1")}, {"Data/extra.txt", "extra"}});
  Start();
  ASSERT_TRUE(RunUntilAt<Ruvo::ProcedureLua>());
  EXPECT_EQ(Script("return SET"), "v1");
  // The form as the service must read it: the fields in order, each escaped before the form
  // encoding.
  const auto posts = server_.Posts("/version/Demo");
  ASSERT_EQ(posts.size(), 1u);
  std::vector<std::string> names;
  // Splits the form at each '&'. For "A=1&B=2" the first pass takes 0 to 3 and moves on to 4; the
  // second finds no '&', takes the end at 7 and sets start to 8, which ends the loop.
  for (std::size_t start = 0; start <= posts[0].size();) {
    const std::size_t amp = std::min(posts[0].find('&', start), posts[0].size());
    const std::string field = posts[0].substr(start, amp - start);
    names.push_back(field.substr(0, field.find('=')));
    start = amp + 1;
  }
  const std::vector<std::string> expected = {
      "DeviceId", "DeviceName", "DeviceModel", "ProcessorType", "ProcessorCount", "MemorySize",
      "OperatingSystem", "IOSGeneration", "IOSSystemVersion", "IOSVendorIdentifier",
      "GameVersion", "Platform", "Language", "EngineVersion", "InstallMode", "SandboxType",
      "ScreenWidth", "ScreenHeight", "ScreenDPI", "ScreenOrientation", "ScreenResolution",
      "UseWifi"};
  EXPECT_EQ(names, expected);
  EXPECT_NE(posts[0].find("&GameVersion=1.2.3&Platform=Windows&Language=English&"), std::string::npos);
  // Shows the double escaping: a space becomes %20 and then %2520, and '@' becomes %40 and then
  // %2540.
  EXPECT_NE(posts[0].find("&ScreenResolution=1920%2520x%25201080%2520%2540%252060Hz&UseWifi=True"),
            std::string::npos)
      << posts[0];
  // The loading form stays open for the scripts to close.
  Ruvo::LoadingForm* loading = Ruvo::Game::GameData()->LoadingFormUI();
  ASSERT_NE(loading, nullptr);
  EXPECT_TRUE(loading->GetGameObject().ActiveSelf());
  EXPECT_NE(loading->DescriptionText()->GetText().find("Updating resources 2/2"), std::string::npos)
      << loading->DescriptionText()->GetText();

  // Scripts build and read the reply record as the host does.
  EXPECT_EQ(Script(R"(
    local d = Ruvo.VersionData()
    assert(d.ForceGameUpdate == false and d.InternalResourceVersion == 0 and d.GameUpdateUrl == '')
    d.InternalResourceVersion = 7
    d.AndroidAppUrl = 'https://store'
    return d.AndroidAppUrl .. ' ' .. d.InternalResourceVersion)"),
            "https://store 7");

  // The next start finds everything current: no file is fetched again.
  Start();
  ASSERT_TRUE(RunUntilAt<Ruvo::ProcedureLua>());
  EXPECT_EQ(Script("return SET"), "v1");
  // The server counts over both starts, so one request means the second start used its stored
  // copy. The version check is posted at every start, hence two posts.
  EXPECT_EQ(server_.Requests(Prefix(1) + "/" + kMain), 1);
  EXPECT_EQ(server_.Posts("/version/Demo").size(), 2u);
}

TEST_F(UpdateChainTest, EveryFailureOffersARetryThatStartsOverFromTheVersionCheck) {
  struct Case {
    const char* what;
    // Called after a good Publish, so each case spoils a single reply or path and leaves the rest
    // working.
    std::function<void()> breakIt;
    const char* title;
    bool parseError;
  };
  const Files v1 = {{kMain, MainScript("v1")}};
  // The first three replies fail before any parsing, the next two arrive but do not parse, and the
  // last two break a download that follows a good reply. Only the parsing failures are expected to
  // log the parse error.
  const Case cases[] = {
      {"reply 500", [&] { server_.SetPostReply("/version/Demo", "oops", 500); }, "Network error", false},
      {"reply 404", [&] { server_.SetPostReply("/version/Demo", "", 404); }, "Network error", false},
      {"reply oversized", [&] { server_.SetPostReply("/version/Demo", std::string(9 << 20, ' ')); }, "Network error", false},
      {"reply no JSON", [&] { server_.SetPostReply("/version/Demo", "<html>down</html>"); }, "Network error", true},
      {"reply wrong type", [&] { server_.SetPostReply("/version/Demo", "{\"InternalResourceVersion\": \"1\"}"); }, "Network error", true},
      {"list 404", [&] { server_.SetFault(Prefix(1) + "/version_list.z", ServeFault::NotFound); }, "Network error", false},
      {"file 500", [&] { server_.SetFault(Prefix(1) + "/" + kMain, ServeFault::ServerError); }, "Update failed", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ResetPersistent();
    Publish(1, v1);
    c.breakIt();
    // The capture lasts for the whole test, so a parse error from one case would otherwise still
    // be found in the next.
    log_.Clear();
    Start();
    ASSERT_TRUE(RunUntilDialog());
    Ruvo::DialogForm* dialog = OpenDialog();
    EXPECT_EQ(dialog->TitleText()->GetText(), c.title);
    EXPECT_EQ(log_.Has(LogLevel::Error, "Parse VersionInfo failure."), c.parseError);
    EXPECT_EQ(Script("return tostring(SET)"), "nil");  // nothing started
    // Mend the server, then retry.
    Publish(1, v1);
    // Both faults are cleared whichever case is running; a spoiled version reply has already been
    // replaced by Publish.
    server_.SetFault(Prefix(1) + "/version_list.z", ServeFault::None, 0);
    server_.SetFault(Prefix(1) + "/" + kMain, ServeFault::None, 0);
    // Exactly one more post after the confirm shows that the retry goes back to the version
    // service, even when it was the list or a file that failed.
    const std::size_t posts = server_.Posts("/version/Demo").size();
    dialog->OnConfirmButtonClick();
    ASSERT_TRUE(RunUntilAt<Ruvo::ProcedureLua>());
    EXPECT_EQ(server_.Posts("/version/Demo").size(), posts + 1);
    EXPECT_EQ(Script("return SET"), "v1");
  }
}

TEST_F(UpdateChainTest, AForcedUpdateStopsTheStartWithTheStoreDialog) {
  Publish(1, Files{{kMain, MainScript("v1")}}, true);
  Start();
  ASSERT_TRUE(RunUntilDialog());
  Ruvo::DialogForm* dialog = OpenDialog();
  EXPECT_EQ(dialog->DialogMode(), 2);
  EXPECT_EQ(dialog->TitleText()->GetText(), "New version");
  dialog->OnConfirmButtonClick();
  EXPECT_EQ(engine_->GetApplication().LastOpenedUrl(), "https://store.example/demo");
  // There is no event to wait for when nothing should happen, so half a second of frames gives a
  // wrong step onward the chance to show.
  for (int i = 0; i < 30; ++i) engine_->Step(1.0f / 60.0f);
  EXPECT_TRUE(At<Ruvo::ProcedureCheckVersion>());
  EXPECT_EQ(server_.Requests(Prefix(1) + "/version_list.z"), 0);
}

TEST_F(UpdateChainTest, OnACarrierNetworkNothingIsDownloadedBeforeConsent) {
  // Five megabytes in all.
  const std::string big(5 * 1024 * 1024 - MainScript("v1").size(), 'x');
  // The script is 37 bytes and the big file is shortened by as much, so the total is exactly
  // 5242880 bytes, the 5120 KB in the dialog's message.
  Publish(1, Files{{kMain, MainScript("v1")}, {"big.bin", big}});
  // Declining comes first because both starts share the persistent folder: after an accepted
  // download the set would be stored and there would be nothing left to ask about.
  for (const bool agree : {false, true}) {
    SCOPED_TRACE(agree);
    Start(engine::NetworkReachability::ReachableViaCarrierDataNetwork);
    ASSERT_TRUE(RunUntilDialog());
    Ruvo::DialogForm* dialog = OpenDialog();
    EXPECT_EQ(dialog->TitleText()->GetText(), "Download update");
    EXPECT_EQ(dialog->MessageText()->GetText(),
              "The update needs 5120 KB over the mobile network. Download now?");
    EXPECT_EQ(server_.Requests(Prefix(1) + "/big.bin"), 0);
    if (!agree) {
      dialog->OnCancelButtonClick();
      // Declining leaves a quit request on the base component, which the test can read while its
      // own process runs on.
      EXPECT_EQ(Ruvo::Game::Base()->RequestedShutdown(), framework::ShutdownType::Quit);
      EXPECT_EQ(server_.Requests(Prefix(1) + "/big.bin"), 0);
      continue;
    }
    dialog->OnConfirmButtonClick();
    ASSERT_TRUE(RunUntilAt<Ruvo::ProcedureLua>());
    EXPECT_EQ(Script("return SET"), "v1");
  }
}

TEST_F(UpdateChainTest, ResourceEventsMoveTheProgressAndUnknownOnesAreWarnedAbout) {
  // Together with the 37-byte script this makes 5242817 bytes, which still rounds to the "5.00 MB"
  // in the texts below.
  const std::string big(5 * 1024 * 1024 - 100, 'x');
  Publish(1, Files{{kMain, MainScript("v1")}, {"big.bin", big}});
  // The consent dialog holds the procedure before any download, so only these events arrive.
  Start(engine::NetworkReachability::ReachableViaCarrierDataNetwork);
  ASSERT_TRUE(RunUntilDialog());
  ASSERT_TRUE(At<Ruvo::ProcedureUpdateResource>());
  auto* events = Ruvo::Game::Event();
  const std::string uri = "http://127.0.0.1/x";
  auto text = [&] { return Ruvo::Game::GameData()->LoadingFormUI()->DescriptionText()->GetText(); };
  using framework::EventSender;
  events->FireNow(EventSender(), framework::ResourceUpdateStartEventArgs::Create("X", uri, 0, 4096));
  events->FireNow(EventSender(), framework::ResourceUpdateChangedEventArgs::Create("X", uri, 2048, 4096));
  // Searching backwards from position 0 matches only at the start, so this compares the beginning
  // of the text and leaves what follows the comma open.
  EXPECT_EQ(text().rfind("Updating resources 0/2 (2.00 KB/5.00 MB), ", 0), 0u) << text();
  log_.Clear();
  // A second start event for a resource already being tracked is warned about and also sets its
  // bytes back to 0, so the 2.00 KB disappear from the progress.
  events->FireNow(EventSender(), framework::ResourceUpdateStartEventArgs::Create("X", uri, 0, 4096));
  EXPECT_TRUE(log_.Has(LogLevel::Warning, "Update resource 'X' is invalid."));
  EXPECT_EQ(text().rfind("Updating resources 0/2 (0 Bytes/5.00 MB), ", 0), 0u) << text();
  // Success counts the full 4096 bytes and raises the finished count; the failure fired next takes
  // the bytes away but leaves that count at 1.
  events->FireNow(EventSender(), framework::ResourceUpdateSuccessEventArgs::Create("X", uri, 4096, 4096));
  EXPECT_EQ(text().rfind("Updating resources 1/2 (4.00 KB/5.00 MB), ", 0), 0u) << text();
  // A failure with attempts left takes the resource's bytes out of the progress.
  events->FireNow(EventSender(), framework::ResourceUpdateFailureEventArgs::Create("X", uri, 1, 3, "reset"));
  EXPECT_EQ(text().rfind("Updating resources 1/2 (0 Bytes/5.00 MB), ", 0), 0u) << text();
  log_.Clear();
  // No start event was fired for "Y", so both its change and its success are warned about, which
  // makes the two warnings counted below.
  events->FireNow(EventSender(), framework::ResourceUpdateChangedEventArgs::Create("Y", uri, 5, 9));
  events->FireNow(EventSender(), framework::ResourceUpdateSuccessEventArgs::Create("Y", uri, 9, 9));
  EXPECT_EQ(log_.Count(LogLevel::Warning), 2u);
  EXPECT_TRUE(log_.Has(LogLevel::Warning, "Update resource 'Y' is invalid."));
}

TEST_F(UpdateChainTest, AnswersToOtherRequestsAreIgnored) {
  // The forced update keeps the start in the version check, the procedure whose handling of web
  // request events is tested here.
  Publish(1, Files{{kMain, MainScript("v1")}}, true);
  Start();
  ASSERT_TRUE(RunUntilDialog());
  OpenDialog()->OnCancelButtonClick();  // leaves the forced-update dialog closed; the run quits
  ASSERT_EQ(OpenDialog(), nullptr);
  auto* events = Ruvo::Game::Event();
  // The two events carry a string and an empty std::any as user data, neither of which comes from
  // the version check's own request.
  events->FireNow(framework::EventSender(),
                  framework::WebRequestFailureEventArgs::Create(99, "http://x", std::string("other"), 0,
                                                                "", "refused"));
  events->FireNow(framework::EventSender(),
                  framework::WebRequestSuccessEventArgs::Create(98, "http://x", std::any(), 200, "{}"));
  EXPECT_EQ(OpenDialog(), nullptr);
  EXPECT_FALSE(log_.Contains("refused"));
}

TEST_F(UpdateChainTest, ASetWhoseMainScriptFailsIsNotStartedAgain) {
  Publish(1, Files{{kMain, MainScript("v1")}});
  Start();
  ASSERT_TRUE(RunUntilAt<Ruvo::ProcedureLua>());
  ASSERT_EQ(Script("return SET"), "v1");
  // The set is signed and listed correctly, so it passes the update and fails only when its script
  // runs.
  Publish(2, Files{{kMain, "SET = 'v2'\nerror('broken start')\n"}});
  Start();
  ASSERT_TRUE(RunUntilAt<Ruvo::ProcedureLua>());
  EXPECT_TRUE(log_.Contains(LogLevel::Error, "broken start"));
  // With the log emptied, the refusal warning checked at the end can only come from the third
  // start. The server still offers version 2 there, yet the stored version 1 runs.
  log_.Clear();
  Start();
  ASSERT_TRUE(RunUntilAt<Ruvo::ProcedureLua>());
  EXPECT_EQ(Script("return SET"), "v1");
  EXPECT_TRUE(log_.Contains(LogLevel::Warning, "Resource version '2' was refused before"));
}

TEST(UpdateTextsTest, LengthTextsVersionNamesAndPrefixAddresses) {
  using Ruvo::ProcedureUpdateResource;
  struct Length {
    std::int64_t bytes;
    const char* text;
  };
  // The unit is chosen before rounding: 1048575 bytes is just below a megabyte, so it stays in KB
  // and 1023.999 is printed as "1024.00 KB".
  for (const Length& c : {Length{0, "0 Bytes"}, Length{1023, "1023 Bytes"}, Length{1024, "1.00 KB"},
                          Length{1536, "1.50 KB"}, Length{1048575, "1024.00 KB"},
                          Length{1048576, "1.00 MB"}, Length{5368709120, "5.00 GB"}}) {
    EXPECT_EQ(ProcedureUpdateResource::GetByteLengthString(c.bytes), c.text) << c.bytes;
  }
  using Ruvo::ProcedureCheckVersion;
  // The dots of a three-part game version become underscores and the resource version is appended;
  // versions with two or four parts are not accepted.
  EXPECT_EQ(ProcedureCheckVersion::GetResourceVersionName("1.2.3", 45), "1_2_3_45");
  EXPECT_EQ(ProcedureCheckVersion::GetResourceVersionName("1.2", 45), "");
  EXPECT_EQ(ProcedureCheckVersion::GetResourceVersionName("1.2.3.4", 45), "");
  EXPECT_EQ(ProcedureCheckVersion::GetUpdatePrefixUri("https://cdn/res/", "Demo", "", "Windows"),
            "https://cdn/res/Demo/Windows");
  // The backslash is turned into a slash, and a base address without a trailing slash gets one
  // before the product name.
  EXPECT_EQ(ProcedureCheckVersion::GetUpdatePrefixUri("https://cdn\\res", "Demo", "1_2_3_4", "Android"),
            "https://cdn/res/Demo/1_2_3_4/Android");
}

}  // namespace
}  // namespace ruvo::testing
