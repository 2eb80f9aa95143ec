/*
 * Follows a rewarded ad from the request to the analytics, attribution and reward calls it causes.
 * The helper component owns three services; the ad service reports back through callbacks, which
 * the fake lets a test raise by hand, while the other two fakes record what they are sent. The
 * usual order is initialised, loaded, shown, rewarded, closed, and the tests vary it to cover
 * failed loads and closes without a reward. The reward functions, placement name and success flag
 * are static, so they are reached without a helper instance.
 */
#include "platform/sdk_helper.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/time.h"
#include "framework/log/log.h"
#include "platform/development_rewarded_ad_service.h"
#include "platform/platform_ids.h"

namespace {

using ruvo::framework::LogCapture;
using ruvo::framework::LogLevel;

// An ad service whose events the test raises; it counts the requests it gets.
struct FakeAds final : Ruvo::RewardedAdService {
  // Keeps the callback without calling it, so a test can look at the state before initialisation
  // is reported.
  void Initialize(std::function<void(const std::string&)> onInit) override {
    onInitialized = onInit;
  }
  void InitializeRewardedVideos(const std::vector<std::string>& ids) override { prepared = ids; }
  void SetListener(Ruvo::RewardedAdListener l) override { listener = std::move(l); }
  // Only counts the request. A test that wants a video to be available sets ready itself.
  void LoadRewardedVideo(const std::string& id) override {
    ++loads;
    lastUnit = id;
  }
  bool HasRewardedVideo(const std::string&) const override { return ready; }
  // Showing uses up the video: a second request is refused until the test sets ready again.
  void ShowRewardedVideo(const std::string&) override {
    ready = false;
    ++shows;
  }
  void Tick(float) override {}

  void Shown() { listener.onShown(Ruvo::kAdUnitId); }
  void Reward() { listener.onReceivedReward(Ruvo::kAdUnitId, "coins", 1.0); }
  void Close() { listener.onClosed(Ruvo::kAdUnitId); }
  void LoadFailed() { listener.onLoadFailed(Ruvo::kAdUnitId, "no fill"); }

  std::function<void(const std::string&)> onInitialized;
  std::vector<std::string> prepared;
  Ruvo::RewardedAdListener listener;
  int loads = 0;
  int shows = 0;
  bool ready = false;
  std::string lastUnit;
};

// The helper owns this object, so the tokens go to a vector of the fixture; the configuration is
// kept for the test to inspect.
struct RecordingAttribution final : Ruvo::AttributionService {
  explicit RecordingAttribution(std::vector<std::string>* log) : log(log) {}
  void Initialize(const Ruvo::AttributionConfig& c) override { config = c; }
  void TrackEvent(const std::string& token) override { log->push_back(token); }
  std::vector<std::string>* log;
  Ruvo::AttributionConfig config;
};

struct RecordingAnalytics final : Ruvo::AnalyticsService {
  explicit RecordingAnalytics(std::vector<std::string>* log) : log(log) {}
  // Recorded in the same list as the events, so comparing the list also proves that initialisation
  // came first.
  void Initialize() override { log->push_back("(initialized)"); }
  void NewDesignEvent(const std::string& id) override { log->push_back(id); }
  std::vector<std::string>* log;
};

class SDKHelperTest : public ::testing::Test {
 protected:
  // Hands the services to a new helper and runs one frame. When it returns, the services have been
  // initialised, which BuildFake relies on when it calls the stored onInitialized.
  void Build(std::unique_ptr<Ruvo::RewardedAdService> ads) {
    helper_ = engine_.GetScene().CreateGameObject("SDK").AddComponent<SDKHelper>();
    auto attribution = std::make_unique<RecordingAttribution>(&tracked_);
    // Taken before the move below, which leaves the local pointer empty.
    attributionService_ = attribution.get();
    helper_->SetServices(std::move(ads), std::move(attribution),
                         std::make_unique<RecordingAnalytics>(&analytics_));
    SDKHelper::onRewardAdEarnRewards.Add([this] { ++rewards_; });
    Frames(1);
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) engine_.Step(1.0f / 60.0f);
  }
  // Builds with a fake and reports the service initialised.
  FakeAds& BuildFake() {
    auto ads = std::make_unique<FakeAds>();
    // Moving the unique_ptr does not move the object, so this reference stays valid while the
    // helper keeps the service.
    FakeAds& fake = *ads;
    Build(std::move(ads));
    fake.onInitialized("ready");
    return fake;
  }

  LogCapture log_;
  ruvo::engine::Engine engine_;
  SDKHelper* helper_ = nullptr;
  RecordingAttribution* attributionService_ = nullptr;
  std::vector<std::string> tracked_;
  std::vector<std::string> analytics_;
  int rewards_ = 0;
};

TEST_F(SDKHelperTest, StartsTheServicesAndRequestsAVideoOnceTheAdServiceIsInitialised) {
  auto ads = std::make_unique<FakeAds>();
  FakeAds& fake = *ads;
  Build(std::move(ads));
  EXPECT_EQ(attributionService_->config.appToken, Ruvo::kAttributionAppToken);
  EXPECT_FALSE(attributionService_->config.sandbox);
  EXPECT_EQ(attributionService_->config.logLevel, Ruvo::AttributionLogLevel::Verbose);
  EXPECT_TRUE(attributionService_->config.allowSuppressLogLevel);
  EXPECT_EQ(analytics_, std::vector<std::string>{"(initialized)"});
  EXPECT_EQ(fake.loads, 0);  // not requested until the service is initialised
  EXPECT_FALSE(SDKHelper::TryShowRewardAd());

  fake.onInitialized("sdk 1.0");
  EXPECT_TRUE(log_.Contains(LogLevel::Info, "sdk 1.0"));
  EXPECT_EQ(fake.prepared, std::vector<std::string>{Ruvo::kAdUnitId});
  EXPECT_EQ(fake.loads, 1);
  EXPECT_EQ(fake.lastUnit, Ruvo::kAdUnitId);
  // The unit and the tokens are never logged.
  EXPECT_FALSE(log_.Contains(Ruvo::kAdUnitId));
  EXPECT_FALSE(log_.Contains(Ruvo::kAttributionAppToken));
}

TEST_F(SDKHelperTest, RewardFlowSendsClickAndFinishAndCallsTheRewardFunctionsOncePerRewardedClose) {
  FakeAds& fake = BuildFake();
  fake.ready = true;
  // Does two things: it remembers the placement name and sends the name with "Click" appended.
  SDKHelper::trackStatEvent("DoubleCoins");
  EXPECT_EQ(SDKHelper::statRewardAdId, "DoubleCoins");
  ASSERT_TRUE(SDKHelper::TryShowRewardAd());
  EXPECT_EQ(fake.shows, 1);
  EXPECT_FALSE(SDKHelper::TryShowRewardAd());  // never waits: nothing ready now
  fake.Shown();
  EXPECT_EQ(tracked_, (std::vector<std::string>{Ruvo::kAttributionShownToken1,
                                                Ruvo::kAttributionShownToken2}));
  fake.Reward();
  // The reward event sets this flag; the close that follows acts on it and clears it, so one
  // reward is paid out once.
  EXPECT_TRUE(SDKHelper::mAdShowSuccess);
  EXPECT_TRUE(log_.Has(LogLevel::Info, "Show Ad Success!"));
  fake.Close();
  EXPECT_TRUE(log_.Has(LogLevel::Info, "Reward Ad Close!"));
  EXPECT_EQ(rewards_, 1);
  EXPECT_FALSE(SDKHelper::mAdShowSuccess);
  // The first load was requested when BuildFake reported the initialisation.
  EXPECT_EQ(fake.loads, 2);  // the next video at once

  // A close without a new reward event: no Finish, no reward function.
  fake.Close();
  EXPECT_EQ(rewards_, 1);
  EXPECT_EQ(analytics_,
            (std::vector<std::string>{"(initialized)", "DoubleCoinsClick", "DoubleCoinsFinish"}));
}

TEST_F(SDKHelperTest, FinishNamesThePlacementSetLastBeforeEachClose) {
  FakeAds& fake = BuildFake();
  for (const char* placement : {"Chest", "Revive"}) {
    SDKHelper::trackStatEvent(placement);
    // Needed in each round, since showing the previous video cleared it.
    fake.ready = true;
    ASSERT_TRUE(SDKHelper::TryShowRewardAd());
    fake.Shown();
    fake.Reward();
    fake.Close();
  }
  EXPECT_EQ(analytics_, (std::vector<std::string>{"(initialized)", "ChestClick", "ChestFinish",
                                                  "ReviveClick", "ReviveFinish"}));
  EXPECT_EQ(rewards_, 2);
}

TEST_F(SDKHelperTest, AFailedLoadRetriesAfterTenSecondsOfFixedStepsAndBlocksTheRequestOnClose) {
  FakeAds& fake = BuildFake();
  ASSERT_EQ(fake.loads, 1);
  fake.LoadFailed();
  EXPECT_TRUE(log_.Has(LogLevel::Error, "Load Ad Failed! msg: no fill"));
  EXPECT_FLOAT_EQ(helper_->mAdLoadFailedTimer, 10.0f);

  // A close while the retry is pending requests nothing.
  fake.Close();
  EXPECT_EQ(fake.loads, 1);

  // Game time stopped: frames go on, fixed steps do not, and the retry waits.
  engine_.GetTime().SetTimeScale(0.0f);
  // 1200 frames are 20 seconds, twice the retry delay, so a timer driven by frames would have
  // fired.
  Frames(1200);
  EXPECT_EQ(fake.loads, 1);
  EXPECT_FLOAT_EQ(helper_->mAdLoadFailedTimer, 10.0f);

  engine_.GetTime().SetTimeScale(1.0f);
  // 598 frames are about 9.97 seconds and the 4 after them make about 10.03. The margin on both
  // sides allows for fixed steps that do not line up exactly with frames.
  Frames(598);
  EXPECT_EQ(fake.loads, 1);
  Frames(4);
  EXPECT_EQ(fake.loads, 2);
  EXPECT_LE(helper_->mAdLoadFailedTimer, 0.0f);

  // A new failure restarts the ten seconds.
  fake.LoadFailed();
  Frames(300);
  EXPECT_EQ(fake.loads, 2);
  // Together with the 300 frames above this makes 602, again just over ten seconds since the new
  // failure.
  Frames(302);
  EXPECT_EQ(fake.loads, 3);
}

TEST_F(SDKHelperTest, AThrowingRewardFunctionIsLoggedAndTheOthersStillRun) {
  FakeAds& fake = BuildFake();
  SDKHelper::onRewardAdEarnRewards.Add([] { throw std::runtime_error("boom"); });
  int later = 0;
  // Added after the throwing function, so its count shows that the remaining functions are still
  // called; the fixture's own counter was added before both.
  SDKHelper::onRewardAdEarnRewards.Add([&later] { ++later; });
  fake.Reward();
  fake.Close();
  EXPECT_EQ(rewards_, 1);
  EXPECT_EQ(later, 1);
  EXPECT_TRUE(log_.Contains(LogLevel::Error, "boom"));
}

TEST_F(SDKHelperTest, TheDevelopmentServiceDrivesTheWholeCycleOnTheMainThread) {
  Build(std::make_unique<Ruvo::DevelopmentRewardedAdService>(
      Ruvo::DevelopmentAdSettings{.loadSeconds = 0.5f, .showSeconds = 1.0f}));
  // With the frame run by Build this is 0.35 seconds, less than the 0.5 second load. The next 20
  // frames bring it to about 0.68.
  Frames(20);
  EXPECT_FALSE(SDKHelper::TryShowRewardAd());
  Frames(20);
  SDKHelper::trackStatEvent("Double");
  ASSERT_TRUE(SDKHelper::TryShowRewardAd());
  // About 1.17 seconds, enough for the 1 second show and the close that pays the reward.
  Frames(70);
  EXPECT_EQ(rewards_, 1);
  EXPECT_EQ(analytics_.back(), "DoubleFinish");
  EXPECT_EQ(tracked_.size(), 2u);
  Frames(40);  // the next video was requested at the close and is ready again
  EXPECT_TRUE(SDKHelper::TryShowRewardAd());
}

TEST_F(SDKHelperTest, DestroyingTheHelperDropsTheRewardFunctionsAndTheStaticState) {
  BuildFake();
  SDKHelper::trackStatEvent("X");
  // helper_ must not be used after this, so the checks below go through static members.
  ruvo::engine::Object::DestroyImmediate(helper_);
  EXPECT_EQ(SDKHelper::Current(), nullptr);
  EXPECT_EQ(SDKHelper::onRewardAdEarnRewards.Count(), 0u);
  EXPECT_EQ(SDKHelper::statRewardAdId, "");
  EXPECT_FALSE(SDKHelper::TryShowRewardAd());
}

}  // namespace
