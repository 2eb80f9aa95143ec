// The platform services in the host's start scene, configured as a desktop run has them.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "platform/platform_ids.h"
#include "support/host_fixture.h"

namespace ruvo::testing {
namespace {

// Parses each line as a JSON document of its own. A malformed line makes parse throw and fails the
// test, while a missing file gives an empty list.
std::vector<nlohmann::json> Lines(const std::filesystem::path& path) {
  std::ifstream in(path);
  std::vector<nlohmann::json> lines;
  std::string line;
  while (std::getline(in, line)) lines.push_back(nlohmann::json::parse(line));
  return lines;
}

class PlatformHostTest : public HostFixture {};

TEST_F(PlatformHostTest, TheRewardFlowsEventsLandInTheJsonLinesFilesOfThePersistentFolder) {
  // Written before the host starts, so that the run uses it. The short times keep the ad cycle to
  // a few frames, and the "log" service makes the notification visible in the captured log.
  WritePackaged("PlatformSettings.json",
                R"({"ads": {"loadSeconds": 0.1, "showSeconds": 0.2},
                    "notifications": {"service": "log"}})");
  StartHost();
  Run("rewards = 0\n"
      "SDKHelper.onRewardAdEarnRewards = function() rewards = rewards + 1 end");
  // Leaves time for the 0.1 s load; without a ready video the request below would return false.
  Frames(10);
  Run("SDKHelper.trackStatEvent('Victory')\n"
      "shown = SDKHelper.TryShowRewardAd()");
  EXPECT_TRUE(Global<bool>("shown"));
  Frames(20);
  EXPECT_EQ(Global<int>("rewards"), 1);

  std::vector<std::string> analytics;
  // Read while the host is still running, so the events must reach the file without waiting for
  // StopHost.
  for (const auto& line : Lines(persistent_ / "analytics.jsonl")) {
    EXPECT_EQ(line.at("service"), "analytics");
    EXPECT_TRUE(line.at("time").is_number_integer());
    analytics.push_back(line.at("event"));
  }
  EXPECT_EQ(analytics, (std::vector<std::string>{"VictoryClick", "VictoryFinish"}));

  std::vector<std::string> attribution;
  for (const auto& line : Lines(persistent_ / "attribution.jsonl")) {
    EXPECT_EQ(line.at("app"), Ruvo::kAttributionAppToken);
    EXPECT_EQ(line.at("environment"), "production");
    attribution.push_back(line.at("event"));
  }
  // The session entry comes from the start of the host and therefore precedes the two tokens sent
  // when the ad is shown.
  EXPECT_EQ(attribution, (std::vector<std::string>{"session", Ruvo::kAttributionShownToken1,
                                                   Ruvo::kAttributionShownToken2}));

  // A notification due now is shown (here: logged) in the next frame and leaves the schedule.
  Run("NotificationsCtrl.RegisterNotificationChannel('c', 'Channel', 'd')\n"
      "NotificationsCtrl.AddNotification('c', 0, 'Back', 'Soon', false)");
  // Fire time 0 is long past on a real clock, so one frame is enough.
  Frames(1);
  EXPECT_TRUE(log_.Has(framework::LogLevel::Info, "Notification [c] Back: Soon"));
  StopHost();
}

}  // namespace
}  // namespace ruvo::testing
