/*
 * Moves the quality level through its setter and checks the level, its name and what the change
 * listeners hear. A level is an index into the names, so 5 is the last of six. One SetQualityLevel
 * call both stores the level and runs the listeners in the order they were added, and a listener
 * may take itself or another off the list during that run.
 */
#include "engine/quality_settings.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/errors.h"
#include "engine/engine.h"

namespace ruvo::engine {
namespace {

using ::testing::ElementsAre;

TEST(QualitySettingsTest, StartsAtTheHighestOfSixNamedLevels) {
  Engine engine;
  QualitySettings& q = engine.GetQualitySettings();
  EXPECT_THAT(q.Names(),
              ElementsAre("Fastest", "Fast", "Simple", "Good", "Beautiful", "Fantastic"));
  EXPECT_EQ(q.GetQualityLevel(), 5);
  EXPECT_EQ(q.CurrentName(), "Fantastic");
  q.SetQualityLevel(2, false);
  EXPECT_EQ(q.GetQualityLevel(), 2);
  EXPECT_EQ(q.CurrentName(), "Simple");
  EXPECT_EQ(Engine().GetQualitySettings().GetQualityLevel(), 5);  // engines are independent
}

TEST(QualitySettingsTest, OutOfRangeLevelsAreRefusedAndChangeNothing) {
  QualitySettings q;
  q.SetQualityLevel(3);
  int calls = 0;
  q.AddChangeListener([&](const QualitySettings::Change&) { ++calls; });
  // -1 and 6 lie just outside the valid indices 0 to 5. The listener was added after the level was
  // set to 3, so calls would count only announcements made for these refused values.
  for (int bad : {-1, 6, 1000}) {
    SCOPED_TRACE(bad);
    try {
      q.SetQualityLevel(bad);
      FAIL() << "no error";
    } catch (const ArgumentOutOfRangeError& e) {
      EXPECT_NE(std::string(e.what()).find(std::to_string(bad)), std::string::npos);
    }
  }
  EXPECT_EQ(q.GetQualityLevel(), 3);
  EXPECT_EQ(calls, 0);
}

TEST(QualitySettingsTest, ListenersHearEveryChangeInOrderAndMayRemoveThemselves) {
  QualitySettings q;
  std::vector<std::string> log;
  QualitySettings::ListenerHandle first;
  // The lambda captures the handle by reference and reads it only when notified, by which time
  // this assignment has filled it in.
  first = q.AddChangeListener([&](const QualitySettings::Change& c) {
    log.push_back("first " + std::to_string(c.previous) + "->" + std::to_string(c.level) +
                  (c.applyExpensiveChanges ? " now" : " later"));
    q.RemoveChangeListener(first);  // hears one change only
  });
  q.AddChangeListener([&](const QualitySettings::Change& c) {
    log.push_back("second " + std::to_string(c.level));
  });
  q.SetQualityLevel(1, true);
  q.SetQualityLevel(1, false);  // the same level is announced again
  q.SetQualityLevel(4, false);
  EXPECT_THAT(log, ElementsAre("first 5->1 now", "second 1", "second 1", "second 4"));
  EXPECT_FALSE(q.RemoveChangeListener(first));
  // An empty handle matches no listener, so removing it answers false instead of throwing.
  EXPECT_FALSE(q.RemoveChangeListener({}));
  EXPECT_THROW(q.AddChangeListener(nullptr), ArgumentError);
}

TEST(QualitySettingsTest, AListenerRemovedDuringANotificationIsNotCalled) {
  QualitySettings q;
  int late_calls = 0;
  QualitySettings::ListenerHandle late;
  q.AddChangeListener([&](const QualitySettings::Change&) { q.RemoveChangeListener(late); });
  late = q.AddChangeListener([&](const QualitySettings::Change&) { ++late_calls; });
  q.SetQualityLevel(0);
  EXPECT_EQ(late_calls, 0);
  EXPECT_EQ(q.GetQualityLevel(), 0);
}

}  // namespace
}  // namespace ruvo::engine
