#include "timer/timer_helper.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <memory>
#include <stdexcept>
#include <vector>

#include "common/errors.h"

namespace Ruvo {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

// One jiffy in the clock's own single-precision arithmetic: a frame of exactly this length
// completes exactly one jiffy from an empty pile.
const float kJiffy = TimerHelper::jiffies_msec * 0.001f;

class TimerHelperTest : public ::testing::Test {
 protected:
  void SetUp() override { h.init(); }

  // Records the serial of each call and returns `next`.
  TimerHandler record(int next = 0) {
    return [this, next](int sn) {
      calls.push_back(sn);
      return next;
    };
  }
  // Records the jiffy of each call and returns `next`.
  TimerHandler recordJiffy(int next = 0) {
    return [this, next](int) {
      jiffies.push_back(h.Jiffies());
      return next;
    };
  }
  void runJiffies(int n) {
    for (int i = 0; i < n; ++i) h.tick(kJiffy);
  }

  TimerHelper h;
  std::vector<int> calls;
  std::vector<int64_t> jiffies;
};

// ---- lifecycle -------------------------------------------------------------------------------

TEST_F(TimerHelperTest, SerialsStartAtOneAndDeleteIgnoresWhatIsNotLive) {
  EXPECT_EQ(h.add(100, 0, record()), 1);
  EXPECT_EQ(h.add(100, 0, record()), 2);
  EXPECT_EQ(h.add(100, 0, record()), 3);
  EXPECT_EQ(h.Count(), 3);
  h.del(2);
  for (int sn : {2, 0, -1, 4, 1000}) h.del(sn);  // deleted, never handed out, or nonsense
  EXPECT_EQ(h.Count(), 2);
  runJiffies(6);
  EXPECT_THAT(calls, ElementsAre(1, 3));
  h.del(1);  // finished
  EXPECT_EQ(h.Count(), 0);
  EXPECT_EQ(h.add(0, 0, record()), 4);
}

TEST(TimerHelperLifecycleTest, RefusesToWorkWithoutWheelsAndInitKeepsSerialAndClock) {
  TimerHelper h;
  EXPECT_THROW(h.add(0, 0, [](int) { return 0; }), ruvo::InvalidOperationError);
  EXPECT_THROW(h.tick(0.1f), ruvo::InvalidOperationError);
  h.del(1);
  EXPECT_EQ(h.Count(), 0);

  h.init();
  int called = 0;
  EXPECT_EQ(h.add(1000, 0, [&](int) { return ++called, 0; }), 1);
  h.tick(0.03f);
  const int64_t now = h.NowMsec();
  const float pile = h.PileSecs();
  h.release();
  EXPECT_EQ(h.Count(), 0);
  EXPECT_THROW(h.add(0, 0, [](int) { return 0; }), ruvo::InvalidOperationError);
  EXPECT_THROW(h.tick(0.1f), ruvo::InvalidOperationError);
  EXPECT_EQ(h.NowMsec(), now);  // the refused tick changed nothing

  h.init();
  EXPECT_EQ(h.NowMsec(), now);
  EXPECT_EQ(h.PileSecs(), pile);
  EXPECT_EQ(h.add(0, 0, [](int) { return 0; }), 2);
  h.tick(2.0f);
  EXPECT_EQ(called, 0);  // the timer from before release went with the wheels
}

TEST_F(TimerHelperTest, RefusesEmptyHandlersAndBadFrameTimesWithoutChangingAnything) {
  EXPECT_THROW(h.add(0, 0, TimerHandler{}), ruvo::NullReferenceError);
  EXPECT_THROW(h.add(0, TimerAction{}), ruvo::NullReferenceError);
  EXPECT_EQ(h.Count(), 0);
  EXPECT_EQ(h.NextSn(), 0);

  h.add(30, 0, record());
  h.tick(0.01f);
  const int64_t now = h.NowMsec();
  const float badFrames[] = {-0.001f, std::numeric_limits<float>::quiet_NaN(),
                             std::numeric_limits<float>::infinity(), 2.0e9f};
  for (float bad : badFrames) {
    EXPECT_THROW(h.tick(bad), ruvo::ArgumentOutOfRangeError) << bad;
    EXPECT_EQ(h.NowMsec(), now);
    EXPECT_EQ(h.Jiffies(), 0);
    EXPECT_EQ(h.PileSecs(), 0.01f);
  }
  h.tick(0.05f);
  EXPECT_THAT(calls, ElementsAre(1));
}

// ---- the jiffy grid ----------------------------------------------------------------------------

TEST_F(TimerHelperTest, JiffiesAreCountedInSinglePrecision) {
  // The stored jiffy is slightly more than 0.02 s, so a 0.1 s frame completes only 4 jiffies and
  // leaves just under 0.02 s for the next frame; a frame of 0.02f completes none.
  struct Case {
    float frame;
    int64_t jiffies;
  };
  for (const Case c : {Case{0.019f, 0}, Case{0.02f, 0}, Case{kJiffy, 1}, Case{0.021f, 1},
                       Case{0.1f, 4}, Case{0.5f, 24}, Case{1.0f, 50}}) {
    TimerHelper clock;
    clock.init();
    clock.tick(c.frame);
    EXPECT_EQ(clock.Jiffies(), c.jiffies) << c.frame;
  }
  h.tick(0.1f);
  EXPECT_EQ(h.Jiffies(), 4);
  EXPECT_GT(h.PileSecs(), 0.0199f);
  EXPECT_LT(h.PileSecs(), 0.02f);
  h.tick(0.001f);
  EXPECT_EQ(h.Jiffies(), 5);
}

TEST(TimerHelperDelayTest, TimerIsTakenAtItsDelayInJiffiesPlusOne) {
  // Cascaded delays end in 10 so that a millisecond of clock rounding cannot move their slot.
  struct Case {
    int delay;
    int64_t jiffy;
  };
  for (const Case c : {Case{-5, 1}, Case{0, 1}, Case{19, 1}, Case{20, 2}, Case{39, 2},
                       Case{40, 3}, Case{5119, 256}, Case{5130, 257}, Case{6010, 301},
                       Case{10250, 513}}) {
    TimerHelper h;
    h.init();
    std::vector<int64_t> at;
    h.add(c.delay, 0, [&](int) { return at.push_back(h.Jiffies()), 0; });
    for (int i = 0; i < 600; ++i) h.tick(kJiffy);
    EXPECT_THAT(at, ElementsAre(c.jiffy)) << "delay " << c.delay;
  }
}

TEST_F(TimerHelperTest, DelaysRunFromNowWhileSlotsFollowTheLaggingJiffyGrid) {
  // Placed 19 ms into a jiffy, a 39 ms timer is taken at the second jiffy, only about 21 ms
  // later; placed on the grid it waits the full 40 ms.
  for (float pile : {0.019f, 0.0f}) {
    TimerHelper clock;
    clock.init();
    if (pile > 0) clock.tick(pile);
    const int64_t placedAt = clock.NowMsec();
    const int64_t placedJiffy = clock.Jiffies();
    int64_t calledAt = -1, calledJiffy = -1;
    clock.add(39, 0, [&](int) {
      calledAt = clock.NowMsec();
      calledJiffy = clock.Jiffies();
      return 0;
    });
    for (int ms = 0; ms < 60 && calledAt < 0; ++ms) clock.tick(0.001f);
    EXPECT_EQ(calledJiffy - placedJiffy, 2) << pile;
    if (pile > 0) {
      EXPECT_LE(calledAt - placedAt, 23);
    } else {
      EXPECT_GE(calledAt - placedAt, 39);  // 40 ms, read through a truncated float clock
    }
  }
}

// ---- firing order and repetition -----------------------------------------------------------

TEST_F(TimerHelperTest, LongFrameCallsDueTimersByJiffyThenByPlacement) {
  const int a = h.add(300, 0, record());
  const int b = h.add(100, 0, record());
  const int c = h.add(200, 0, record());
  const int d = h.add(100, 0, record());
  const int e = h.add(0, 0, record());
  const int late = h.add(480, 0, record());  // slot 24: after the 24 jiffies of a 0.5 s frame
  h.tick(0.5f);
  EXPECT_THAT(calls, ElementsAre(e, b, d, c, a));
  h.tick(kJiffy);
  EXPECT_THAT(calls, ElementsAre(e, b, d, c, a, late));
}

TEST_F(TimerHelperTest, TimerAddedWhileFiringWaitsForALaterTickEvenWithDelayZero) {
  int inner = 0;
  h.add(0, 0, [&](int) {
    inner = h.add(0, 0, record());
    return 0;
  });
  EXPECT_TRUE(calls.empty());
  h.tick(1.0f);  // 50 jiffies, yet the new timer is not called in this tick
  ASSERT_NE(inner, 0);
  EXPECT_TRUE(calls.empty());
  h.tick(0.0f);
  EXPECT_TRUE(calls.empty());
  h.tick(kJiffy);
  EXPECT_THAT(calls, ElementsAre(inner));
}

TEST_F(TimerHelperTest, RepeatingTimerFiresOncePerTickHoweverLong) {
  const int sn = h.add(0, 0, record(20));
  h.tick(1.0f);
  EXPECT_THAT(calls, ElementsAre(sn));
  h.tick(kJiffy);  // the next turn is counted from the call: slot head + 1
  EXPECT_EQ(calls.size(), 1u);
  h.tick(kJiffy);
  EXPECT_EQ(calls.size(), 2u);
  h.tick(3.0f);
  EXPECT_EQ(calls.size(), 3u);
  EXPECT_EQ(h.Count(), 1);
}

TEST(TimerHelperResultTest, HandlerResultIsTheNextDelayAndCycleIsIgnored) {
  struct Case {
    const char* name;
    int cycle;
    std::vector<int> results;  // the last one repeats
    std::vector<int64_t> jiffies;
  };
  const Case cases[] = {
      {"one-shot", 0, {0}, {1}},
      {"negative ends", 0, {-1}, {1}},
      {"cycle does not repeat", 1000, {0}, {1}},
      {"steady 100 ms", 0, {100}, {1, 7, 13, 19, 25}},
      {"new delay each call", 100, {40, 60, 0}, {1, 4, 8}},
  };
  for (const Case& c : cases) {
    TimerHelper h;
    h.init();
    std::vector<int64_t> at;
    std::size_t k = 0;
    h.add(0, c.cycle, [&](int) {
      at.push_back(h.Jiffies());
      return c.results[std::min(k++, c.results.size() - 1)];
    });
    for (int i = 0; i < 30; ++i) h.tick(kJiffy);
    EXPECT_THAT(at, ElementsAreArray(c.jiffies)) << c.name;
    EXPECT_EQ(h.Count(), c.results.back() > 0 ? 1 : 0) << c.name;
  }
}

TEST_F(TimerHelperTest, OneShotFormIsCalledOnceWithItsSerial) {
  const int sn = h.add(50, [this](int s) { calls.push_back(s); });
  runJiffies(20);
  EXPECT_THAT(calls, ElementsAre(sn));
  EXPECT_EQ(h.Count(), 0);
}

// ---- deletion --------------------------------------------------------------------------------

TEST_F(TimerHelperTest, DeletedTimersNeverFireAndTheirSlotsStayIntact) {
  const int a = h.add(60, 0, record());
  const int b = h.add(60, 0, record());
  const int c = h.add(60, 0, record());
  const int far1 = h.add(6010, 0, record());  // wheel 1, reached through the cascade
  const int far2 = h.add(6010, 0, record());
  h.del(b);
  h.del(far1);
  EXPECT_EQ(h.Count(), 3);
  runJiffies(400);
  EXPECT_THAT(calls, ElementsAre(a, c, far2));
  EXPECT_EQ(h.Count(), 0);
}

TEST(TimerHelperRecordTest, DeletedTimersGiveBackTheirRecordsExactlyOnce) {
  // A crowded slot, its list longer than a block, loses three timers in four. Their records
  // come back when the slot is compacted, when the wheel reaches it (directly or through the
  // cascade), or when the firing step passes them, and new timers take them over. A record
  // given back twice, or taken from a live timer, has one serial called twice and another
  // never.
  struct Case {
    const char* name;
    int delay;
    bool deleteWhileFiring;  // by a handler, once the crowd is taken for firing
  };
  for (const Case c : {Case{"wheel 0", 100, false}, Case{"wheel 1, cascaded", 6010, false},
                       Case{"taken for firing", 100, true}}) {
    TimerHelper h;
    h.init();
    std::vector<int> calls, expected, crowd;
    auto record = [&calls](int sn) { return calls.push_back(sn), 0; };
    auto thinOut = [&] {
      for (std::size_t k = 0; k < crowd.size(); ++k) {
        if (k % 4 == 3) {  // the last of every four, so that the list ends with a survivor
          expected.push_back(crowd[k]);
        } else {
          h.del(crowd[k]);
        }
      }
    };
    auto addBatch = [&](int delay) {
      for (int k = 0; k < 600; ++k) expected.push_back(h.add(delay, 0, record));
    };
    if (c.deleteWhileFiring) {
      h.add(c.delay, 0, [&](int) {
        thinOut();
        addBatch(c.delay + 40);
        return 0;
      });
    }
    for (int k = 0; k < 600; ++k) crowd.push_back(h.add(c.delay, 0, record));
    if (!c.deleteWhileFiring) {
      thinOut();
      addBatch(c.delay + 40);
    }
    for (int i = 0; i < 1000 && h.Count() > 0; ++i) h.tick(kJiffy);
    addBatch(20);
    for (int i = 0; i < 10 && h.Count() > 0; ++i) h.tick(kJiffy);
    EXPECT_THAT(calls, ElementsAreArray(expected)) << c.name;
    EXPECT_EQ(h.Count(), 0) << c.name;
  }
}

TEST_F(TimerHelperTest, HandlerDeletingATimerDueInTheSameTickPreventsItsCall) {
  int victim = 0;
  std::vector<int> counts;
  h.add(0, 0, [&](int) {
    counts.push_back(h.Count());  // itself and the two waiting ones
    h.del(victim);
    counts.push_back(h.Count());
    return 0;
  });
  victim = h.add(60, 0, record());
  const int survivor = h.add(60, 0, record());
  h.tick(0.1f);  // jiffies 1 to 4 take both slots
  EXPECT_THAT(calls, ElementsAre(survivor));
  EXPECT_THAT(counts, ElementsAre(3, 2));
  EXPECT_EQ(h.Count(), 0);
}

TEST_F(TimerHelperTest, HandlerDeletingItselfIsDroppedWhateverItReturns) {
  int sn = 0;
  sn = h.add(0, 0, [&](int s) {
    calls.push_back(s);
    h.del(sn);
    return 20;
  });
  h.tick(kJiffy);
  EXPECT_EQ(h.Count(), 0);
  runJiffies(50);
  EXPECT_THAT(calls, ElementsAre(sn));
}

// ---- handler errors and re-entry -----------------------------------------------------------

TEST_F(TimerHelperTest, ThrowingHandlerLeavesTheTickAndTheRestFireNextTick) {
  const int first = h.add(0, 0, record());
  const int failing = h.add(0, 0, [this](int sn) -> int {
    calls.push_back(sn);
    throw std::runtime_error("handler failed");
  });
  const int waiting = h.add(0, 0, record());
  const int repeating = h.add(0, 0, record(20));
  EXPECT_THROW(h.tick(kJiffy), std::runtime_error);
  EXPECT_THAT(calls, ElementsAre(first, failing));
  EXPECT_EQ(h.Count(), 3);  // the failing timer stays counted, though it is in no slot

  h.tick(0.0f);  // a tick without jiffies still calls the ones left waiting
  EXPECT_THAT(calls, ElementsAre(first, failing, waiting, repeating));
  runJiffies(2);
  EXPECT_THAT(calls, ElementsAre(first, failing, waiting, repeating, repeating));

  h.del(failing);
  EXPECT_EQ(h.Count(), 1);
  const int fresh = h.add(0, 0, record());
  runJiffies(40);
  EXPECT_EQ(std::count(calls.begin(), calls.end(), failing), 1);
  EXPECT_EQ(std::count(calls.begin(), calls.end(), fresh), 1);
  EXPECT_EQ(std::count(calls.begin(), calls.end(), repeating), 22);
}

TEST_F(TimerHelperTest, ErrorsInSuccessiveTicksKeepTheWaitingTimersDeletable) {
  auto thrower = [this](int sn) -> int {
    calls.push_back(sn);
    throw std::runtime_error("handler failed");
  };
  const int a = h.add(0, 0, thrower);
  const int b = h.add(0, 0, thrower);
  const int c = h.add(0, 0, record());
  const int d = h.add(0, 0, record());
  EXPECT_THROW(h.tick(kJiffy), std::runtime_error);  // a fails; b, c, d wait
  EXPECT_THROW(h.tick(0.0f), std::runtime_error);    // b fails; c, d wait
  h.del(c);
  h.tick(0.0f);
  EXPECT_THAT(calls, ElementsAre(a, b, d));
  EXPECT_EQ(h.Count(), 2);  // a and b, stranded
  h.del(a);
  h.del(b);
  EXPECT_EQ(h.Count(), 0);
  runJiffies(3);
  EXPECT_THAT(calls, ElementsAre(a, b, d));
}

TEST_F(TimerHelperTest, HandlerThatDeletesItselfAndThrowsIsGone) {
  int sn = 0;
  sn = h.add(0, 0, [&](int) -> int {
    h.del(sn);
    throw std::logic_error("after del");
  });
  EXPECT_THROW(h.tick(kJiffy), std::logic_error);
  EXPECT_EQ(h.Count(), 0);
  runJiffies(3);
}

TEST_F(TimerHelperTest, TickFromInsideAHandlerIsRefused) {
  bool refused = false;
  h.add(0, 0, [&](int) {
    try {
      h.tick(kJiffy);
    } catch (const ruvo::InvalidOperationError&) {
      refused = true;
    }
    return 0;
  });
  h.tick(kJiffy);
  EXPECT_TRUE(refused);
  EXPECT_EQ(h.Jiffies(), 1);
}

TEST_F(TimerHelperTest, ResetFromAHandlerDropsTheOthersTakenInThatTick) {
  h.add(0, 0, [&](int sn) {
    calls.push_back(sn);
    h.Reset();
    return 20;  // lost with the old clock
  });
  h.add(0, 0, record());
  h.tick(0.5f);
  EXPECT_THAT(calls, ElementsAre(1));
  EXPECT_EQ(h.Count(), 0);
  EXPECT_EQ(h.NowMsec(), 0);
  EXPECT_EQ(h.Jiffies(), 0);
  EXPECT_EQ(h.add(0, 0, record()), 1);
  runJiffies(5);
  EXPECT_THAT(calls, ElementsAre(1, 1));
}

TEST_F(TimerHelperTest, ReleaseOrInitFromAHandlerStopsTheTickCleanly) {
  h.add(0, 0, [&](int sn) {
    calls.push_back(sn);
    h.init();  // drops every timer; serials and the clock go on
    return 20;
  });
  h.add(0, 0, record());
  h.tick(kJiffy);
  EXPECT_THAT(calls, ElementsAre(1));
  EXPECT_EQ(h.Count(), 0);
  EXPECT_EQ(h.add(0, 0, record()), 3);
  h.add(0, 0, [&](int) {
    h.release();
    return 20;
  });
  h.tick(kJiffy);
  EXPECT_THAT(calls, ElementsAre(1, 3));
  EXPECT_THROW(h.tick(kJiffy), ruvo::InvalidOperationError);
}

TEST_F(TimerHelperTest, HandlerDestructorMayCallBackIntoTheClock) {
  // A handler's captured state may add a timer when it is destroyed (deleted, finished, or
  // dropped with the clock); the clock must be consistent at that moment.
  struct Reenter {
    TimerHelper* clock = nullptr;
    std::vector<int>* calls = nullptr;
    ~Reenter() {
      if (clock->IsReady()) clock->add(0, 0, [c = calls](int sn) { return c->push_back(sn), 0; });
    }
  };
  auto make = [&] {
    auto state = std::make_shared<Reenter>();
    state->clock = &h;
    state->calls = &calls;
    return [state](int) { return 0; };
  };
  const int deleted = h.add(1000, 0, make());
  h.del(deleted);  // its destructor adds serial 2
  h.add(0, 0, make());  // 3: finishes at the first jiffy, its destructor adds 4
  runJiffies(2);
  EXPECT_THAT(calls, ElementsAre(2, 4));
  h.add(1000, 0, make());  // 5: dropped by init, its destructor adds 6 to the new wheels
  h.init();
  EXPECT_EQ(h.Count(), 1);
  runJiffies(1);
  EXPECT_THAT(calls, ElementsAre(2, 4, 6));
}

// ---- coarse wheels and long frames -----------------------------------------------------------

TEST(TimerHelperWheelTest, CoarseWheelTimersCascadeAndFireNearTheirDeadline) {
  // Delays in wheels 0 to 2 under three frame lengths: each timer is called once, in deadline
  // order, near its deadline.
  const int delays[] = {1400010, 6000, 70000, 5119, 0, 320000};
  for (float frame : {1.0f / 60, 0.25f, 1.0f}) {
    TimerHelper h;
    h.init();
    std::vector<int> order;
    std::vector<int64_t> calledAt(std::size(delays), -1);
    for (std::size_t k = 0; k < std::size(delays); ++k)
      h.add(delays[k], 0, [&, k](int) {
        order.push_back(delays[k]);
        EXPECT_EQ(calledAt[k], -1) << "called twice";
        calledAt[k] = h.NowMsec();
        return 0;
      });
    for (double t = 0; h.Count() > 0 && t < 1500; t += frame) h.tick(frame);
    EXPECT_THAT(order, ElementsAre(0, 5119, 6000, 70000, 320000, 1400010)) << frame;
    // The jiffy grid lags the clock by up to a jiffy and a frame ends up to a frame after its
    // last jiffy; a timer moved into wheel 1 right after a wrap may come one jiffy late.
    const int64_t frameMs = static_cast<int64_t>(frame * 1000);
    for (std::size_t k = 0; k < std::size(delays); ++k) {
      EXPECT_GE(calledAt[k] - delays[k], -(frameMs + 21)) << delays[k] << " at frame " << frame;
      EXPECT_LE(calledAt[k] - delays[k], frameMs + 41) << delays[k] << " at frame " << frame;
    }
  }
}

TEST_F(TimerHelperTest, SingleHugeFrameCountsEveryJiffyAndReachesTheLastWheel) {
  // 4 days in one frame: counted in double precision, where the single-precision loop would
  // stop making progress; the wheel-3 timer and a repeating one are called once each.
  const int far = h.add(340000010, 0, record());
  const int rep = h.add(0, 0, record(20));
  h.tick(345600.0f);
  EXPECT_THAT(calls, ElementsAre(rep, far));
  EXPECT_NEAR(h.Jiffies() * static_cast<double>(kJiffy) + h.PileSecs(), 345600.0, 0.001);
  EXPECT_EQ(h.NowMsec(), 345600000);
  EXPECT_EQ(h.Count(), 1);
}

TEST(TimerHelperWheelTest, EmptyWheelsSkipAheadExactlyLikeJiffyByJiffy) {
  // `skipping` has nothing in its wheels during the long frame and jumps its heads;
  // `stepping` holds a far timer and walks every jiffy. Afterwards both must place and call the
  // same timers at the same jiffies.
  TimerHelper skipping, stepping;
  skipping.init();
  stepping.init();
  const int sentinel = stepping.add(2000000000, 0, [](int) { return 0; });
  skipping.tick(50.37f);
  stepping.tick(50.37f);
  stepping.del(sentinel);
  ASSERT_EQ(skipping.Jiffies(), stepping.Jiffies());
  std::vector<std::pair<int, int64_t>> seen[2];
  TimerHelper* clocks[2] = {&skipping, &stepping};
  for (int c = 0; c < 2; ++c)
    for (int delay : {0, 15, 5110, 6010, 70010, 1400010})
      clocks[c]->add(delay, 0, [&, c, delay](int) {
        seen[c].emplace_back(delay, clocks[c]->Jiffies());
        return 0;
      });
  for (int i = 0; i < 6000; ++i) {
    skipping.tick(0.25f);
    stepping.tick(0.25f);
  }
  EXPECT_EQ(seen[0].size(), 6u);
  EXPECT_EQ(seen[0], seen[1]);
}

}  // namespace
}  // namespace Ruvo
