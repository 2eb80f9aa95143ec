// The resource update against a loopback server: what is downloaded, what is kept, and that
// every failure leaves the complete old set while every success gives the complete new one.
#include "framework/resource/update/resource_updater.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "common/errors.h"
#include "engine/engine.h"
#include "engine/game_object.h"
#include "framework/download/download_meter.h"
#include "framework/download/download_transfer.h"
#include "framework/event/event_component.h"
#include "framework/log/log.h"
#include "framework/resource/asset_locator.h"
#include "framework/resource/update/resource_update_events.h"
#include "framework/resource/update/update_files.h"
#include "framework/thread/main_thread_queue_component.h"
#include "support/temp_folder.h"
#include "update_publisher.h"

namespace ruvo::framework {
namespace {

namespace fs = std::filesystem;
using testing::Publish;
using testing::ServeFault;
using Files = std::map<std::string, std::string>;

// The key pair is made on first use and shared by the tests of this process: lists are signed with
// the private half and the updater is given the public half.
const testing::UpdateTestKey& Key() {
  static const testing::UpdateTestKey key;
  return key;
}

std::string Big(char c, std::size_t n) { return std::string(n, c); }

// Holds the answer to one list request. done tells a failure from an answer that has not come yet;
// path and uri are set on success, uri and error on failure.
struct ListOutcome {
  bool done = false;
  bool ok = false;
  std::string path;
  std::string uri;
  std::string error;
};

// The totals of one check. count is the number of files still to download, and moved the number of
// finished files taken over from an earlier, interrupted download.
struct CheckOutcome {
  bool done = false;
  int moved = 0, removed = 0, count = 0;
  std::int64_t length = 0, zipLength = 0;
};

// Joins an engine, a test server and an updater that works in temporary folders. The updater's
// events are turned into short texts in events_ and failures_, and the helpers below step frames
// until a request is answered, so a test reads as a straight sequence of calls.
class ResourceUpdaterTest : public ::testing::Test {
 protected:
  ResourceUpdaterTest() {
    fs::create_directories(packaged_);
    auto& go = engine_->GetScene().CreateGameObject("Framework");
    queue_ = go.AddComponent<MainThreadQueueComponent>()->Queue();
    auto* events = go.AddComponent<EventComponent>();
    events->Subscribe(ResourceUpdateStartEventArgs::EventId(),
                      EventHandler([this](const EventSender&, const GameEventArgs& e) {
                        const auto& s = static_cast<const ResourceUpdateStartEventArgs&>(e);
                        // Keeps the event as one line of text, so a test can search for it or
                        // compare it whole.
                        events_.push_back("start " + s.Name() + " " + std::to_string(s.CurrentLength()));
                      }));
    events->Subscribe(ResourceUpdateSuccessEventArgs::EventId(),
                      EventHandler([this](const EventSender&, const GameEventArgs& e) {
                        const auto& s = static_cast<const ResourceUpdateSuccessEventArgs&>(e);
                        events_.push_back("success " + s.Name() + " " + std::to_string(s.Length()));
                      }));
    events->Subscribe(ResourceUpdateFailureEventArgs::EventId(),
                      EventHandler([this](const EventSender&, const GameEventArgs& e) {
                        const auto& f = static_cast<const ResourceUpdateFailureEventArgs&>(e);
                        // A text such as "failure dir/c.txt 3/3" means that no attempt is left for
                        // that file.
                        events_.push_back("failure " + f.Name() + " " + std::to_string(f.RetryCount()) +
                                          "/" + std::to_string(f.TotalRetryCount()));
                        failures_.push_back(f.ErrorMessage());
                      }));
    MakeUpdater();
  }
  ~ResourceUpdaterTest() override {
    // Done by hand because events_ and failures_ are declared last and would be destroyed first,
    // while the updater and the engine's handlers that append to them were still alive.
    updater_.reset();
    engine_.reset();
  }

  // Also stands for a restart of the game: the new updater knows only what the old one left in the
  // persistent folder.
  void MakeUpdater() {
    // The old updater has to be gone before the new one is constructed, or both would work in the
    // same folders for a moment; assigning alone would destroy it too late.
    updater_.reset();
    updater_ = std::make_unique<ResourceUpdater>(persistent_, packaged_, queue_,
                                                 std::make_shared<DownloadMeter>());
    updater_->SetPublicKey(Key().publicKey);
    auto& o = updater_->Options();
    // Three attempts with a pause of 1 ms and a stall limit of 300 ms keep the failure tests
    // short. The margin of 0 leaves free space out of play except where a test sets it.
    o.totalRetryCount = 3;
    o.backoff = std::chrono::milliseconds(1);
    o.connectTimeout = std::chrono::milliseconds(2000);
    o.stallTimeout = std::chrono::milliseconds(300);
    o.freeSpaceMargin = 0;
    updater_->SetUpdatePrefixUri(server_.Address() + "/res");
  }

  bool StepUntil(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!done()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      // Answers and events arrive through the queue that a frame drains, so waiting without
      // stepping would never end.
      engine_->Step(1.0f / 60.0f);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    engine_->Step(1.0f / 60.0f);  // delivers the events fired with the last answer
    return true;
  }

  ListOutcome UpdateList(const VersionListPin& pin) {
    ListOutcome out;
    updater_->UpdateVersionList(
        pin, {[&](const std::string& path, const std::string& uri) {
                // path is the stored list on disk, uri the address it came from.
                out = {true, true, path, uri, ""};
              },
              [&](const std::string& uri, const std::string& error) {
                out = {true, false, "", uri, error};
              }});
    EXPECT_TRUE(StepUntil([&] { return out.done; }));
    return out;
  }

  CheckOutcome Check() {
    CheckOutcome out;
    updater_->CheckResources([&](int moved, int removed, int count, std::int64_t length,
                                 std::int64_t zipLength) {
      out = {true, moved, removed, count, length, zipLength};
    });
    EXPECT_TRUE(StepUntil([&] { return out.done; }));
    return out;
  }

  // No value means that the deadline passed, which is kept apart from false, the updater's own
  // report of failure.
  std::optional<bool> UpdateAll() {
    std::optional<bool> out;
    updater_->UpdateResources("", [&](const std::string&, bool ok) { out = ok; });
    EXPECT_TRUE(StepUntil([&] { return out.has_value(); }));
    return out;
  }

  // The whole path of one version: list, check, download. True when the new set is current.
  bool UpdateTo(std::int32_t version, const VersionListPin& pin) {
    // A list that is stored already is not fetched again, but the check still runs, because files
    // of that version may be outstanding.
    if (updater_->CheckVersionList(version) == CheckVersionListResult::NeedUpdate) {
      if (!UpdateList(pin).ok) return false;
    }
    const CheckOutcome check = Check();
    // Nothing to download counts as success, since the set is complete as it stands.
    if (check.count == 0) return true;
    return UpdateAll().value_or(false);
  }

  // What the game reads for `name` now.
  std::string Read(const std::string& name) const {
    // Built anew on each call, so that it follows a switch of the current set. A file that is
    // missing or cannot be read gives empty bytes, which the tests compare with "". The cap of 1
    // << 24 bytes is far above the 200000 of the biggest file here.
    AssetLocator locator(persistent_, packaged_);
    locator.SetUpdateSetPath(updater_->CurrentSetPath());
    return locator.Read(name, 1 << 24).bytes;
  }

  // Declared first, because the two folders below are derived from it, and so destroyed last.
  testing::TempFolder dir_{"upd"};
  fs::path persistent_ = dir_ / "persistent";
  fs::path packaged_ = dir_ / "packaged";
  LogCapture log_;
  testing::UpdateTestServer server_;
  std::unique_ptr<engine::Engine> engine_ = std::make_unique<engine::Engine>();
  std::shared_ptr<MainThreadQueue> queue_;
  std::unique_ptr<ResourceUpdater> updater_;
  std::vector<std::string> events_;
  std::vector<std::string> failures_;
};

// The map sorts by byte value, so Lua/m.dat comes before a.txt. That file is big enough to be
// broken off in the middle of its transfer.
const Files kV1 = {{"a.txt", "alpha one"}, {"b.txt", "bravo"}, {"Lua/m.dat", Big('m', 200000)}};
// Against version 1 this changes a.txt and Lua/m.dat, keeps b.txt and adds dir/c.txt, which makes
// three files to download.
const Files kV2 = {{"a.txt", "alpha two"}, {"b.txt", "bravo"}, {"Lua/m.dat", Big('n', 200000)},
                   {"dir/c.txt", "charlie"}};

TEST_F(ResourceUpdaterTest, DownloadsOnlyWhatDiffersAndSwitchesToTheWholeNewSet) {
  ASSERT_TRUE(testing::WriteTextFile(packaged_ / "b.txt", "bravo"));
  ASSERT_TRUE(testing::WriteTextFile(packaged_ / "a.txt", "alpha zero"));
  const VersionListPin pin1 = Publish(server_, "/res", 1, kV1, Key().privateKey);
  EXPECT_EQ(updater_->CheckVersionList(1), CheckVersionListResult::NeedUpdate);
  const ListOutcome list = UpdateList(pin1);
  ASSERT_TRUE(list.ok) << list.error;
  EXPECT_EQ(list.uri, server_.Address() + "/res/version_list.z");
  EXPECT_TRUE(fs::is_regular_file(list.path));
  // The answer is about the list alone: it is stored, although no file of the version has been
  // downloaded yet.
  EXPECT_EQ(updater_->CheckVersionList(1), CheckVersionListResult::Updated);
  const CheckOutcome check = Check();
  EXPECT_EQ(check.count, 2);  // b.txt is packaged as it is
  // Lua/m.dat has 200000 bytes and "alpha one" has 9.
  EXPECT_EQ(check.length, 200000 + 9);
  // The files are published as they are, so the transferred size equals the final one.
  EXPECT_EQ(check.zipLength, check.length);
  EXPECT_EQ(Read("a.txt"), "alpha zero");  // nothing switches before the download
  ASSERT_EQ(UpdateAll(), true);
  EXPECT_EQ(Read("a.txt"), "alpha one");
  EXPECT_EQ(Read("Lua/m.dat"), Big('m', 200000));
  EXPECT_EQ(server_.Requests("/res/b.txt"), 0);
  EXPECT_NE(std::find(events_.begin(), events_.end(), "success Lua/m.dat 200000"), events_.end());

  // The next version takes the unchanged file over from the current set.
  const VersionListPin pin2 = Publish(server_, "/res", 2, Files{{"a.txt", "alpha one"}, {"d.txt", "delta"}},
                                      Key().privateKey);
  ASSERT_TRUE(UpdateTo(2, pin2));
  // The one request is from version 1. The second version took the file from the current set and
  // asked the server for d.txt only.
  EXPECT_EQ(server_.Requests("/res/a.txt"), 1);
  EXPECT_EQ(Read("a.txt"), "alpha one");
  EXPECT_EQ(Read("d.txt"), "delta");
  // Sets do not pile up: a file that the new list leaves out is gone, although the previous
  // version had it.
  EXPECT_EQ(Read("Lua/m.dat"), "");  // not in the new list, not packaged
  // Current already: nothing is asked of the server again.
  const int before = server_.Requests("/res/version_list.z");
  EXPECT_EQ(updater_->CheckVersionList(2), CheckVersionListResult::Updated);
  EXPECT_EQ(Check().count, 0);
  EXPECT_EQ(server_.Requests("/res/version_list.z"), before);
}

TEST_F(ResourceUpdaterTest, EveryFileFaultLeavesTheCompleteOldSet) {
  const VersionListPin pin1 = Publish(server_, "/res", 1, kV1, Key().privateKey);
  ASSERT_TRUE(UpdateTo(1, pin1));
  // The message is a part of the expected text. The empty one of ResetMidFile matches whatever is
  // reported, since an empty text is found at position 0.
  struct Case {
    ServeFault fault;
    const char* message;  // part of the last failure's message
  };
  const Case cases[] = {
      {ServeFault::NotFound, "HTTP status 404"},
      {ServeFault::ServerError, "HTTP status 500"},
      {ServeFault::HtmlPage, "ended after"},
      {ServeFault::Truncated, "ended after"},
      {ServeFault::Longer, "longer than"},
      {ServeFault::ResetMidFile, ""},
      {ServeFault::Stall, "stalled"},
  };
  std::int32_t version = 2;
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.fault));
    Files next = kV2;
    // The content changes with the version, so every round has a list and an a.txt of its own and
    // cannot pass on files from an earlier round.
    next["a.txt"] = "alpha " + std::to_string(version);
    const VersionListPin pin = Publish(server_, "/res", version, next, Key().privateKey);
    server_.SetFault("/res/Lua/m.dat", c.fault);
    failures_.clear();
    EXPECT_FALSE(UpdateTo(version, pin));
    for (const auto& [name, body] : kV1) EXPECT_EQ(Read(name), body) << name;
    // This file exists only in the new version, so reading it would reveal a set that was switched
    // in part.
    EXPECT_EQ(Read("dir/c.txt"), "");
    ASSERT_FALSE(failures_.empty());
    EXPECT_NE(failures_.back().find(c.message), std::string::npos) << failures_.back();
    // Equal to totalRetryCount, with one failure event for each attempt.
    EXPECT_EQ(failures_.size(), 3u);  // every attempt, then it gives up
    // A count of 0 clears the fault before the next version is published.
    server_.SetFault("/res/Lua/m.dat", ServeFault::None, 0);
    ++version;
  }
  // The same version goes through once the server behaves.
  Files last = kV2;
  // The loop leaves version at 9, so this is version 8 with the same content as in the last round.
  // A failed transfer does not bar a version, unlike a wrong hash.
  last["a.txt"] = "alpha " + std::to_string(version - 1);
  const VersionListPin pin = Publish(server_, "/res", version - 1, last, Key().privateKey);
  ASSERT_TRUE(UpdateTo(version - 1, pin));
  for (const auto& [name, body] : last) EXPECT_EQ(Read(name), body) << name;
}

TEST_F(ResourceUpdaterTest, AWrongHashIsFinalForThatVersion) {
  const VersionListPin pin1 = Publish(server_, "/res", 1, kV1, Key().privateKey);
  ASSERT_TRUE(UpdateTo(1, pin1));
  const VersionListPin pin2 = Publish(server_, "/res", 2, kV2, Key().privateKey);
  // Both texts have 7 bytes, so the length check passes and only the hash can tell them apart.
  server_.Put("/res/dir/c.txt", "CHARLIE");  // same length, other bytes
  EXPECT_FALSE(UpdateTo(2, pin2));
  // Asked for once: fetching the same bytes again could not help. The event below therefore
  // reports 3/3 at the first failure, so a listener sees that no retry will follow.
  EXPECT_EQ(server_.Requests("/res/dir/c.txt"), 1);
  ASSERT_FALSE(events_.empty());
  EXPECT_EQ(events_.back(), "failure dir/c.txt 3/3");
  EXPECT_EQ(Read("a.txt"), "alpha one");
  // Refused from now on, also after a restart: the game goes on with what it has.
  MakeUpdater();
  // Updated here means that there is nothing to fetch, not that version 2 is installed.
  EXPECT_EQ(updater_->CheckVersionList(2), CheckVersionListResult::Updated);
  EXPECT_EQ(Check().count, 0);
  EXPECT_EQ(Read("a.txt"), "alpha one");
  EXPECT_TRUE(log_.Contains(LogLevel::Warning, "Resource version '2' was refused before"));
}

TEST_F(ResourceUpdaterTest, AResetMidFileResumesWithRangeAndIfRange) {
  const VersionListPin pin = Publish(server_, "/res", 1, kV1, Key().privateKey);
  // The count of 1 makes the fault hit the first request only, so the second can finish the file.
  server_.SetFault("/res/Lua/m.dat", ServeFault::ResetMidFile, 1);
  ASSERT_TRUE(UpdateTo(1, pin));
  EXPECT_EQ(Read("Lua/m.dat"), Big('m', 200000));
  const auto ranges = server_.Ranges("/res/Lua/m.dat");
  ASSERT_EQ(ranges.size(), 2u);
  // The first request asks for the whole file. The second must carry a range that starts past byte
  // 0, which shows that the received part was kept. Where it starts depends on how much arrived
  // before the reset, so the exact offset is not compared.
  EXPECT_EQ(ranges[0], "");
  EXPECT_EQ(ranges[1].rfind("bytes=", 0), 0u);
  EXPECT_NE(ranges[1], "bytes=0-");
}

TEST_F(ResourceUpdaterTest, AStalePartIsRewrittenWhenTheServerIgnoresRangeOrTheFileChanged) {
  const VersionListPin pin = Publish(server_, "/res", 1, kV1, Key().privateKey);
  ASSERT_EQ(updater_->CheckVersionList(1), CheckVersionListResult::NeedUpdate);
  ASSERT_TRUE(UpdateList(pin).ok);
  // The first round has a server that ignores the range; in the second the server behaves but the
  // validator is out of date. Both must end in a full rewrite.
  for (const ServeFault fault : {ServeFault::IgnoreRange, ServeFault::None}) {
    SCOPED_TRACE(static_cast<int>(fault));
    // What a killed process left: half a file of other bytes, with a validator that the server
    // does not (or no longer) answer with a range.
    const CheckOutcome check = Check();
    ASSERT_EQ(check.count, 3);
    fs::path staging;
    // Keeps the last entry it meets, so it relies on staging holding a single folder, that of the
    // version being fetched.
    for (const auto& item : fs::directory_iterator(updater_->Root() / "staging")) staging = item.path();
    ASSERT_FALSE(staging.empty());
    // These bytes are in no published file. If they were kept in front of the rest, the finished
    // file would be wrong and the comparison below would show it.
    ASSERT_TRUE(testing::WriteTextFile(staging / "Lua/m.dat.part", Big('z', 1000)));
    ASSERT_TRUE(testing::WriteTextFile(staging / "Lua/m.dat.part.validator",
                                       fault == ServeFault::None ? "\"stale\"" : "\"t3\""));
    server_.SetFault("/res/Lua/m.dat", fault);
    ASSERT_EQ(UpdateAll(), true);
    EXPECT_EQ(Read("Lua/m.dat"), Big('m', 200000));
    // The updater did ask to go on from byte 1000 and then had to accept a body that starts at 0.
    EXPECT_EQ(server_.Ranges("/res/Lua/m.dat").back(), "bytes=1000-");
    // Back to a fresh start for the second case.
    updater_.reset();
    RemoveAllQuietly(persistent_);
    MakeUpdater();
    ASSERT_EQ(updater_->CheckVersionList(1), CheckVersionListResult::NeedUpdate);
    ASSERT_TRUE(UpdateList(pin).ok);
  }
}

TEST_F(ResourceUpdaterTest, BadVersionListsAreRefusedAndTheStoredOneStays) {
  const VersionListPin pin1 = Publish(server_, "/res", 1, kV1, Key().privateKey);
  ASSERT_TRUE(UpdateTo(1, pin1));
  const std::string goodList = testing::MakeListFile(2, kV2, Key().privateKey);
  // Publishes a list file and returns the pin that matches it, so that each case can spoil one
  // thing and leave the rest right.
  auto serve = [&](const std::string& file) {
    const std::string zip = CompressVersionList(file);
    server_.Put("/res/version_list.z", zip);
    return PinOf(file, zip);
  };
  // The list is signed with the right key, so only the entry's name can be the reason for refusing
  // it.
  auto withEntry = [&](const std::string& name) {
    Files files = kV2;
    files[name] = "x";
    return testing::MakeListFile(2, files, Key().privateKey);
  };
  // A second key pair, so its signature is well formed but does not belong to the updater's public
  // key.
  const testing::UpdateTestKey otherKey;
  struct Case {
    const char* what;
    std::function<VersionListPin()> pin;
    const char* message;
  };
  // The cases follow a list through the transfer, the pin, the signature and the content. The hash
  // cases flip one bit with ^= 1. The lengths 64 << 20, which is 67108864, and 0 are refused as
  // outside the accepted range. The last list is valid in itself but says version 3 where 2 was
  // asked for.
  const Case cases[] = {
      {"404", [&] { auto p = serve(goodList); server_.SetFault("/res/version_list.z", ServeFault::NotFound); return p; }, "404"},
      {"500", [&] { auto p = serve(goodList); server_.SetFault("/res/version_list.z", ServeFault::ServerError); return p; }, "500"},
      {"html with 200", [&] { auto p = serve(goodList); server_.SetFault("/res/version_list.z", ServeFault::HtmlPage); return p; }, "ended after"},
      {"longer", [&] { auto p = serve(goodList); server_.SetFault("/res/version_list.z", ServeFault::Longer); return p; }, "longer than"},
      {"wrong zip hash", [&] { auto p = serve(goodList); p.zipHashCode ^= 1; return p; }, "compressed version list's hash code"},
      {"wrong hash", [&] { auto p = serve(goodList); p.hashCode ^= 1; return p; }, "version list's hash code"},
      {"wrong length", [&] { auto p = serve(goodList); p.length += 1; return p; }, "inflates to"},
      {"oversized", [&] { auto p = serve(goodList); p.zipLength = (64 << 20); return p; }, "outside"},
      {"zero", [&] { auto p = serve(goodList); p.length = 0; return p; }, "outside"},
      {"other key", [&] { return serve(testing::MakeListFile(2, kV2, otherKey.privateKey)); }, "signature"},
      {"no list", [&] { return serve(std::string(300, 'q')); }, "no version list"},
      {"dot dot", [&] { return serve(withEntry("../evil.txt")); }, "'..'"},
      {"absolute", [&] { return serve(withEntry("/etc/evil")); }, "absolute"},
      {"backslash", [&] { return serve(withEntry("..\\evil")); }, "backslash"},
      {"empty segment", [&] { return serve(withEntry("a//b")); }, "empty segment"},
      {"other version", [&] { return serve(testing::MakeListFile(3, kV2, Key().privateKey)); }, "not 2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Clears what the previous case set; otherwise the first 404 would answer all later cases.
    server_.SetFault("/res/version_list.z", ServeFault::None, 0);
    // Must hold in each round: a refused list is not stored and does not bar its version.
    ASSERT_EQ(updater_->CheckVersionList(2), CheckVersionListResult::NeedUpdate);
    // Calling pin() is what puts the file on the server and sets the fault, so it has to happen
    // here and not when the table is built.
    const ListOutcome out = UpdateList(c.pin());
    EXPECT_FALSE(out.ok);
    EXPECT_NE(out.error.find(c.message), std::string::npos) << out.error;
    EXPECT_EQ(Check().count, 0);  // the stored list is still version 1's
    for (const auto& [name, body] : kV1) EXPECT_EQ(Read(name), body) << name;
  }
  // The place where "../evil.txt" would land if it were joined to the persistent folder.
  EXPECT_FALSE(fs::exists(persistent_.parent_path() / "evil.txt"));
}

TEST_F(ResourceUpdaterTest, OnlyHttpsOrLoopbackIsFetched) {
  struct Case {
    const char* uri;
    bool allowed;
  };
  // Plain http is allowed for this machine only, and the host must match as a whole:
  // 127.0.0.1.example.com merely begins like the loopback address. A user part, other schemes and
  // a blank in the address are refused as well.
  for (const Case& c : {Case{"https://cdn.example.com/res", true}, Case{"http://127.0.0.1:8080/r", true},
                        Case{"http://localhost/r", true}, Case{"http://[::1]:9/r", true},
                        Case{"http://cdn.example.com/res", false}, Case{"http://127.0.0.1.example.com/", false},
                        Case{"http://user@127.0.0.1/", false}, Case{"ftp://127.0.0.1/", false},
                        Case{"file:///etc/passwd", false}, Case{"https://a b/", false}}) {
    // An empty result means allowed.
    EXPECT_EQ(CheckDownloadAddress(c.uri).empty(), c.allowed) << c.uri;
  }
  const VersionListPin pin = Publish(server_, "/res", 1, kV1, Key().privateKey);
  // The same rule applies within an update: setting the prefix is accepted, and the refusal comes
  // through the list's failure callback.
  updater_->SetUpdatePrefixUri("http://cdn.example.com/res");
  ASSERT_EQ(updater_->CheckVersionList(1), CheckVersionListResult::NeedUpdate);
  const ListOutcome out = UpdateList(pin);
  EXPECT_FALSE(out.ok);
  EXPECT_NE(out.error.find("loopback"), std::string::npos) << out.error;
}

TEST_F(ResourceUpdaterTest, NotEnoughFreeSpaceFailsBeforeAnyFileIsRequested) {
  const VersionListPin pin = Publish(server_, "/res", 1, kV1, Key().privateKey);
  // The margin of 2^60 bytes is more than a test machine has free, so the space check fails
  // whatever the size of the download.
  updater_->Options().freeSpaceMargin = std::int64_t{1} << 60;
  EXPECT_FALSE(UpdateTo(1, pin));
  // Zero requests show that the space is checked before the first file and not while writing.
  EXPECT_EQ(server_.Requests("/res/Lua/m.dat"), 0);
  EXPECT_EQ(server_.Requests("/res/a.txt"), 0);
  ASSERT_FALSE(failures_.empty());
  EXPECT_NE(failures_.back().find("not enough free space"), std::string::npos);
  EXPECT_EQ(Read("a.txt"), "");
}

TEST_F(ResourceUpdaterTest, AFullDiskFailsTheDownloadAndKeepsTheOldSet) {
  const VersionListPin pin1 = Publish(server_, "/res", 1, kV1, Key().privateKey);
  ASSERT_TRUE(UpdateTo(1, pin1));
  const VersionListPin pin2 = Publish(server_, "/res", 2, kV2, Key().privateKey);
  ASSERT_EQ(updater_->CheckVersionList(2), CheckVersionListResult::NeedUpdate);
  ASSERT_TRUE(UpdateList(pin2).ok);
  // The check runs before the limit is lowered, so that the download is the part that meets it.
  ASSERT_EQ(Check().count, 3);
  // No file of this process may grow past 100000 bytes: the 200000-byte download hits the
  // limit as it would a full disk (the signal that would end the process is ignored).
  struct sigaction ignore {};
  struct sigaction before {};
  ignore.sa_handler = SIG_IGN;
  ASSERT_EQ(sigaction(SIGXFSZ, &ignore, &before), 0);
  rlimit old{};
  // The old limit is kept, because the new one holds for the whole process and must be undone.
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
  rlimit small = old;
  // Only the soft limit is lowered, which lets the process raise it again without special rights.
  small.rlim_cur = 100000;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  const std::optional<bool> result = UpdateAll();
  // Put back before the result is looked at, so that a failed assertion below cannot leave the
  // limit in force for later tests.
  setrlimit(RLIMIT_FSIZE, &old);
  sigaction(SIGXFSZ, &before, nullptr);
  EXPECT_EQ(result, false);
  ASSERT_FALSE(failures_.empty());
  EXPECT_NE(failures_.back().find("disk"), std::string::npos) << failures_.back();
  for (const auto& [name, body] : kV1) EXPECT_EQ(Read(name), body) << name;
  // With room again the same version completes.
  ASSERT_GE(Check().count, 1);
  ASSERT_EQ(UpdateAll(), true);
  for (const auto& [name, body] : kV2) EXPECT_EQ(Read(name), body) << name;
}

TEST_F(ResourceUpdaterTest, AKilledDownloadIsTakenUpAfterARestart) {
  // Files go in list order; the last one hangs.
  server_.Put("/res/b.txt", Big('b', 100000));
  const VersionListPin stalled = Publish(server_, "/res", 1, Files{{"Lua/m.dat", Big('m', 200000)}, {"a.txt", "alpha one"}, {"b.txt", Big('b', 100000)}}, Key().privateKey);
  server_.SetFault("/res/b.txt", ServeFault::Stall);
  // Longer than the test needs, so the updater is still waiting on the hanging transfer when it is
  // replaced, instead of giving up and trying again.
  updater_->Options().stallTimeout = std::chrono::milliseconds(10000);
  ASSERT_EQ(updater_->CheckVersionList(1), CheckVersionListResult::NeedUpdate);
  ASSERT_TRUE(UpdateList(stalled).ok);
  ASSERT_EQ(Check().count, 3);
  updater_->UpdateResources("", nullptr);
  // The request for the last file shows that the two before it are finished.
  ASSERT_TRUE(StepUntil([&] { return server_.Requests("/res/b.txt") == 1; }));
  // Gives the first half of b.txt time to arrive and be written.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  MakeUpdater();  // the old one is abandoned mid-transfer
  // The unfinished set must not be visible, although two of its files are complete.
  EXPECT_EQ(Read("a.txt"), "");
  server_.SetFault("/res/b.txt", ServeFault::None, 0);
  // The list was stored before the kill, so only the files are still missing.
  EXPECT_EQ(updater_->CheckVersionList(1), CheckVersionListResult::Updated);
  const CheckOutcome check = Check();
  EXPECT_EQ(check.count, 1);
  EXPECT_EQ(check.moved, 2);  // what was finished before the kill is not fetched again
  ASSERT_EQ(UpdateAll(), true);
  EXPECT_EQ(server_.Requests("/res/a.txt"), 1);
  // The server hung after 50000 of the 100000 bytes, and the new updater goes on from there.
  EXPECT_EQ(server_.Ranges("/res/b.txt").back(), "bytes=50000-");  // the half that arrived
  EXPECT_EQ(Read("b.txt"), Big('b', 100000));
  EXPECT_EQ(Read("Lua/m.dat"), Big('m', 200000));
}

TEST_F(ResourceUpdaterTest, ASetThatFailedToStartIsGivenUpForThePreviousOne) {
  ASSERT_TRUE(testing::WriteTextFile(packaged_ / "a.txt", "alpha zero"));
  ASSERT_TRUE(UpdateTo(1, Publish(server_, "/res", 1, kV1, Key().privateKey)));
  // A start that ends with true marks version 1 as working, which makes it the set to go back to.
  updater_->BeginScriptStart();
  updater_->EndScriptStart(true);
  ASSERT_TRUE(UpdateTo(2, Publish(server_, "/res", 2, kV2, Key().privateKey)));
  EXPECT_EQ(Read("a.txt"), "alpha two");

  // The process dies while the main script of version 2 starts.
  updater_->BeginScriptStart();
  MakeUpdater();
  // The packaged file says "alpha zero", so this text shows a return to the previous set and not
  // to the packaged files.
  EXPECT_EQ(Read("a.txt"), "alpha one");
  EXPECT_TRUE(log_.Contains(LogLevel::Warning, "did not finish starting its main script"));
  // The version that was given up is not offered again, or the game would fetch it and crash once
  // more.
  EXPECT_EQ(updater_->CheckVersionList(2), CheckVersionListResult::Updated);

  // Version 3 starts, fails in its main script: this run goes on, the next is on version 1.
  ASSERT_TRUE(UpdateTo(3, Publish(server_, "/res", 3, Files{{"a.txt", "alpha three"}}, Key().privateKey)));
  updater_->BeginScriptStart();
  // A reported failure is stored but does not pull the files away from the running game; the
  // change is made when the next updater is constructed.
  updater_->EndScriptStart(false);
  EXPECT_EQ(Read("a.txt"), "alpha three");
  MakeUpdater();
  EXPECT_EQ(Read("a.txt"), "alpha one");
  EXPECT_TRUE(log_.Contains(LogLevel::Warning, "its main script failed to start"));
}

TEST_F(ResourceUpdaterTest, ADamagedStateStartsOnThePackagedResources) {
  ASSERT_TRUE(testing::WriteTextFile(packaged_ / "a.txt", "alpha zero"));
  ASSERT_TRUE(UpdateTo(1, Publish(server_, "/res", 1, kV1, Key().privateKey)));
  // A current set that points out of the folder is not followed. The state counts as damaged as a
  // whole, so even the intact files of version 1 are not used.
  ASSERT_TRUE(testing::WriteTextFile(updater_->Root() / "state.json", "{\"Current\": \"../../x\"}"));
  MakeUpdater();
  EXPECT_EQ(Read("a.txt"), "alpha zero");
  EXPECT_TRUE(log_.Contains(LogLevel::Warning, "state is damaged"));
}

// A real static web server from the distribution, serving a folder on a loopback port, as a
// team's CDN would. Its process is stopped (and waited for) when the server goes.
class NginxServer {
 public:
  explicit NginxServer(const fs::path& dir) : dir_(dir) {
    // Chosen before the configuration is written, because the port is part of it.
    port_ = FreePort();
    fs::create_directories(dir_ / "www");
    const std::string d = dir_.string();
    // With no daemon and no master process, the spawned process is the server itself, so the
    // destructor's signal and wait reach it. The log keeps status and requested range of each
    // request, for example "206 bytes=100000-", which is what the test searches for.
    testing::WriteTextFile(dir_ / "nginx.conf",
                           "daemon off;\nmaster_process off;\nworker_processes 1;\n"
                           "error_log " + d + "/error.log;\npid " + d + "/nginx.pid;\n"
                           "events { worker_connections 64; }\n"
                           "http {\n  log_format ranges '$status $http_range';\n"
                           "  access_log " + d + "/access.log ranges;\n"
                           "  client_body_temp_path " + d + "/body;\n  proxy_temp_path " + d + "/proxy;\n"
                           "  fastcgi_temp_path " + d + "/fastcgi;\n  uwsgi_temp_path " + d + "/uwsgi;\n"
                           "  scgi_temp_path " + d + "/scgi;\n"
                           "  server { listen 127.0.0.1:" + std::to_string(port_) + "; root " + d + "/www; }\n}\n");
    // argv below holds pointers into these strings, so they must live until the process has been
    // spawned.
    const std::string prefix = d, error = d + "/error.log", conf = d + "/nginx.conf";
    char* argv[] = {const_cast<char*>("nginx"), const_cast<char*>("-p"), const_cast<char*>(prefix.c_str()),
                    const_cast<char*>("-e"), const_cast<char*>(error.c_str()), const_cast<char*>("-c"),
                    const_cast<char*>(conf.c_str()), nullptr};
    // posix_spawn returns an error number rather than -1, hence the comparison with 0. A pid_ of
    // -1 marks a server that never started, and the other methods test for it.
    if (posix_spawn(&pid_, kBinary, nullptr, nullptr, argv, environ) != 0) pid_ = -1;
    // Ready once it accepts a connection; bounded.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (pid_ > 0 && !Accepts() && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }
  ~NginxServer() {
    if (pid_ <= 0) return;
    // Asks for an orderly end first. waitpid returns 0 while the process still runs, and after
    // five seconds it is killed. The last waitpid collects it, so that no zombie is left.
    kill(pid_, SIGTERM);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (waitpid(pid_, nullptr, WNOHANG) == 0) {
      if (std::chrono::steady_clock::now() > deadline) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }
  static bool Available() { return access(kBinary, X_OK) == 0; }
  // A live pid is not enough: a server that could not take its port is noticed because nothing
  // accepts.
  bool Running() const { return pid_ > 0 && Accepts(); }
  std::string Address() const { return "http://127.0.0.1:" + std::to_string(port_); }
  fs::path Root() const { return dir_ / "www"; }
  // Gives an empty text when the log cannot be read, so a search in it fails the test instead of
  // throwing.
  std::string AccessLog() const { return ReadSmallFile(dir_ / "access.log", 1 << 20).value_or(""); }

 private:
  static constexpr const char* kBinary = "/usr/sbin/nginx";
  // Binds to port 0, which lets the system pick a free port, and reads the choice back with
  // getsockname. The result is 0 if either call fails.
  static int FreePort() {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    int port = 0;
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
      // The port comes in network byte order.
      port = ntohs(address.sin_port);
    }
    close(fd);
    return port;
  }
  // Opens a connection and closes it at once, with a new socket each time, so it can be polled
  // while the server starts.
  bool Accepts() const {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<std::uint16_t>(port_));
    const bool ok = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    close(fd);
    return ok;
  }

  fs::path dir_;
  int port_ = 0;
  pid_t pid_ = -1;
};

TEST_F(ResourceUpdaterTest, AgainstNginxTheSetUpdatesAndAPartResumesOnlyWhenItsValidatorMatches) {
  // A missing nginx fails the test rather than skipping it.
  ASSERT_TRUE(NginxServer::Available()) << "nginx-light is installed by tools/setup.sh";
  testing::TempFolder folder{"nginx"};
  NginxServer nginx(folder.Path());
  ASSERT_TRUE(nginx.Running());
  // Writes the files as well as the list below the served folder, and returns the pin that matches
  // the list.
  auto publish = [&](std::int32_t version, const Files& files) {
    const std::string list = testing::MakeListFile(version, files, Key().privateKey);
    const std::string zip = CompressVersionList(list);
    for (const auto& [name, body] : files) testing::WriteTextFile(nginx.Root() / "res" / name, body);
    testing::WriteTextFile(nginx.Root() / "res/version_list.z", zip);
    return PinOf(list, zip);
  };
  updater_->SetUpdatePrefixUri(nginx.Address() + "/res");
  ASSERT_TRUE(UpdateTo(1, publish(1, kV1)));
  for (const auto& [name, body] : kV1) EXPECT_EQ(Read(name), body) << name;

  // Half of the next version's big file is on disk with the validator nginx gives it, then
  // half of it with a validator of other bytes.
  const VersionListPin pin2 = publish(2, kV2);
  ASSERT_EQ(updater_->CheckVersionList(2), CheckVersionListResult::NeedUpdate);
  ASSERT_TRUE(UpdateList(pin2).ok);
  ASSERT_EQ(Check().count, 3);
  std::error_code ec;
  // nginx derives its validator from the file's modification time and size, so the test computes
  // the same text from the published file.
  const auto mtime = fs::last_write_time(nginx.Root() / "res/Lua/m.dat", ec);
  // The file clock may count from another epoch than the system clock, so the time is converted
  // before its seconds are taken.
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(
      std::chrono::file_clock::to_sys(mtime).time_since_epoch()).count();
  char etag[64];
  // Both numbers are in hexadecimal within quotes; the size of 200000 is written as 30d40.
  std::snprintf(etag, sizeof etag, "\"%llx-%llx\"", static_cast<unsigned long long>(seconds),
                static_cast<unsigned long long>(200000));
  fs::path staging;
  for (const auto& item : fs::directory_iterator(updater_->Root() / "staging")) staging = item.path();
  // The right first half, so that the file is correct once the server has sent the second.
  ASSERT_TRUE(testing::WriteTextFile(staging / "Lua/m.dat.part", Big('n', 100000)));
  ASSERT_TRUE(testing::WriteTextFile(staging / "Lua/m.dat.part.validator", etag));
  ASSERT_EQ(UpdateAll(), true);
  for (const auto& [name, body] : kV2) EXPECT_EQ(Read(name), body) << name;
  // Status 206 shows that nginx accepted the validator and sent only the part from byte 100000 on.
  EXPECT_NE(nginx.AccessLog().find("206 bytes=100000-"), std::string::npos) << nginx.AccessLog();

  Files v3 = kV2;
  v3["Lua/m.dat"] = Big('o', 200000);
  const VersionListPin pin3 = publish(3, v3);
  ASSERT_EQ(updater_->CheckVersionList(3), CheckVersionListResult::NeedUpdate);
  ASSERT_TRUE(UpdateList(pin3).ok);
  ASSERT_EQ(Check().count, 1);
  // Looked up again, because the path found above belongs to the download of version 2.
  for (const auto& item : fs::directory_iterator(updater_->Root() / "staging")) staging = item.path();
  ASSERT_TRUE(testing::WriteTextFile(staging / "Lua/m.dat.part", Big('z', 100000)));
  // Does not match what nginx gives the file, so the range is asked for but the answer is the
  // whole file with status 200, and the wrong half must be overwritten.
  ASSERT_TRUE(testing::WriteTextFile(staging / "Lua/m.dat.part.validator", "\"0-0\""));
  ASSERT_EQ(UpdateAll(), true);
  EXPECT_EQ(Read("Lua/m.dat"), Big('o', 200000));
  EXPECT_NE(nginx.AccessLog().find("200 bytes=100000-"), std::string::npos) << nginx.AccessLog();

  // A file the server does not have fails that version and keeps the complete set.
  Files v4 = v3;
  v4["e.txt"] = "echo";
  const VersionListPin pin4 = publish(4, v4);
  // Removed after the list was made, so the list promises a file that the server answers with 404.
  fs::remove(nginx.Root() / "res/e.txt", ec);
  EXPECT_FALSE(UpdateTo(4, pin4));
  EXPECT_NE(failures_.back().find("HTTP status 404"), std::string::npos);
  for (const auto& [name, body] : v3) EXPECT_EQ(Read(name), body) << name;
}

}  // namespace
}  // namespace ruvo::framework
