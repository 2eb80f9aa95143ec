// `ruvo pack --update` and `ruvo serve`: the update set a team publishes, and a device's
// resource update against the development server.
#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>

#include "app/pack_command.h"
#include "app/serve_command.h"
#include "common/errors.h"
#include "engine/engine.h"
#include "engine/game_object.h"
#include "framework/event/event_component.h"
#include "framework/resource/asset_locator.h"
#include "framework/resource/update/resource_updater.h"
#include "framework/resource/update/update_files.h"
#include "framework/resource/update/update_signature.h"
#include "framework/thread/main_thread_queue_component.h"
#include "support/temp_folder.h"

namespace ruvo::app {
namespace {

namespace fs = std::filesystem;
using ruvo::testing::TempFolder;
using ruvo::testing::WriteTextFile;

// What a team has on disk before publishing: a script source, an output folder and a key file.
// Tests may change these between construction and Pack, or pack again for a later version.
struct Set {
  Set() {
    WriteTextFile(key, "# a test key\n" + privateKey + "\n");
    WriteTextFile(src / "ruvo_lua/main.lua", "SET = 'one'");
    // Placed straight into the output, so the set also holds a file that did not come from packing
    // scripts.
    WriteTextFile(out / "Data/table.txt", "rows");
  }
  // The scripts are packed first, because the update set is made from what lies in `out` at that
  // moment. The returned reply carries the version and the pin a device needs to check the list.
  UpdateSetReply Pack(std::int32_t version) {
    PackOptions options{src, out, true};
    options.updateVersion = version;
    options.keyFile = key;
    PackScripts(options);
    return PackUpdateSet(options);
  }
  // Declared first, since the paths below are built from it.
  TempFolder temp{"set"};
  const fs::path src = temp / "src";
  const fs::path out = temp / "out";
  const fs::path key = temp / "key.txt";
  const std::string privateKey = framework::NewUpdatePrivateKey();
};

TEST(UpdateSetTest, PackSignsEveryFileOfTheSetAndWritesTheReply) {
  Set set;
  const UpdateSetReply reply = set.Pack(4);
  EXPECT_EQ(reply.internalResourceVersion, 4);
  // Data/table.txt and the packed main script. The version list written beside them is not
  // counted.
  EXPECT_EQ(reply.resources, 2);
  const auto zip = framework::ReadSmallFile(set.out / kVersionListFile, 1 << 20);
  ASSERT_TRUE(zip);
  // The pin covers the list twice: zipHashCode is taken over the compressed bytes as stored,
  // length and hashCode over the text after decompression. A device can thus check the download
  // before unpacking it and the result afterwards.
  EXPECT_EQ(framework::HashCodeOf(*zip), reply.pin.zipHashCode);
  const std::string file = framework::DecompressVersionList(*zip, reply.pin.length);
  EXPECT_EQ(framework::HashCodeOf(file), reply.pin.hashCode);
  // Parsing takes the public half of the key that signed the list, as a device would hold it.
  const framework::VersionList list =
      framework::ParseVersionList(file, framework::UpdatePublicKeyOf(set.privateKey));
  // Must stop the test on a mismatch, as the entries are indexed below.
  ASSERT_EQ(list.resources.size(), 2u);
  EXPECT_EQ(list.resources[0].name, "Data/table.txt");
  EXPECT_EQ(list.resources[1].name, "Lua/ruvo_lua/main.dat");
  EXPECT_EQ(list.resources[0].sha256, framework::Sha256Hex("rows"));
  // Packing the same files again gives the same list.
  EXPECT_EQ(set.Pack(4).pin.hashCode, reply.pin.hashCode);
}

TEST(UpdateSetTest, PackRefusesWhatNoDeviceCouldTake) {
  struct Case {
    const char* what;
    std::function<void(Set&)> spoil;
  };
  // The first two cases spoil the output folder with entries that must not go into a set; the last
  // two spoil the key file, once with nothing but a comment and once with a key that is too short.
  const Case cases[] = {
      {"a link", [](Set& s) { fs::create_symlink("/etc/hostname", s.out / "link.txt"); }},
      {"a control character", [](Set& s) { WriteTextFile(s.out / "bad\x01name", "x"); }},
      {"a key file without a key", [](Set& s) { WriteTextFile(s.key, "# nothing\n"); }},
      {"a malformed key", [](Set& s) { WriteTextFile(s.key, "abcd\n"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Set set;
    c.spoil(set);
    EXPECT_THROW(set.Pack(1), ruvo::Error);
    // A refused pack must not leave a version list behind that a server could hand out.
    EXPECT_FALSE(fs::exists(set.out / kVersionListFile));
  }
}

// Serves the set from a second thread while the test plays the client. `stop_` and `port_` are
// atomic because both threads use them.
class ServeTest : public ::testing::Test {
 protected:
  void Serve() {
    thread_ = std::thread([this] {
      ServeOptions options;
      options.updateSet = set_.out;
      // Port 0 lets the system pick a free port, so parallel test runs do not collide. The
      // callback reports the real number, and until then `port_` stays 0.
      options.port = 0;
      options.latestGameVersion = "0.2.0";
      ServeUpdateSet(options, stop_, [this](int port) { port_ = port; });
    });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // Requests can be sent only once the port is known; the deadline keeps a server that fails to
    // start from hanging the test.
    while (port_ == 0 && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_NE(port_.load(), 0);
  }
  ~ServeTest() override {
    // The thread uses the members of this fixture, so it has to end before they are destroyed.
    // Destroying a thread that is still joinable would also terminate the program. The joinable
    // check covers a test that never got to Serve.
    stop_ = true;
    if (thread_.joinable()) thread_.join();
  }
  std::string Prefix() const {
    // The last number in the folder name is the resource version, 5 for the first pack; the next
    // pack is fetched from 0_1_0_6.
    return "http://127.0.0.1:" + std::to_string(port_) + "/res/Demo/0_1_0_5/Windows";
  }

  Set set_;
  std::atomic<bool> stop_{false};
  std::atomic<int> port_{0};
  std::thread thread_;
};

TEST_F(ServeTest, AnswersTheReplyAndServesFilesWithRanges) {
  set_.Pack(5);
  Serve();
  httplib::Client client("127.0.0.1", port_);
  const auto reply = client.Post("/version/Demo", "DeviceId=x", "application/x-www-form-urlencoded");
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->status, 200);
  EXPECT_NE(reply->body.find("\"InternalResourceVersion\":5"), std::string::npos) << reply->body;
  // The address in the reply must carry the port actually in use, or a device could not fetch the
  // files.
  EXPECT_NE(reply->body.find("\"GameUpdateUrl\":\"http://127.0.0.1:" + std::to_string(port_) + "/res/\""),
            std::string::npos);
  const auto whole = client.Get("/res/Demo/0_1_0_5/Windows/Data/table.txt");
  ASSERT_TRUE(whole);
  EXPECT_EQ(whole->body, "rows");
  const std::string etag = whole->get_header_value("ETag");
  // The tag matches, so the range is honoured: from offset 2 on, "rows" leaves "ws", with status
  // 206.
  const auto part = client.Get("/res/Demo/0_1_0_5/Windows/Data/table.txt",
                               {{"Range", "bytes=2-"}, {"If-Range", etag}});
  ASSERT_TRUE(part);
  EXPECT_EQ(part->status, 206);
  EXPECT_EQ(part->body, "ws");
  // A tag that does not match means the device's partial copy is of another file, so the whole
  // file is sent with status 200.
  const auto changed = client.Get("/res/Demo/0_1_0_5/Windows/Data/table.txt",
                                  {{"Range", "bytes=2-"}, {"If-Range", "\"other\""}});
  ASSERT_TRUE(changed);
  EXPECT_EQ(changed->status, 200);
  EXPECT_EQ(changed->body, "rows");
  // The first path climbs out of the served folder towards key.txt, which lies beside it. Such
  // requests get a plain 404.
  for (const char* path : {"/res/../key.txt", "/res/Demo/x/version_reply.json", "/res/nothing"}) {
    const auto refused = client.Get(path);
    ASSERT_TRUE(refused) << path;
    EXPECT_EQ(refused->status, 404) << path;
  }
}

TEST_F(ServeTest, ADeviceUpdatesFromItAndSeesTheNextPack) {
  UpdateSetReply reply = set_.Pack(5);
  Serve();
  TempFolder device{"device"};
  engine::Engine engine;
  auto& go = engine.GetScene().CreateGameObject("Framework");
  auto queue = go.AddComponent<framework::MainThreadQueueComponent>()->Queue();
  go.AddComponent<framework::EventComponent>();
  framework::ResourceUpdater updater(device / "persistent", device / "packaged", queue);
  updater.SetPublicKey(framework::UpdatePublicKeyOf(set_.privateKey));
  updater.SetUpdatePrefixUri(Prefix());
  // Waits by stepping the engine rather than by blocking, so the components the updater works with
  // keep running. Gives up after 10 seconds and returns whether `done` came true.
  auto step = [&](const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done() && std::chrono::steady_clock::now() < deadline) {
      engine.Step(1.0f / 60.0f);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return done();
  };
  // One full update in the order the updater needs: check the version, fetch the list, compare the
  // resources, then download. An ASSERT in here leaves only this lambda, not the test.
  auto update = [&](std::int32_t version, const framework::VersionListPin& pin) {
    bool listed = false;
    ASSERT_EQ(updater.CheckVersionList(version), framework::CheckVersionListResult::NeedUpdate);
    updater.UpdateVersionList(pin, {[&](const std::string&, const std::string&) { listed = true; },
                                    [&](const std::string&, const std::string& e) { FAIL() << e; }});
    // The failure callback marks the test as failed, and HasFailure then ends the wait at once
    // instead of after 10 seconds.
    ASSERT_TRUE(step([&] { return listed || HasFailure(); }));
    // Empty until the callback runs, which tells "not called yet" from a count of 0.
    std::optional<int> count;
    updater.CheckResources([&](int, int, int n, std::int64_t, std::int64_t) { count = n; });
    ASSERT_TRUE(step([&] { return count.has_value(); }));
    std::optional<bool> ok;
    updater.UpdateResources("", [&](const std::string&, bool result) { ok = result; });
    ASSERT_TRUE(step([&] { return ok.has_value(); }));
    EXPECT_TRUE(*ok);
  };
  // Builds a new locator on each call with the updater's current set path, so a read sees the set
  // installed last.
  auto read = [&](const std::string& name) {
    framework::AssetLocator locator(device / "persistent", device / "packaged");
    locator.SetUpdateSetPath(updater.CurrentSetPath());
    return locator.Read(name, 1 << 20).bytes;
  };
  update(5, reply.pin);
  EXPECT_EQ(read("Lua/ruvo_lua/main.dat"), "SET = 'one'");
  WriteTextFile(set_.src / "ruvo_lua/main.lua", "SET = 'two'");
  // The server keeps running while the set is replaced under it, so it must serve the new files
  // without a restart.
  reply = set_.Pack(6);
  updater.SetUpdatePrefixUri("http://127.0.0.1:" + std::to_string(port_) + "/res/Demo/0_1_0_6/Windows");
  update(6, reply.pin);
  EXPECT_EQ(read("Lua/ruvo_lua/main.dat"), "SET = 'two'");
  // The table did not change between the packs, yet it has to be readable through the new set as
  // well.
  EXPECT_EQ(read("Data/table.txt"), "rows");
}

}  // namespace
}  // namespace ruvo::app
