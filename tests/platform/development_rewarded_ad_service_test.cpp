/*
 * Runs the simulated ad service through initialising, loading and showing by ticking it with fixed
 * time steps, so no real time passes. The Driver registers its listener first, starts the service
 * and writes each callback as a word into one list. The tests compare that list with the expected
 * order and count of events, which shows both what happened and on which step.
 */
#include "platform/development_rewarded_ad_service.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "common/errors.h"

namespace Ruvo {
namespace {

// A quarter is exact in binary, so the steps add up without rounding and an event falls on a
// definite step.
constexpr float kStep = 0.25f;

// Drives the service in steps of kStep and records its events as words.
struct Driver {
  explicit Driver(DevelopmentAdSettings s) : ads(s) {
    RewardedAdListener l;
    l.onShown = [this](const std::string& u) { events.push_back("shown " + u); };
    l.onLoadFailed = [this](const std::string& u, const std::string&) {
      events.push_back("failed " + u);
    };
    l.onReceivedReward = [this](const std::string& u, const std::string&, double) {
      events.push_back("reward " + u);
    };
    l.onClosed = [this](const std::string& u) { events.push_back("closed " + u); };
    ads.SetListener(l);
    ads.Initialize([this](const std::string&) { events.push_back("initialized"); });
    ads.InitializeRewardedVideos({"u"});
  }
  void Steps(int n) {
    for (int i = 0; i < n; ++i) ads.Tick(kStep);
  }
  DevelopmentRewardedAdService ads;
  std::vector<std::string> events;
};

TEST(DevelopmentRewardedAdServiceTest,
     LoadsAfterItsLoadTimeShowsForItsShowTimeThenRewardsAndCloses) {
  // In steps of 0.25 s the start takes 2 steps, a load 4 and a show 8.
  Driver d({.initSeconds = 0.5f, .loadSeconds = 1.0f, .showSeconds = 2.0f});
  d.Steps(1);
  EXPECT_TRUE(d.events.empty());
  d.Steps(1);
  EXPECT_EQ(d.events, std::vector<std::string>{"initialized"});
  d.ads.LoadRewardedVideo("u");
  d.ads.LoadRewardedVideo("u");  // one at a time: ignored
  d.Steps(3);
  EXPECT_FALSE(d.ads.HasRewardedVideo("u"));
  d.Steps(1);
  EXPECT_TRUE(d.ads.HasRewardedVideo("u"));
  EXPECT_EQ(d.ads.LoadCount(), 1);
  d.ads.ShowRewardedVideo("u");
  EXPECT_FALSE(d.ads.HasRewardedVideo("u"));
  d.Steps(1);
  EXPECT_EQ(d.events.back(), "shown u");
  d.Steps(6);
  EXPECT_EQ(d.events.size(), 2u);
  // The eighth step of the show: 1 + 6 steps have passed without an end, and this one reaches 2.0
  // s.
  d.Steps(1);
  EXPECT_EQ(d.events, (std::vector<std::string>{"initialized", "shown u", "reward u", "closed u"}));
}

TEST(DevelopmentRewardedAdServiceTest, FailsAsManyLoadsAsToldAndClosesWithoutRewardWhenTold) {
  // Two loads fail and the third succeeds, each within one step.
  Driver d({.loadSeconds = 0.25f, .showSeconds = 0.25f, .failLoads = 2, .grantReward = false});
  for (int i = 0; i < 3; ++i) {
    d.ads.LoadRewardedVideo("u");
    d.Steps(1);
  }
  EXPECT_TRUE(d.ads.HasRewardedVideo("u"));
  d.ads.ShowRewardedVideo("u");
  d.Steps(1);
  EXPECT_EQ(d.events, (std::vector<std::string>{"initialized", "failed u", "failed u", "shown u",
                                                "closed u"}));

  Driver always({.loadSeconds = 0.25f, .failLoads = -1});
  for (int i = 0; i < 5; ++i) {
    always.ads.LoadRewardedVideo("u");
    always.Steps(1);
  }
  EXPECT_FALSE(always.ads.HasRewardedVideo("u"));
  EXPECT_EQ(always.events.back(), "failed u");
  // One "initialized" and five failures, since -1 makes every load fail.
  EXPECT_EQ(always.events.size(), 6u);
}

TEST(DevelopmentRewardedAdServiceTest, RefusesSettingsThatMakeNoSense) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // NaN needs its own entry because it compares false with everything, so a plain "less than zero"
  // check would let it through. For failLoads -1 has a meaning, so -2 is the first refused value.
  const DevelopmentAdSettings bad[] = {
      {.initSeconds = -1.0f}, {.loadSeconds = nan}, {.showSeconds = -0.5f}, {.failLoads = -2}};
  for (const auto& s : bad) {
    EXPECT_THROW(DevelopmentRewardedAdService{s}, ruvo::ArgumentOutOfRangeError);
  }
}

}  // namespace
}  // namespace Ruvo
