// Long uptimes, simulated cheaply by starting the clock late in its run.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <random>
#include <vector>

#include "timer/timer_helper.h"

namespace Ruvo {
namespace {

using ::testing::ElementsAre;

constexpr float kFrame60 = 1.0f / 60;

// How far from its deadline a timer may be called: the jiffy grid lags the clock by up to a
// jiffy, a frame ends up to a frame after the jiffy, and a timer moved into wheel 1 right after
// a wrap may be cascaded one jiffy past its deadline.
constexpr int64_t earliest(float frame) { return -(static_cast<int64_t>(frame * 1000) + 21); }
constexpr int64_t latest(float frame) { return static_cast<int64_t>(frame * 1000) + 41; }

TEST(TimerLongRunTest, FirstHoursCountJiffiesInSinglePrecisionBitForBit) {
  // An independent model: a float pile from which the float jiffy is taken by repeated
  // subtraction, and the clock as the exact sum of the frames.
  TimerHelper h;
  h.init();
  const float jiffy = TimerHelper::jiffies_msec * 0.001f;
  float pile = 0.0f;
  double clock = 0.0;
  int64_t jiffies = 0;
  std::mt19937 rng(2024);
  std::uniform_real_distribution<float> frame(1.0f / 240, 1.0f / 15);
  int64_t mismatches = 0, frames = 0;
  while (clock < 5 * 3600.0) {
    const float dt = frames % 5000 == 4999 ? 0.7f : frame(rng);  // now and then a long frame
    h.tick(dt);
    pile += dt;
    clock += dt;
    while (pile >= jiffy) {
      pile -= jiffy;
      ++jiffies;
    }
    ++frames;
    if (h.Jiffies() != jiffies || h.PileSecs() != pile ||
        h.NowMsec() != static_cast<int64_t>(clock * 1000.0))
      ++mismatches;
  }
  EXPECT_GT(frames, 400000);
  EXPECT_EQ(mismatches, 0);
}

TEST(TimerLongRunTest, LongDelaysComeDueInDeadlineOrder) {
  // Timers spread over an hour wait minutes in the coarse wheels. A clock summed in single
  // precision drifts against the jiffies by up to 0.4% at these frame rates and called them
  // seconds late and out of order; now the order holds to within one jiffy.
  for (float frame : {1.0f / 60, 1.0f / 30}) {
    TimerHelper h;
    h.init();
    std::mt19937 rng(11);
    std::uniform_int_distribution<int> delay(0, 3600 * 1000);
    std::vector<int> deadlines;
    std::vector<int> order;
    int64_t early = 0, late = 0;
    for (int i = 0; i < 3000; ++i) {
      const int d = delay(rng);
      deadlines.push_back(d);
      h.add(d, 0, [&, d](int) {
        order.push_back(d);
        early = std::min(early, h.NowMsec() - d);
        late = std::max(late, h.NowMsec() - d);
        return 0;
      });
    }
    for (double t = 0; h.Count() > 0 && t < 3700; t += frame) h.tick(frame);
    ASSERT_EQ(order.size(), deadlines.size());
    int worstInversion = 0, latestSoFar = 0;
    for (int d : order) {
      worstInversion = std::max(worstInversion, latestSoFar - d);
      latestSoFar = std::max(latestSoFar, d);
    }
    EXPECT_LE(worstInversion, TimerHelper::jiffies_msec) << frame;
    EXPECT_GE(early, earliest(frame)) << frame;
    EXPECT_LE(late, latest(frame)) << frame;
  }
}

TEST(TimerLongRunTest, TimersFireInOrderAfterDaysOfUptime) {
  // 2^19 s: a 1/60 s frame no longer changes a single-precision clock. 2147483 s: milliseconds
  // pass INT_MAX, so 32-bit deadlines would wrap during the run. Then 30 and 1000 days.
  // Within the run, every frame must count in full.
  const int delays[] = {2000010, 6010, 100010, 1400};
  for (double start : {524288.0, 2147483.0, 30 * 86400.0, 1000 * 86400.0}) {
    TimerHelper h(start);
    h.init();
    const int64_t startMs = h.NowMsec();
    std::vector<int> order;
    std::vector<int64_t> lateness;
    for (int d : delays)
      h.add(d, 0, [&, d](int) {
        order.push_back(d);
        lateness.push_back(h.NowMsec() - startMs - d);
        return 0;
      });
    std::vector<int64_t> beats;  // a repeating timer every second
    h.add(1000, 0, [&](int) { return beats.push_back(h.NowMsec()), 1000; });
    int64_t frames = 0;
    for (; h.Count() > 1 && frames < 60 * 2100; ++frames) h.tick(kFrame60);
    EXPECT_THAT(order, ElementsAre(1400, 6010, 100010, 2000010)) << start;
    for (int64_t late : lateness) {
      EXPECT_GE(late, earliest(kFrame60)) << start;
      EXPECT_LE(late, latest(kFrame60)) << start;
    }
    EXPECT_NEAR(static_cast<double>(h.NowMsec() - startMs),
                frames * static_cast<double>(kFrame60) * 1000.0, 1.0)
        << start;
    ASSERT_GT(beats.size(), 1900u);
    for (std::size_t i = 1; i < beats.size(); ++i) {
      ASSERT_GE(beats[i] - beats[i - 1], 1000) << start;
      ASSERT_LE(beats[i] - beats[i - 1], 1000 + 20 + 17) << start;
    }
  }
}

TEST(TimerLongRunTest, SerialsRestartAtOneAfterIntMax) {
  TimerHelper h(0.0, INT_MAX - 1);
  h.init();
  std::vector<int> calls;
  auto record = [&](int sn) { return calls.push_back(sn), 0; };
  EXPECT_EQ(h.add(0, 0, record), INT_MAX);
  const int kept = h.add(100, 0, record);
  EXPECT_EQ(kept, 1);
  EXPECT_EQ(h.add(0, 0, record), 2);
  h.tick(0.03f);
  EXPECT_THAT(calls, ElementsAre(INT_MAX, 2));
  h.del(kept);
  EXPECT_EQ(h.Count(), 0);
}

}  // namespace
}  // namespace Ruvo
