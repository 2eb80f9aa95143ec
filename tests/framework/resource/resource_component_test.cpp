/*
 * Runs the resource service inside a real engine, from choosing a mode to loading, caching and
 * unloading assets. A load is read on a worker, its result is posted to the main thread queue, and
 * a frame of the engine drains that queue and calls the callbacks, so the tests step frames until
 * the expected number of outcomes has been recorded. The order of calls matters: a mode is set
 * first, package mode then needs InitResources to complete, and loads made before that are
 * answered with NotReady. Editor mode skips the initialisation, which is why many tests switch it
 * on.
 */
#include "framework/resource/resource_component.h"

#include <gtest/gtest.h>

#include <any>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "common/errors.h"
#include "engine/engine.h"
#include "engine/game_object.h"
#include "framework/service/base_component.h"
#include "framework/log/log.h"
#include "framework/resource/sprite_asset.h"
#include "framework/thread/main_thread_queue_component.h"
#include "framework/service/service_list.h"
#include "support/temp_folder.h"

namespace ruvo::framework {
namespace {

namespace fs = std::filesystem;

void WriteFile(const fs::path& path, const std::string& text) {
  ASSERT_TRUE(ruvo::testing::WriteTextFile(path, text)) << path;
}

// What one load reported.
struct Outcome {
  std::string name;
  LoadResourceStatus status = LoadResourceStatus::Success;
  std::string message;
  AssetHandle asset;
  // Stays at -1 for a failure, since the failure callback carries no duration.
  float duration = -1.0f;
  std::any userData;
  // Lets a test prove that the callback came on the main thread and not on the worker.
  std::thread::id thread;
};

class ResourceComponentTest : public ::testing::Test {
 protected:
  ruvo::testing::TempFolder dir;
  fs::path rw = dir / "rw";
  fs::path ro = dir / "ro";
  // Declared after the folders, so the engine is destroyed before the temporary folder.
  std::unique_ptr<engine::Engine> eng = std::make_unique<engine::Engine>();
  // Belongs to the engine's scene and dangles once eng is reset.
  ResourceComponent* resource = nullptr;
  std::shared_ptr<MainThreadQueue> queue;
  std::vector<Outcome> outcomes;

  void SetUp() override {
    eng->GetApplication().SetPersistentDataPath(rw.string());
    eng->GetApplication().SetStreamingAssetsPath(ro.string());
    // The persistent folder is not created here; tests that need files in it write them there.
    fs::create_directories(ro);
    auto& go = eng->GetScene().CreateGameObject("Framework");
    queue = go.AddComponent<MainThreadQueueComponent>()->Queue();
    resource = go.AddComponent<ResourceComponent>();
  }

  // Both callbacks append to the same list, so the order of outcomes is the order of delivery
  // across successes and failures.
  LoadAssetCallbacks Record() {
    return {[this](const std::string& name, const AssetHandle& asset, float duration,
                   const std::any& userData) {
              outcomes.push_back({name, LoadResourceStatus::Success, "", asset, duration, userData,
                                  std::this_thread::get_id()});
            },
            [this](const std::string& name, LoadResourceStatus status, const std::string& message,
                   const std::any& userData) {
              outcomes.push_back(
                  {name, status, message, nullptr, -1.0f, userData, std::this_thread::get_id()});
            }};
  }

  void Load(const std::string& name, int priority = 0, std::any userData = {}) {
    resource->LoadAsset(name, priority, Record(), std::move(userData));
  }

  // Runs frames until `done` holds; false when a generous deadline passes first.
  bool StepUntil(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      // A frame drains the queue, and the pause after it leaves the worker time to post more.
      eng->Step(1.0f / 60.0f);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
  }
  bool StepUntilOutcomes(std::size_t count) {
    // Compared with >= because one frame can deliver several results.
    return StepUntil([&] { return outcomes.size() >= count; });
  }
  // Waits without draining until the worker has posted something.
  bool WaitForPosted() {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (queue->PendingCount() == 0) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
  }
};

TEST_F(ResourceComponentTest, UpdatingWhilePlayingAndMisplacedInitAreRefused) {
  EXPECT_EQ(ServiceList::Get<ResourceComponent>(), resource);
  for (ResourceMode mode : {ResourceMode::UpdatableWhilePlaying}) {
    try {
      resource->SetResourceMode(mode);
      ADD_FAILURE() << "accepted " << ResourceModeName(mode);
    } catch (const NotSupportedError& e) {
      EXPECT_EQ(std::string(e.what()), "Resource mode '" + std::string(ResourceModeName(mode)) +
                                           "' is not supported yet.");
    }
  }
  EXPECT_EQ(resource->GetResourceMode(), ResourceMode::Unspecified);
  // The value 9 is cast past the enum's type check, so the setter itself has to reject it.
  EXPECT_THROW(resource->SetResourceMode(static_cast<ResourceMode>(9)), ArgumentOutOfRangeError);
  EXPECT_THROW(resource->InitResources([] {}), InvalidOperationError);
  // A refused call must not count as started, or the valid call below would be rejected.
  EXPECT_FALSE(resource->InitResourcesStarted());

  resource->SetResourceMode(ResourceMode::Package);
  resource->InitResources([] {});
  // Starting is enough to lock the mode: no frame has run yet, so the completion has not been
  // delivered, and a second start and a change of mode already throw.
  EXPECT_THROW(resource->InitResources([] {}), InvalidOperationError);
  EXPECT_THROW(resource->SetResourceMode(ResourceMode::Unspecified), InvalidOperationError);
  EXPECT_EQ(resource->GetResourceMode(), ResourceMode::Package);
}

TEST_F(ResourceComponentTest, UpdatableModeReadsTheCurrentUpdateSetFirst) {
  WriteFile(ro / "a.txt", "packaged");
  WriteFile(ro / "b.txt", "packaged b");
  WriteFile(rw / "a.txt", "persistent");
  // The folder name has to equal the Current value in state.json below, which is how the set is
  // found.
  WriteFile(rw / "ResourceUpdate/sets/v3-0123456789abcdef/a.txt", "updated");
  WriteFile(rw / "ResourceUpdate/state.json", R"({"Current": "v3-0123456789abcdef"})");
  resource->SetResourceMode(ResourceMode::Updatable);
  // Unlike package mode, this mode is ready without InitResources.
  EXPECT_TRUE(resource->ResourcesReady());
  EXPECT_EQ(resource->CurrentUpdateSetPath(), fs::path());  // no updater made yet
  // The first call creates the updater, and only then is the stored state reflected in the current
  // set's path.
  resource->Updater();
  EXPECT_EQ(resource->CurrentUpdateSetPath(), rw / "ResourceUpdate/sets/v3-0123456789abcdef");
  Load("a.txt");
  Load("b.txt");
  ASSERT_TRUE(StepUntilOutcomes(2));
  ASSERT_NE(outcomes[0].asset, nullptr);
  // Three folders hold a.txt and the update set wins; b.txt is in the packaged folder alone, so
  // the lookup falls through to it.
  EXPECT_EQ(outcomes[0].asset->bytes, "updated");
  EXPECT_EQ(outcomes[1].asset->bytes, "packaged b");
}

TEST_F(ResourceComponentTest, EditorResourceModeFollowsTheBaseServiceUnlessTold) {
  EXPECT_FALSE(resource->EditorResourceMode());
  EXPECT_EQ(resource->HasAsset("x"), HasAssetResult::NotReady);
  auto* base = eng->GetScene().CreateGameObject("Base").AddComponent<BaseComponent>();
  // While the resource service has no value of its own it takes this one. The explicit false
  // further down overrides it, although the base service still says true.
  base->SetEditorResourceMode(true);
  EXPECT_TRUE(resource->EditorResourceMode());
  EXPECT_TRUE(resource->ResourcesReady());
  resource->SetEditorResourceMode(false);
  EXPECT_FALSE(resource->ResourcesReady());
}

TEST_F(ResourceComponentTest, PackageInitCompletesOnTheMainThreadAtADrain) {
  WriteFile(ro / "Assets/a.txt", "A");
  WriteFile(ro / "Assets/Sub/b.txt", "B");
  resource->SetResourceMode(ResourceMode::Package);
  // A load before initialisation does not throw; it is answered through the failure callback in a
  // later frame.
  Load("Assets/a.txt");
  ASSERT_TRUE(StepUntilOutcomes(1));
  EXPECT_EQ(outcomes[0].status, LoadResourceStatus::NotReady);
  EXPECT_EQ(resource->HasAsset("Assets/a.txt"), HasAssetResult::NotReady);

  int completions = 0;
  std::thread::id completedOn;
  resource->InitResources([&] {
    ++completions;
    completedOn = std::this_thread::get_id();
  });
  EXPECT_TRUE(resource->InitResourcesStarted());
  // No frame is stepped here, so the finished scan waits in the queue and must not have changed
  // any state that the main thread can see.
  ASSERT_TRUE(WaitForPosted());
  EXPECT_EQ(completions, 0);  // posted, not run
  EXPECT_FALSE(resource->ResourcesInitialized());

  // One frame is enough to flip the state and call the completion.
  eng->Step(1.0f / 60.0f);
  EXPECT_EQ(completions, 1);
  EXPECT_EQ(completedOn, std::this_thread::get_id());
  EXPECT_TRUE(resource->ResourcesInitialized());
  EXPECT_EQ(resource->PackagedAssetCount(), 2u);
  EXPECT_EQ(resource->HasAsset("Assets/Sub/b.txt"), HasAssetResult::AssetOnDisk);
  EXPECT_EQ(resource->HasAsset("Assets/c.txt"), HasAssetResult::NotExist);

  Load("Assets/Sub/b.txt");
  ASSERT_TRUE(StepUntilOutcomes(2));
  ASSERT_NE(outcomes[1].asset, nullptr);
  EXPECT_EQ(outcomes[1].asset->bytes, "B");
  // The frames stepped for the load must not call the completion again.
  EXPECT_EQ(completions, 1);
}

TEST_F(ResourceComponentTest, PersistentFolderTakesPrecedence) {
  WriteFile(rw / "Assets/both.txt", "persistent");
  WriteFile(ro / "Assets/both.txt", "packaged");
  WriteFile(ro / "Assets/packaged.txt", "packaged only");
  WriteFile(rw / "Assets/persistent.txt", "persistent only");
  resource->SetResourceMode(ResourceMode::Package);
  // LoadAssetNow returns its result directly, without a callback or a frame.
  EXPECT_EQ(resource->LoadAssetNow("Assets/both.txt").bytes, "persistent");  // before init too
  // A null completion is accepted, so the test polls the state instead.
  resource->InitResources(nullptr);
  ASSERT_TRUE(StepUntil([&] { return resource->ResourcesInitialized(); }));

  Load("Assets/both.txt", 0, std::string("mine"));
  Load("Assets/packaged.txt");
  Load("Assets/persistent.txt");  // not in the packaged index
  ASSERT_TRUE(StepUntilOutcomes(3));
  // The loads share priority 0, so they arrive in the order asked. The third is found although the
  // packaged index does not list it, because the persistent folder is searched as well.
  const std::string expected[] = {"persistent", "packaged only", "persistent only"};
  for (int i = 0; i < 3; ++i) {
    ASSERT_EQ(outcomes[i].status, LoadResourceStatus::Success) << outcomes[i].message;
    EXPECT_EQ(outcomes[i].asset->bytes, expected[i]);
    EXPECT_EQ(outcomes[i].asset->name, outcomes[i].name);
    EXPECT_GE(outcomes[i].duration, 0.0f);
    EXPECT_EQ(outcomes[i].thread, std::this_thread::get_id());
  }
  EXPECT_EQ(outcomes[0].name, "Assets/both.txt");
  // The user data comes back with its own type, so the cast must name std::string.
  EXPECT_EQ(std::any_cast<std::string>(outcomes[0].userData), "mine");
}

TEST_F(ResourceComponentTest, RefusedNamesFailThroughTheCallbackWithoutReadingOutside) {
  WriteFile(dir / "secret.txt", "secret");
  resource->SetEditorResourceMode(true);
  // The last name is five bytes long: two dots, a zero, a slash and x.
  const std::string names[] = {"", "../secret.txt", "Assets/../../secret.txt",
                               (dir / "secret.txt").string(), std::string("..\0/x", 5)};
  for (const std::string& name : names) {
    // A bad name is an answer and not a programming error, so LoadAsset must not throw for it.
    EXPECT_NO_THROW(Load(name));
    EXPECT_EQ(resource->HasAsset(name), HasAssetResult::NotExist);
    EXPECT_EQ(resource->LoadAssetNow(name).status, LoadResourceStatus::NotExist);
  }
  EXPECT_TRUE(outcomes.empty());  // nothing runs inside LoadAsset
  ASSERT_TRUE(StepUntilOutcomes(std::size(names)));
  for (const Outcome& o : outcomes) {
    EXPECT_EQ(o.status, LoadResourceStatus::NotExist);
    EXPECT_NE(o.message.find("is refused"), std::string::npos) << o.message;
  }
  // The callback gets the raw name, zero byte included, so a caller can match it with its request;
  // the message shows the zero as \x00.
  EXPECT_EQ(outcomes[4].name, names[4]);  // handed back as given
  EXPECT_NE(outcomes[4].message.find("..\\x00/x"), std::string::npos) << outcomes[4].message;
}

TEST_F(ResourceComponentTest, HigherPriorityLoadsFirst) {
  resource->SetEditorResourceMode(true);
  const int priorities[] = {1, 100, 3, 100, -5};
  for (int i = 0; i < 5; ++i) WriteFile(ro / ("f" + std::to_string(i)), std::to_string(i));
  // Without the pause the worker could take f0 before the others are queued.
  resource->SetLoadingPaused(true);
  for (int i = 0; i < 5; ++i) Load("f" + std::to_string(i), priorities[i]);
  // Loads waiting on the paused worker count as loading.
  EXPECT_EQ(resource->LoadingAssetCount(), 5u);
  resource->SetLoadingPaused(false);
  ASSERT_TRUE(StepUntilOutcomes(5));
  std::vector<std::string> order;
  for (const Outcome& o : outcomes) order.push_back(o.name);
  // Priority 100 gives f1 and f3 in the order asked, then come f2 with 3, f0 with 1 and f4 with
  // -5.
  EXPECT_EQ(order, (std::vector<std::string>{"f1", "f3", "f2", "f0", "f4"}));
  EXPECT_EQ(resource->LoadingAssetCount(), 0u);
}

TEST_F(ResourceComponentTest, OversizedAndMissingFilesFail) {
  resource->SetEditorResourceMode(true);
  EXPECT_EQ(resource->MaxAssetBytes(), ResourceComponent::kDefaultMaxAssetBytes);
  EXPECT_THROW(resource->SetMaxAssetBytes(0), ArgumentOutOfRangeError);
  // Set before the loads below: "fits" has exactly 8 bytes and passes, "big" has 9 and fails.
  resource->SetMaxAssetBytes(8);
  WriteFile(ro / "fits", "12345678");
  WriteFile(ro / "big", "123456789");
  Load("big");
  Load("fits");
  Load("Assets/missing.prefab");
  ASSERT_TRUE(StepUntilOutcomes(3));
  EXPECT_EQ(outcomes[0].status, LoadResourceStatus::AssetError);
  EXPECT_EQ(outcomes[0].message, "Asset 'big' is 9 bytes, more than the limit of 8 bytes.");
  EXPECT_EQ(outcomes[1].status, LoadResourceStatus::Success);
  EXPECT_EQ(outcomes[2].status, LoadResourceStatus::NotExist);
  EXPECT_EQ(outcomes[2].message, "Asset 'Assets/missing.prefab' does not exist.");

  // Without a failure callback the failure is logged.
  LogCapture capture;
  bool succeeded = false;
  // The success callback accepts any arguments, as it only has to record that it was called.
  resource->LoadAsset("gone", 0, {[&](auto&&...) { succeeded = true; }, nullptr});
  // No outcome is recorded for this load, so its end is seen by the loading count falling to zero.
  ASSERT_TRUE(StepUntil([&] { return resource->LoadingAssetCount() == 0; }));
  EXPECT_FALSE(succeeded);
  EXPECT_TRUE(capture.Contains(LogLevel::Warning, "Asset 'gone' does not exist."));
  // A success callback is required, and its absence throws at once rather than in a later frame.
  EXPECT_THROW(resource->LoadAsset("fits", 0, {}), NullReferenceError);
}

TEST_F(ResourceComponentTest, CachedAssetsServeLoadsUntilTheLastUnload) {
  resource->SetEditorResourceMode(true);
  WriteFile(ro / "a", "A");
  Load("a");
  ASSERT_TRUE(StepUntilOutcomes(1));
  // With the file gone, a second success can only come from memory.
  fs::remove(ro / "a");
  Load("a");  // from the cache: the file is gone
  ASSERT_TRUE(StepUntilOutcomes(2));
  ASSERT_EQ(outcomes[1].status, LoadResourceStatus::Success);
  EXPECT_EQ(outcomes[1].asset, outcomes[0].asset);
  // The count is of cached assets, not of loads: two loads of "a" make one entry.
  EXPECT_EQ(resource->LoadedAssetCount(), 1u);

  const AssetHandle asset = outcomes[0].asset;
  LogCapture capture;
  // Equal name and bytes do not help: the handle must be the cached object itself. This call and
  // the null one log a warning each.
  EXPECT_FALSE(resource->UnloadAsset(std::make_shared<const LoadedAsset>(LoadedAsset{"a", "A"})));
  EXPECT_FALSE(resource->UnloadAsset(nullptr));
  EXPECT_EQ(capture.Count(LogLevel::Warning), 2u);
  // Two loads have to be matched by two unloads. The first leaves the asset cached, the second
  // drops it, and a third is refused.
  EXPECT_TRUE(resource->UnloadAsset(asset));
  EXPECT_EQ(resource->LoadedAssetCount(), 1u);
  EXPECT_TRUE(resource->UnloadAsset(asset));
  EXPECT_EQ(resource->LoadedAssetCount(), 0u);
  EXPECT_FALSE(resource->UnloadAsset(asset));
  // The cache is empty now, so this load goes to the disk and finds no file.
  Load("a");
  ASSERT_TRUE(StepUntilOutcomes(3));
  EXPECT_EQ(outcomes[2].status, LoadResourceStatus::NotExist);
}

TEST_F(ResourceComponentTest, DestructionWithLoadsInFlightCallsNothing) {
  // A queue that outlives the engine, so that posted results are drained after the service is
  // gone.
  auto outside = std::make_shared<MainThreadQueue>();
  resource->SetMainThreadQueue(outside);
  resource->SetEditorResourceMode(true);
  WriteFile(ro / "a", "A");
  WriteFile(ro / "b", "B");
  // Its use count shows who still holds user data: this test and the two pending loads make 3.
  auto token = std::make_shared<int>(0);
  Load("a", 0, token);  // read and posted, not drained
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (outside->PendingCount() == 0 && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  // The first result must be posted before the worker is paused, so that one load is caught in the
  // queue and the other on the worker.
  ASSERT_EQ(outside->PendingCount(), 1u);
  resource->SetLoadingPaused(true);
  Load("b", 0, token);  // queued on the paused worker
  bool initCalled = false;
  resource->SetResourceMode(ResourceMode::Package);
  resource->InitResources([&] { initCalled = true; });  // queued too
  EXPECT_EQ(token.use_count(), 3);

  // From here on the resource pointer is invalid. Draining afterwards runs the posted result,
  // which must find nothing left to call.
  eng.reset();
  EXPECT_EQ(token.use_count(), 1);  // pending loads and their user data are gone
  outside->Drain();
  EXPECT_TRUE(outcomes.empty());
  EXPECT_FALSE(initCalled);
}


namespace ruvo::framework {
namespace {

// In fixed-step delivery a load lands in the frame after the one that asked for it, however slow
// the read, and its duration is game time.
TEST_F(ResourceComponentTest, FixedStepLoadsCompleteInTheNextFrameWhateverTheWorkersSpeed) {
  resource->SetEditorResourceMode(true);
  queue->SetFixedStepDelivery(true);
  WriteFile(ro / "a.txt", "A");
  // A read of 0 ms and one of 40 ms must be delivered in the same frame.
  for (const int delayMs : {0, 40}) {
    outcomes.clear();
    resource->SetReadDelay(std::chrono::milliseconds(delayMs));
    eng->Step(1.0f / 60.0f);
    const std::int64_t asked = eng->GetTime().FrameCount();
    Load("a.txt", 0);
    Load("missing.txt", 5);  // known at once, yet delivered like a read, first by priority
    // A single frame is stepped and both results are required, so this step has to wait for the
    // slow read.
    eng->Step(1.0f / 60.0f);
    ASSERT_EQ(outcomes.size(), 2u) << "delay " << delayMs;
    EXPECT_EQ(eng->GetTime().FrameCount(), asked + 1);
    EXPECT_EQ(outcomes[0].name, "missing.txt");
    EXPECT_EQ(outcomes[1].name, "a.txt");
    // One frame of game time, even when the read took 40 ms.
    EXPECT_FLOAT_EQ(outcomes[1].duration, 1.0f / 60.0f);
    // Without this the second round would be served from the cache and never meet the delay.
    resource->UnloadAsset(outcomes[1].asset);
  }
}

}  // namespace
}  // namespace ruvo::framework

TEST_F(ResourceComponentTest, SpritesAndAtlasesAreDecodedAsTheyLoad) {
  // The length is given because the text holds zero bytes. It ends right after the width of 8 and
  // the height of 4, which is all that the sprite's size needs.
  std::string png("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\0\0\x08\0\0\0\x04", 24);
  WriteFile(ro / "UI/star.png", png);
  WriteFile(ro / "UI/Common.spriteatlas", R"({"sprites": ["coin"]})");
  // Valid JSON of the wrong shape, so the refusal comes from the atlas rules and not from the
  // parser.
  WriteFile(ro / "UI/Broken.spriteatlas", "[1, 2]");
  WriteFile(ro / "UI/notes.txt", "text");
  resource->SetEditorResourceMode(true);
  Load("UI/star.png");
  Load("UI/Common.spriteatlas");
  Load("UI/Broken.spriteatlas");
  Load("UI/notes.txt");
  ASSERT_TRUE(StepUntilOutcomes(4));
  // Looked up by name so that the checks do not lean on the order of delivery.
  std::map<std::string, Outcome> byName;
  for (const Outcome& o : outcomes) byName[o.name] = o;

  const Outcome& star = byName["UI/star.png"];
  ASSERT_NE(star.asset, nullptr);
  ASSERT_NE(star.asset->sprite, nullptr);
  EXPECT_EQ(star.asset->sprite->Width(), 8);
  EXPECT_EQ(star.asset->bytes, png) << "the bytes stay";
  ASSERT_NE(byName["UI/Common.spriteatlas"].asset, nullptr);
  ASSERT_NE(byName["UI/Common.spriteatlas"].asset->atlas, nullptr);
  EXPECT_NE(byName["UI/Common.spriteatlas"].asset->atlas->GetSprite("coin"), nullptr);
  EXPECT_EQ(byName["UI/Broken.spriteatlas"].status, LoadResourceStatus::AssetError);
  EXPECT_NE(byName["UI/Broken.spriteatlas"].message.find("is not a sprite atlas"),
            std::string::npos);
  ASSERT_NE(byName["UI/notes.txt"].asset, nullptr);
  EXPECT_EQ(byName["UI/notes.txt"].asset->sprite, nullptr);
  EXPECT_EQ(byName["UI/notes.txt"].asset->atlas, nullptr);
  EXPECT_EQ(resource->LoadedAssetCount(), 3u) << "a file that does not decode is not cached";

  Load("UI/star.png");
  ASSERT_TRUE(StepUntilOutcomes(5));
  EXPECT_EQ(outcomes[4].asset->sprite, star.asset->sprite) << "a cached load is not decoded again";
}

}  // namespace
}  // namespace ruvo::framework
