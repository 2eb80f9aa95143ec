/*
 * Exercises a stored schedule of one-shot and daily notifications against made-up clock values, so
 * no test waits for real time. The fixture registers one channel, because adding to an
 * unregistered channel throws; the tests then add entries and pass the current time to TakeDue,
 * which returns what is due and also updates the stored entries. Persistence is checked by opening
 * further schedules on the same file and calling Load, a separate step after construction.
 */
#include "platform/notification_schedule.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "common/errors.h"
#include "framework/log/log.h"
#include "support/temp_folder.h"

namespace Ruvo {
namespace {

// Taken from the class, so the expected times below follow its repeat interval.
constexpr std::int64_t kDay = NotificationSchedule::kRepeatMs;
constexpr std::int64_t kT0 = 1'800'000'000'000;  // some day in 2027

std::vector<std::string> Titles(const std::vector<ScheduledNotification>& due) {
  std::vector<std::string> titles;
  for (const auto& n : due) titles.push_back(n.title);
  return titles;
}

class NotificationScheduleTest : public ::testing::Test {
 protected:
  NotificationScheduleTest() { schedule_.RegisterChannel({"daily", "Daily", "Come back"}); }
  // Must stay declared before schedule_, whose initializer uses this folder's path.
  ruvo::testing::TempFolder folder_{"notifications"};
  NotificationSchedule schedule_{folder_ / "notifications.json"};
};

TEST_F(NotificationScheduleTest, OneShotFiresOnceAndARepeatingOneEveryTwentyFourHours) {
  schedule_.Add("daily", kT0, "once", "", false);
  schedule_.Add("daily", kT0 + 1000, "daily", "", true);
  EXPECT_TRUE(schedule_.TakeDue(kT0 - 1).empty());
  EXPECT_EQ(Titles(schedule_.TakeDue(kT0 + 1000)), (std::vector<std::string>{"once", "daily"}));
  // Still 1000 ms short of the repeating entry's next time, and the one-shot has already gone.
  EXPECT_TRUE(schedule_.TakeDue(kT0 + kDay).empty());
  EXPECT_EQ(Titles(schedule_.TakeDue(kT0 + 1000 + kDay)), std::vector<std::string>{"daily"});
  EXPECT_EQ(Titles(schedule_.TakeDue(kT0 + 1000 + 2 * kDay)), std::vector<std::string>{"daily"});
  ASSERT_EQ(schedule_.Entries().size(), 1u);
  EXPECT_EQ(schedule_.Entries()[0].fireTimeMs, kT0 + 1000 + 3 * kDay);
}

TEST_F(NotificationScheduleTest, DaysMissedWhileNotRunningFireOnceAndKeepTheRhythm) {
  schedule_.Add("daily", kT0, "daily", "", true);
  // Six due times have passed (kT0 up to kT0 + 5 days), yet one notification comes back. The next
  // time is counted in whole days from the original one, so the 7 ms of lateness do not shift it.
  EXPECT_EQ(schedule_.TakeDue(kT0 + 5 * kDay + 7).size(), 1u);
  EXPECT_EQ(schedule_.Entries()[0].fireTimeMs, kT0 + 6 * kDay);
}

TEST_F(NotificationScheduleTest, TheScheduleAndChannelsSurviveARestart) {
  schedule_.Add("daily", kT0, "once", "text \"quoted\"", false);
  schedule_.Add("daily", kT0, "daily", "", true);
  // No save is requested here: the reload below finds the one-shot gone and the daily entry moved
  // on because TakeDue itself updates the file.
  schedule_.TakeDue(kT0);
  NotificationSchedule restarted(schedule_.File());
  restarted.Load();
  ASSERT_NE(restarted.Channel("daily"), nullptr);
  EXPECT_EQ(restarted.Channel("daily")->description, "Come back");
  ASSERT_EQ(restarted.Entries().size(), 1u);  // the one-shot fired before the restart
  EXPECT_EQ(restarted.Entries()[0].title, "daily");
  EXPECT_EQ(restarted.Entries()[0].fireTimeMs, kT0 + kDay);
  // Ids go on where they stopped.
  const auto kept = restarted.Entries()[0].id;
  EXPECT_GT(restarted.Add("daily", kT0, "new", "", false), kept);
  restarted.CancelAll();
  NotificationSchedule again(schedule_.File());
  again.Load();
  // Cancelling is stored too, and it removes the entries but not the channels.
  EXPECT_TRUE(again.Entries().empty());
  EXPECT_NE(again.Channel("daily"), nullptr);
}

TEST_F(NotificationScheduleTest, AnUnreadableFileIsSetAsideAndTheScheduleStartsEmpty) {
  // One text that does not parse, one that parses but lacks both lists, and one whose entry has an
  // id of the wrong type.
  const char* bad[] = {"not json", "{}", "{\"channels\":[],\"notifications\":[{\"id\":\"x\"}]}"};
  for (const char* text : bad) {
    // A new capture for each text keeps the expected count at one.
    ruvo::framework::LogCapture log;
    ASSERT_TRUE(ruvo::testing::WriteTextFile(schedule_.File(), text));
    NotificationSchedule s(schedule_.File());
    s.Load();
    EXPECT_TRUE(s.Entries().empty()) << text;
    EXPECT_EQ(log.Count(ruvo::framework::LogLevel::Error), 1u) << text;
    auto aside = schedule_.File();
    aside += ".bad";
    EXPECT_TRUE(std::filesystem::exists(aside)) << text;
    EXPECT_FALSE(std::filesystem::exists(schedule_.File())) << text;
  }
}

TEST_F(NotificationScheduleTest, RefusesUnregisteredChannelsAndChannelsWithoutId) {
  EXPECT_THROW(schedule_.Add("weekly", kT0, "t", "", false), ruvo::ArgumentError);
  EXPECT_THROW(schedule_.RegisterChannel({"", "n", "d"}), ruvo::ArgumentError);
  EXPECT_TRUE(schedule_.Entries().empty());
}

}  // namespace
}  // namespace Ruvo
