// The console's download bar: its drawing, and one log line per ten percent off a terminal.
#include "app/update_progress_bar.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "framework/log/log.h"

namespace ruvo::app {
namespace {

TEST(UpdateProgressBarTest, RendersTwentyCellsAndTheText) {
  struct Case {
    float progress;
    const char* text;
  };
  for (const Case& c : {Case{0.0f, "[--------------------]   0% t"}, Case{0.5f, "[##########----------]  50% t"},
                        Case{0.999f, "[###################-]  99% t"}, Case{1.0f, "[####################] 100% t"},
                        Case{2.0f, "[####################] 100% t"}, Case{-1.0f, "[--------------------]   0% t"},
                        Case{std::nanf(""), "[--------------------]   0% t"}}) {
    EXPECT_EQ(UpdateProgressBar::Render(c.progress, "t"), c.text) << c.progress;
  }
}

TEST(UpdateProgressBarTest, OffATerminalEachTenPercentIsLoggedOnce) {
  framework::LogCapture log;
  UpdateProgressBar bar(false);
  for (int i = 0; i <= 100; ++i) bar.Show(static_cast<float>(i) / 100.0f, "x");
  EXPECT_EQ(log.Count(framework::LogLevel::Info), 11u);
  EXPECT_TRUE(log.Has(framework::LogLevel::Info, "update [##########----------]  50% x"));
  bar.Finish();
  bar.Show(0.0f, "again");  // a new download starts a new bar
  EXPECT_EQ(log.Count(framework::LogLevel::Info), 12u);
}

}  // namespace
}  // namespace ruvo::app
