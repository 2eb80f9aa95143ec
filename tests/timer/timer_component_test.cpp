/*
 * Runs a TimerComponent inside a real engine and checks how its scaled and unscaled clocks behave
 * across whole frames. Timers are added through the component, eng.Step moves time on, and the
 * handlers append tags to a shared list whose order shows which clock ticked first. Exceptions
 * that leave a handler end up in a second list through the engine's error handler, so a test can
 * step past a failing frame and look at the next one.
 */
#include "timer/timer_component.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/game_object.h"
#include "framework/service/service_list.h"

namespace Ruvo {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

class TimerComponentTest : public ::testing::Test {
 protected:
  TimerComponentTest() {
    eng.SetErrorHandler([this](const ruvo::engine::CallbackError& e) {
      errors.push_back(e.message);
    });
  }
  // Records `tag` and returns `next`.
  TimerHandler log(std::string tag, int next = 0) {
    // Captures the tag by value because the handler runs long after log() has returned. The result
    // is the delay to the next call: 0 ends the timer, 100 repeats it.
    return [this, tag, next](int) {
      calls.push_back(tag);
      return next;
    };
  }

  ruvo::engine::Engine eng;
  // Must stay declared after eng, since its initializer already uses the engine's scene.
  TimerComponent* timers =
      eng.GetScene().CreateGameObject("Timer").AddComponent<TimerComponent>();
  std::vector<std::string> errors;
  std::vector<std::string> calls;
};

TEST_F(TimerComponentTest, ServiceTicksScaledThenUnscaledWithTheHostComponents) {
  EXPECT_EQ(ruvo::framework::ServiceList::Get<TimerComponent>(), timers);
  EXPECT_EQ(timers->UpdatePhase(), ruvo::engine::FramePhase::HostComponents);
  EXPECT_EQ(timers->Add(100, 0, log("scaled")), 1);
  EXPECT_EQ(timers->AddUnscaled(100, 0, log("unscaled")), 1);  // each clock has its serials
  eng.Step(0.05f);
  EXPECT_TRUE(calls.empty());
  // The clocks reach 150 ms, which is 7 whole jiffies of 20 ms; a 100 ms delay is taken at jiffy
  // 100 / 20 + 1 = 6.
  eng.Step(0.1f);
  EXPECT_THAT(calls, ElementsAre("scaled", "unscaled"));
  EXPECT_NEAR(timers->Helper().NowMsec(), 150, 1);
  EXPECT_NEAR(timers->UnscaledHelper().NowMsec(), 150, 1);
  EXPECT_TRUE(errors.empty());
}

TEST_F(TimerComponentTest, TimeScaleZeroStopsOnlyTheScaledClock) {
  eng.GetTime().SetTimeScale(0.0f);
  timers->Add(0, 0, log("scaled"));
  timers->AddUnscaled(0, 0, log("unscaled", 100));
  for (int i = 0; i < 60; ++i) eng.Step(1.0f / 60);
  EXPECT_EQ(timers->Helper().NowMsec(), 0);
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "scaled"), 0);
  // A 100 ms repeat comes round every 6 jiffies, so calls fall on jiffies 1, 7, ... 49: nine
  // within the simulated second.
  EXPECT_GE(std::count(calls.begin(), calls.end(), "unscaled"), 9);
  eng.GetTime().SetTimeScale(2.0f);
  // 0.05 s at scale 2 is 100 ms of scaled time, enough for the zero-delay timer that has waited
  // since the scale was 0.
  eng.Step(0.05f);
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "scaled"), 1);
  EXPECT_NEAR(timers->Helper().NowMsec(), 100, 1);
}

TEST_F(TimerComponentTest, DeleteActsOnItsOwnClockAndIgnoresWhatIsNotLive) {
  const int s = timers->Add(20, 0, log("scaled"));
  const int u = timers->AddUnscaled(20, 0, log("unscaled"));
  // Equal serials are the point of this test: a delete sent to the wrong clock would remove a live
  // timer there.
  ASSERT_EQ(s, u);
  timers->Delete(s);
  timers->Delete(99);
  timers->DeleteUnscaled(-1);
  EXPECT_EQ(timers->Helper().Count(), 0);
  EXPECT_EQ(timers->UnscaledHelper().Count(), 1);
  eng.Step(0.1f);
  EXPECT_THAT(calls, ElementsAre("unscaled"));
  timers->DeleteUnscaled(u);  // finished already
  EXPECT_EQ(timers->UnscaledHelper().Count(), 0);
}

TEST_F(TimerComponentTest, DeleteAllRestartsSerialsAndBothClocks) {
  timers->Add(500, 0, log("old scaled"));
  timers->AddUnscaled(500, 0, log("old unscaled"));
  timers->Add(0, 0, log("done"));
  eng.Step(0.1f);
  timers->DeleteAll();
  EXPECT_EQ(timers->Helper().Count(), 0);
  EXPECT_EQ(timers->UnscaledHelper().Count(), 0);
  EXPECT_EQ(timers->Helper().NowMsec(), 0);
  EXPECT_EQ(timers->UnscaledHelper().NowMsec(), 0);
  // Without the restart the next serials would be 3 and 2.
  EXPECT_EQ(timers->Add(0, 0, log("new scaled")), 1);
  EXPECT_EQ(timers->AddUnscaled(0, 0, log("new unscaled")), 1);
  // One second runs well past 500 ms, so a surviving old timer would show up in the list.
  for (int i = 0; i < 60; ++i) eng.Step(1.0f / 60);
  EXPECT_THAT(calls, ElementsAre("done", "new scaled", "new unscaled"));
}

TEST_F(TimerComponentTest, DeleteAllFromAHandlerDropsTheOthersOfThatTick) {
  timers->Add(0, 0, [this](int) {
    calls.push_back("deleter");
    timers->DeleteAll();
    return 20;
  });
  timers->Add(0, 0, log("same tick"));
  timers->AddUnscaled(0, 0, log("unscaled"));
  eng.Step(0.05f);
  // The unscaled timer is gone too, because the scaled tick that ran the deleter comes first in
  // the frame.
  EXPECT_THAT(calls, ElementsAre("deleter"));
  EXPECT_EQ(timers->Helper().Count(), 0);
  EXPECT_EQ(timers->UnscaledHelper().Count(), 0);
  EXPECT_EQ(timers->Add(0, 0, log("after")), 1);
  eng.Step(0.05f);
  EXPECT_THAT(calls, ElementsAre("deleter", "after"));
}

TEST_F(TimerComponentTest, TimerCountIsTakenBeforeEachScaledTick) {
  std::vector<int> seen;
  for (int i = 0; i < 3; ++i)
    timers->Add(0, 0, [&](int) {
      // Reads the count stored before the tick, so it stays 3 while the one-shots finish one by
      // one.
      seen.push_back(timers->TimerCount());
      return 0;
    });
  EXPECT_EQ(timers->TimerCount(), 0);
  eng.Step(0.05f);
  EXPECT_THAT(seen, ElementsAre(3, 3, 3));
  EXPECT_EQ(timers->TimerCount(), 3);  // refreshed at the next frame
  eng.Step(0.05f);
  EXPECT_EQ(timers->TimerCount(), 0);
}

TEST_F(TimerComponentTest, ScaledErrorLeavesTheFrameAndTheUnscaledClockCatchesUpNextFrame) {
  // The explicit int return type is needed, as a body that just throws would deduce void.
  const int failing = timers->Add(0, 0, [](int) -> int { throw std::runtime_error("boom"); });
  timers->Add(0, 0, log("scaled after"));
  timers->AddUnscaled(0, 0, log("unscaled"));
  eng.Step(0.1f);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_THAT(errors[0], HasSubstr("boom"));
  EXPECT_TRUE(calls.empty());                           // the error left the frame's update
  EXPECT_EQ(timers->UnscaledHelper().NowMsec(), 0);  // not ticked in that frame

  eng.Step(0.1f);
  // The unscaled clock ticks first with both frames' time; then the scaled one goes on with the
  // timer left waiting.
  EXPECT_THAT(calls, ElementsAre("unscaled", "scaled after"));
  EXPECT_NEAR(timers->UnscaledHelper().NowMsec(), 200, 1);
  EXPECT_NEAR(timers->Helper().NowMsec(), 200, 1);
  EXPECT_EQ(timers->Helper().Count(), 1);  // the failing timer stays counted
  timers->Delete(failing);
  EXPECT_EQ(timers->Helper().Count(), 0);
  EXPECT_EQ(errors.size(), 1u);
}

TEST_F(TimerComponentTest, ErrorsInEveryFrameDoNotStarveEitherClock) {
  // A scaled timer that fails and sets up a new failing one each time, and an unscaled timer
  // that itself fails every other call.
  std::function<int(int)> thrower = [&](int) -> int {
    // Adds its successor before throwing, because a timer whose handler threw is not scheduled
    // again.
    timers->Add(0, 0, thrower);
    throw std::runtime_error("scaled failure");
  };
  timers->Add(0, 0, thrower);
  int beats = 0;
  std::function<int(int)> flaky = [&](int) -> int {
    // Even-numbered calls fail and leave a replacement behind; odd ones return 20 and repeat
    // normally.
    if (++beats % 2 == 0) {
      timers->AddUnscaled(0, 0, flaky);
      throw std::runtime_error("unscaled failure");
    }
    return 20;
  };
  timers->AddUnscaled(0, 0, flaky);
  const int frames = 40;
  for (int i = 0; i < frames; ++i) {
    eng.Step(0.05f);
    // Neither clock is ever more than one frame behind the engine.
    const double engineMs = eng.GetTime().UnscaledTime() * 1000;
    // 51 is one 50 ms frame plus 1 ms for rounding.
    ASSERT_GE(timers->Helper().NowMsec(), engineMs - 51) << "frame " << i;
    ASSERT_GE(timers->UnscaledHelper().NowMsec(), engineMs - 51) << "frame " << i;
  }
  EXPECT_GE(errors.size(), static_cast<std::size_t>(frames));
  EXPECT_GE(beats, frames / 2);
}

}  // namespace
}  // namespace Ruvo
