/*
 * Runs timed steps, which are callbacks that return what to wait for next, against an engine
 * advanced in frames of 1/60 s. StartTimedStep calls the step once at once, in frame 0 if no frame
 * has run; after that the scheduler resumes it at the end of a frame, when its wait is over, until
 * it returns Done, is stopped or throws. Steps belong to the component that started them and end
 * with it or when its object is deactivated. Most checks compare frame numbers or call counts, so
 * the first immediate call has to be included in each sum.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "common/errors.h"
#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/timed_step/timed_step_scheduler.h"

namespace ruvo::engine {
namespace {

using ::testing::ElementsAre;

// Logs "update <frame>" and "late <frame>" so steps can be placed in the frame's order.
class Ticker : public Component {
 public:
  // Only the address is kept, so the vector must outlive the frames in which this component is
  // updated.
  explicit Ticker(std::vector<std::string>& log) : log_(&log) {}

 protected:
  void Update() override { Write("update"); }
  void LateUpdate() override { Write("late"); }

 private:
  void Write(const char* what) {
    log_->push_back(std::string(what) + " " + std::to_string(GetEngine().GetTime().FrameCount()));
  }
  std::vector<std::string>* log_;
};

class TimedStepTest : public ::testing::Test {
 protected:
  // Members are initialised in the order of their declaration: owner is built through scene, which
  // comes from engine, and is given log, so it has to stay last.
  TimedStepTest() : owner(*scene.CreateGameObject("owner").AddComponent<Ticker>(log)) {}
  std::int64_t FrameNow() const { return engine.GetTime().FrameCount(); }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) engine.Step(1.0f / 60.0f);
  }

  Engine engine;
  Scene& scene = engine.GetScene();
  std::vector<std::string> log;
  Ticker& owner;
};

TEST_F(TimedStepTest, StepsWaitSecondsFramesAndConditionsAtTheEndOfTheFrame) {
  std::vector<std::int64_t> resumed;
  bool ready = false;
  int stage = 0;
  owner.StartTimedStep([&]() -> StepWait {
    resumed.push_back(FrameNow());
    switch (stage++) {
      case 0:
        return StepWait::Seconds(0.5f);
      case 1:
        return StepWait::Frames(2);
      case 2:
        return StepWait::Until([&] { return ready; });
      case 3:
        return StepWait::Seconds(0.0f);  // the next frame
      default:
        return StepWait::Done();
    }
  });
  EXPECT_THAT(resumed, ElementsAre(0));  // the first advance runs at once
  Frames(29);
  // 29 frames make about 0.483 s, still short of the 0.5 s asked for; the 30th frame completes it.
  EXPECT_EQ(resumed.size(), 1u);
  Frames(1);
  EXPECT_THAT(resumed, ElementsAre(0, 30));
  Frames(2);
  EXPECT_THAT(resumed, ElementsAre(0, 30, 32));
  Frames(3);
  // Frames 33 to 35 test the condition and find it false. Once ready is set, frame 36 resumes the
  // step, and its wait of 0 seconds then ends in frame 37, not again in 36.
  EXPECT_EQ(resumed.size(), 3u);
  ready = true;
  Frames(1);
  Frames(1);
  EXPECT_THAT(resumed, ElementsAre(0, 30, 32, 36, 37));
  EXPECT_EQ(engine.GetTimedSteps().Count(), 0u);

  // Within a frame, a step resumes after the updates and late updates.
  log.clear();
  // The flag lives inside the lambda, which is why it is mutable. The first call only waits, so
  // the log entry comes from a resumed step in frame 38, after the 37 frames already run.
  owner.StartTimedStep([&, first = true]() mutable -> StepWait {
    if (first) {
      first = false;
      return StepWait::NextFrame();
    }
    log.push_back("step " + std::to_string(FrameNow()));
    return StepWait::Done();
  });
  Frames(1);
  EXPECT_THAT(log, ElementsAre("update 38", "late 38", "step 38"));
}

TEST_F(TimedStepTest, AStepStartedByAResumedStepRunsAtOnceThenWaitsForTheNextPass) {
  std::vector<std::string> order;
  owner.StartTimedStep([&, stage = 0]() mutable -> StepWait {
    if (stage++ == 0) return StepWait::NextFrame();
    order.push_back("outer " + std::to_string(FrameNow()));
    // The inner step captures none of the outer step's own state, since it runs again in frame 2,
    // after the outer one has returned Done.
    owner.StartTimedStep([&, inner = 0]() mutable -> StepWait {
      order.push_back("inner " + std::to_string(FrameNow()));
      return ++inner < 2 ? StepWait::NextFrame() : StepWait::Done();
    });
    return StepWait::Done();
  });
  Frames(3);
  // The inner step is added during the pass of frame 1 and waits for the next frame, so that same
  // pass must not resume it: its second call falls in frame 2. The third frame adds nothing.
  EXPECT_THAT(order, ElementsAre("outer 1", "inner 1", "inner 2"));
}

TEST_F(TimedStepTest, ScaledTimeCountsAndATimeScaleOfZeroHoldsSecondsButNotFrames) {
  int secondsSteps = 0;
  int frameSteps = 0;
  owner.StartTimedStep([&]() -> StepWait {
    ++secondsSteps;
    return StepWait::Seconds(0.1f);
  });
  owner.StartTimedStep([&]() -> StepWait {
    ++frameSteps;
    return StepWait::NextFrame();
  });
  engine.GetTime().SetTimeScale(0.0f);
  Frames(10);
  EXPECT_EQ(secondsSteps, 1);
  // One immediate call plus one for each of the 10 frames. Those frames added no game time, so the
  // 0.1 s wait has not moved at all.
  EXPECT_EQ(frameSteps, 11);
  engine.GetTime().SetTimeScale(2.0f);
  // At a scale of 2 each frame adds 2/60 s, so three frames reach the 0.1 s.
  Frames(3);  // 0.1 s of game time
  EXPECT_EQ(secondsSteps, 2);
}

TEST_F(TimedStepTest, StepsStopWithTheirObjectButNotWithTheComponentsOwnFlag) {
  int calls = 0;
  auto counting = [&]() -> StepWait {
    ++calls;
    return StepWait::NextFrame();
  };
  TimedStepHandle h = owner.StartTimedStep(counting);
  owner.SetEnabled(false);
  Frames(2);
  // One call at the start and two in the frames, although the component was disabled before them.
  EXPECT_EQ(calls, 3);
  EXPECT_TRUE(engine.GetTimedSteps().IsRunning(h));

  owner.GetGameObject().SetActive(false);
  owner.GetGameObject().SetActive(true);  // back within the same frame: still stopped
  Frames(2);
  EXPECT_EQ(calls, 3);
  EXPECT_FALSE(engine.GetTimedSteps().IsRunning(h));
  EXPECT_FALSE(owner.StopTimedStep(h));

  // Destroyed with the component, and stopped on request.
  GameObject& other = scene.CreateGameObject("other");
  auto* second = other.AddComponent<Ticker>(log);
  second->StartTimedStep(counting);
  TimedStepHandle kept = owner.StartTimedStep(counting);
  // Destroy comes before the frame runs, so the step of second gets no further call: 3 earlier
  // calls, 2 first advances and 1 from the kept step make 6.
  Object::Destroy(second);
  Frames(1);
  EXPECT_EQ(calls, 6);  // the two first advances and the kept step's
  EXPECT_TRUE(owner.StopTimedStep(kept));
  Frames(1);
  EXPECT_EQ(calls, 6);
  EXPECT_EQ(engine.GetTimedSteps().Count(), 0u);

  // A step started on an inactive object is refused.
  other.SetActive(false);
  EXPECT_THROW(other.AddComponent<Ticker>(log)->StartTimedStep(counting), InvalidOperationError);
  EXPECT_THROW(owner.StartTimedStep(nullptr), ArgumentError);
}

TEST_F(TimedStepTest, AStepStoppingItselfOrFailingEndsWithoutHarmingOthers) {
  std::vector<std::string> errors;
  engine.SetErrorHandler([&](const CallbackError& e) { errors.push_back(e.message); });
  TimedStepHandle self;
  int selfCalls = 0;
  self = owner.StartTimedStep([&]() -> StepWait {
    // self is still empty during the first advance, because StartTimedStep has not returned yet,
    // so the step can stop itself only from its second call on. The NextFrame it returns
    // afterwards does not revive it.
    if (++selfCalls == 2) owner.StopTimedStep(self);
    return StepWait::NextFrame();
  });
  int failing = 0;
  owner.StartTimedStep([&]() -> StepWait {
    if (++failing == 2) throw std::runtime_error("step failed");
    return StepWait::NextFrame();
  });
  owner.StartTimedStep([&]() -> StepWait {
    return StepWait::Until([]() -> bool { throw std::runtime_error("condition failed"); });
  });
  int survivor = 0;
  owner.StartTimedStep([&]() -> StepWait {
    ++survivor;
    return StepWait::NextFrame();
  });
  owner.StartTimedStep([]() -> StepWait { return StepWait::Frames(-1); });
  Frames(3);
  EXPECT_EQ(selfCalls, 2);
  EXPECT_EQ(failing, 2);
  EXPECT_EQ(survivor, 4);
  // The negative frame count fails in the immediate first advance, before a frame has run, so it
  // is reported first. The other two fail in frame 1, in the order in which they were started.
  EXPECT_THAT(errors, ElementsAre(::testing::HasSubstr("-1 frames"), "step failed",
                                  "condition: condition failed"));
  EXPECT_EQ(engine.GetTimedSteps().Count(), 1u);
}

}  // namespace
}  // namespace ruvo::engine
