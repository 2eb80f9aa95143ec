/*
 * Checks how platform settings are read from JSON: what stands in for missing members, which
 * message a malformed text produces, and which of two folders supplies the file. Parse reports a
 * problem by throwing a FormatError, whereas Load logs it as an error and still returns usable
 * settings. The tests therefore compare exception texts for the one and look into a captured log
 * for the other.
 */
#include "platform/platform_settings.h"

#include <gtest/gtest.h>

#include <string>

#include "common/errors.h"
#include "framework/log/log.h"
#include "support/temp_folder.h"

namespace Ruvo {
namespace {

TEST(PlatformSettingsTest, ReadsEveryMemberAndDefaultsTheMissingOnes) {
  const auto s = PlatformSettings::Parse(
      R"({"ads": {"loadSeconds": 0.5, "failLoads": -1, "grantReward": false},
          "analytics": {"endpoint": "https://stats.example/batch"},
          "notifications": {"service": "log"}})");
  // The "ads" object is present but names no service: defaults apply to single members, not just
  // to whole objects. The 3 seconds of showSeconds below arise the same way.
  EXPECT_EQ(s.adService, "development");
  EXPECT_FLOAT_EQ(s.developmentAds.loadSeconds, 0.5f);
  EXPECT_FLOAT_EQ(s.developmentAds.showSeconds, 3.0f);
  EXPECT_EQ(s.developmentAds.failLoads, -1);
  EXPECT_FALSE(s.developmentAds.grantReward);
  EXPECT_EQ(s.analyticsEndpoint, "https://stats.example/batch");
  EXPECT_EQ(s.attributionEndpoint, "");
  EXPECT_EQ(s.notificationService, "log");
}

TEST(PlatformSettingsTest, RefusesMalformedSettingsNamingTheProblem) {
  const struct {
    const char* text;
    const char* message;
  } cases[] = {
      {"[", "the text is not JSON"},
      {"[]", "the settings must be a JSON object"},
      {R"({"ads": 3})", "\"ads\" must be an object"},
      {R"({"ads": {"service": "mopub"}})",
       "\"ads.service\" must be \"development\" or \"none\", not \"mopub\""},
      {R"({"ads": {"loadSeconds": -1}})", "\"ads.loadSeconds\" must be 0 to 86400 seconds"},
      {R"({"ads": {"showSeconds": "3"}})", "\"ads.showSeconds\" must be a number"},
      {R"({"ads": {"failLoads": 1.5}})", "\"ads.failLoads\" must be an integer"},
      {R"({"ads": {"grantReward": 1}})", "\"ads.grantReward\" must be true or false"},
      {R"({"analytics": {"endpoint": "ftp://x"}})",
       "\"analytics.endpoint\" must be an http or https address"},
      {R"({"notifications": {"service": "android"}})",
       "\"notifications.service\" must be \"desktop\" or \"log\", not \"android\""},
  };
  for (const auto& c : cases) {
    try {
      PlatformSettings::Parse(c.text);
      // Reached only when Parse accepts the text, which would otherwise pass unnoticed.
      ADD_FAILURE() << c.text;
    } catch (const ruvo::FormatError& e) {
      EXPECT_EQ(std::string(e.what()), c.message);
    }
  }
}

TEST(PlatformSettingsTest, ThePersistentCopyWinsAndABadFileFallsBackToDefaultsWithAnError) {
  ruvo::testing::TempFolder persistent("p"), packaged("k");
  ASSERT_TRUE(ruvo::testing::WriteTextFile(packaged / PlatformSettings::kFileName,
                                           R"({"ads": {"service": "none"}})"));
  // The persistent folder is still empty, so the packaged file is used.
  EXPECT_EQ(PlatformSettings::Load(persistent.Path(), packaged.Path()).adService, "none");
  ASSERT_TRUE(ruvo::testing::WriteTextFile(persistent / PlatformSettings::kFileName,
                                           R"({"ads": {"loadSeconds": 2}})"));
  const auto s = PlatformSettings::Load(persistent.Path(), packaged.Path());
  // The packaged file still says "none". The persistent file replaces it as a whole, so a member
  // it leaves out gets the default and not the packaged value.
  EXPECT_EQ(s.adService, "development");
  EXPECT_FLOAT_EQ(s.developmentAds.loadSeconds, 2.0f);

  ruvo::framework::LogCapture log;
  ASSERT_TRUE(ruvo::testing::WriteTextFile(persistent / PlatformSettings::kFileName, "{"));
  // A broken persistent file leads to the defaults, not back to the packaged file, which would
  // have given "none".
  EXPECT_EQ(PlatformSettings::Load(persistent.Path(), packaged.Path()).adService, "development");
  EXPECT_TRUE(log.Contains(ruvo::framework::LogLevel::Error, "the text is not JSON"));
}

}  // namespace
}  // namespace Ruvo
