/*
 * Drives an engine by hand, one frame at a time, and checks what components and hooks observe.
 * Probe components and hooks write labels, time values and application events into vectors, which
 * the tests compare after Step or RunFixed returns. Step takes the frame length from the caller,
 * while RunFixed runs a number of frames of fixed length. The covered rules are the order of
 * phases, hook removal and errors, scaled and fixed time, pausing, and which engine counts as
 * current.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/errors.h"
#include "engine/engine.h"
#include "engine/game_object.h"

namespace ruvo::engine {
namespace {

using ::testing::ElementsAre;
using Log = std::vector<std::string>;

// Writes its label to a shared log on Update, and the label with ".Late" on LateUpdate, so one log
// shows the order across components and hooks.
class PhaseProbe : public Component {
 public:
  // Keeps a reference to the log, which must therefore outlive the component.
  PhaseProbe(Log& log, std::string label, FramePhase phase)
      : log_(log), label_(std::move(label)), phase_(phase) {}
  // Chooses the phase for Update alone; LateUpdate runs in the Late phase whatever this returns.
  FramePhase UpdatePhase() const override { return phase_; }

 protected:
  void Update() override { log_.push_back(label_); }
  void LateUpdate() override { log_.push_back(label_ + ".Late"); }

 private:
  Log& log_;
  std::string label_;
  FramePhase phase_;
};

// Records the time values each hook sees.
class Clock : public Component {
 public:
  std::vector<float> deltas, fixed_deltas;
  std::vector<double> fixed_times;
  std::vector<bool> focus, pause;
  int quits = 0;

 protected:
  void Update() override { deltas.push_back(GetEngine().GetTime().DeltaTime()); }
  void FixedUpdate() override {
    // Inside FixedUpdate, DeltaTime is expected to give the fixed step and not the length of the
    // frame.
    fixed_deltas.push_back(GetEngine().GetTime().DeltaTime());
    fixed_times.push_back(GetEngine().GetTime().ScaledTime());
  }
  void OnApplicationQuit() override { ++quits; }
  void OnApplicationFocus(bool f) override { focus.push_back(f); }
  void OnApplicationPause(bool p) override { pause.push_back(p); }
};

// The log is declared before the engine and so destroyed after it, which keeps the probes'
// references valid. The other members refer to parts of the engine and need it built first.
class FrameLoopTest : public ::testing::Test {
 protected:
  Log log;
  Engine engine;
  Scene& scene = engine.GetScene();
  FrameLoop& loop = engine.GetFrameLoop();
  Time& time = engine.GetTime();
};

TEST_F(FrameLoopTest, PhasesRunInOrderWithTheirComponentsThenHooks) {
  GameObject& go = scene.CreateGameObject("go");
  // Added out of phase order; creation order counts only within a phase.
  go.AddComponent<PhaseProbe>(log, "script1", FramePhase::ScriptObjects);
  go.AddComponent<PhaseProbe>(log, "input", FramePhase::Input);
  go.AddComponent<PhaseProbe>(log, "late", FramePhase::Late);
  go.AddComponent<PhaseProbe>(log, "host", FramePhase::HostComponents);
  go.AddComponent<PhaseProbe>(log, "script2", FramePhase::ScriptObjects);
  // One hook per phase, each also checking that the loop reports that phase as current while the
  // hook runs.
  for (std::size_t p = 0; p < kFramePhaseCount; ++p) {
    auto phase = static_cast<FramePhase>(p);
    loop.AddHook(phase, [this, phase] {
      log.push_back("hook:" + std::string(FramePhaseName(phase)));
      EXPECT_EQ(loop.CurrentPhase(), phase);
    });
  }
  engine.Step(0.1f);
  // In each phase the components come before the hook. In Late, the Update of "late" runs first,
  // then LateUpdate of all five probes in creation order: script1, input, late, host, script2.
  // FrameworkServices has no probe, so just its hook appears.
  EXPECT_THAT(log, ElementsAre("input", "hook:Input", "hook:FrameworkServices", "host",
                               "hook:HostComponents", "script1", "script2", "hook:ScriptObjects",
                               "late", "script1.Late", "input.Late", "late.Late", "host.Late",
                               "script2.Late", "hook:Late", "hook:TimedSteps", "hook:EndOfFrame"));
  EXPECT_FALSE(loop.InFrame());
}

TEST_F(FrameLoopTest, HooksCanBeRemovedAlsoFromInsideAHook) {
  int a = 0, b = 0;
  FrameLoop::HookHandle hb;
  // The lambda captures both handles by reference. They are assigned before the first Step runs
  // it, so it sees the final values.
  FrameLoop::HookHandle ha = loop.AddHook(FramePhase::Late, [&] {
    ++a;
    loop.RemoveHook(ha);  // removes itself while running
    loop.RemoveHook(hb);  // and a later one of the same pass
  });
  hb = loop.AddHook(FramePhase::Late, [&] { ++b; });
  engine.Step(0.1f);
  engine.Step(0.1f);
  EXPECT_EQ(a, 1);
  EXPECT_EQ(b, 0);
  // Removing a hook that is already gone, or an empty handle, returns false and does not throw.
  EXPECT_FALSE(loop.RemoveHook(ha));
  EXPECT_FALSE(loop.RemoveHook(FrameLoop::HookHandle{}));
  EXPECT_THROW(loop.AddHook(FramePhase::Input, nullptr), ArgumentError);

  // A hook added in its own phase's pass waits for the next frame.
  int added = 0;
  // Without this flag the outer hook would add another inner hook in every frame, and the count
  // after the second Step would not show which frame's hook ran.
  bool once = false;
  loop.AddHook(FramePhase::TimedSteps, [&] {
    if (once) return;
    once = true;
    loop.AddHook(FramePhase::TimedSteps, [&] { ++added; });
  });
  engine.Step(0.1f);
  EXPECT_EQ(added, 0);
  engine.Step(0.1f);
  EXPECT_EQ(added, 1);
}

TEST_F(FrameLoopTest, HookErrorsAreReported) {
  std::vector<std::string> errors;
  engine.SetErrorHandler([&](const CallbackError& e) { errors.push_back(e.message); });
  int after = 0;
  // The exception is turned into an error report with the phase name in front, and the next hook
  // of the same phase still runs.
  loop.AddHook(FramePhase::FrameworkServices, [] { throw std::runtime_error("bad service"); });
  loop.AddHook(FramePhase::FrameworkServices, [&] { ++after; });
  engine.Step(0.1f);
  EXPECT_THAT(errors, ElementsAre("FrameworkServices hook: bad service"));
  EXPECT_EQ(after, 1);
}

TEST_F(FrameLoopTest, TimeScaleAffectsScaledValuesOnly) {
  Clock* clock = scene.CreateGameObject("clock").AddComponent<Clock>();
  engine.Step(0.5f);
  EXPECT_FLOAT_EQ(time.DeltaTime(), 0.5f);
  time.SetTimeScale(0.5f);
  engine.Step(0.5f);
  EXPECT_FLOAT_EQ(time.DeltaTime(), 0.25f);
  EXPECT_FLOAT_EQ(time.UnscaledDeltaTime(), 0.5f);
  time.SetTimeScale(0.0f);
  engine.Step(0.5f);
  EXPECT_THAT(clock->deltas, ElementsAre(0.5f, 0.25f, 0.0f));
  // Scaled time is 0.5 + 0.25 + 0 = 0.75, while unscaled time adds 0.5 for each of the three
  // frames. A frame at scale 0 still counts as a frame.
  EXPECT_DOUBLE_EQ(time.ScaledTime(), 0.75);
  EXPECT_DOUBLE_EQ(time.UnscaledTime(), 1.5);
  EXPECT_EQ(time.FrameCount(), 3);
  EXPECT_THROW(time.SetTimeScale(-1.0f), ArgumentOutOfRangeError);
  EXPECT_THROW(time.SetTimeScale(std::numeric_limits<float>::quiet_NaN()), ArgumentOutOfRangeError);
  // The refused values left the last valid scale in place.
  EXPECT_FLOAT_EQ(time.TimeScale(), 0.0f);
  EXPECT_THROW(engine.Step(-0.1f), ArgumentOutOfRangeError);
  EXPECT_THROW(engine.Step(std::numeric_limits<float>::infinity()), ArgumentOutOfRangeError);
  EXPECT_THROW(time.SetFixedDeltaTime(0.0f), ArgumentOutOfRangeError);
}

TEST_F(FrameLoopTest, FixedStepsFollowScaledTime) {
  Clock* clock = scene.CreateGameObject("clock").AddComponent<Clock>();
  engine.RunFixed(3);  // one fixed step per fixed-length frame
  EXPECT_EQ(clock->fixed_deltas.size(), 3u);
  EXPECT_FLOAT_EQ(clock->fixed_deltas[0], time.FixedDeltaTime());
  time.SetTimeScale(0.5f);
  // Each frame adds half a fixed step of scaled time, so four frames yield two steps and the total
  // goes from 3 to 5.
  engine.RunFixed(4);  // half speed: every other frame
  EXPECT_EQ(clock->fixed_deltas.size(), 5u);
  time.SetTimeScale(0.0f);
  engine.RunFixed(10);  // stopped time: no fixed steps
  EXPECT_EQ(clock->fixed_deltas.size(), 5u);
  time.SetTimeScale(1.0f);
  engine.Step(10.0f);  // a stall is capped at MaximumDeltaTime worth of steps
  // Adding 0.5 before the cast rounds to the nearest whole number; a quotient of 19.9999 from
  // float division would otherwise be cut to 19.
  std::size_t cap =
      static_cast<std::size_t>(time.MaximumDeltaTime() / time.FixedDeltaTime() + 0.5f);
  EXPECT_EQ(clock->fixed_deltas.size(), 5u + cap);
  engine.RunFixed(1);
  EXPECT_EQ(clock->fixed_deltas.size(), 6u + cap);  // the dropped time is not replayed
  // Steps stay evenly spaced even across the slowdown, the stop and the stall, so the time dropped
  // by the cap leaves no gap in the time FixedUpdate sees.
  for (std::size_t i = 1; i < clock->fixed_times.size(); ++i) {
    EXPECT_NEAR(clock->fixed_times[i] - clock->fixed_times[i - 1], time.FixedDeltaTime(), 1e-6);
  }
  EXPECT_THROW(engine.RunFixed(-1), ArgumentOutOfRangeError);
}

TEST_F(FrameLoopTest, PauseStopsFramesAndApplicationHooksReachActiveComponents) {
  Clock* clock = scene.CreateGameObject("clock").AddComponent<Clock>();
  GameObject& hidden = scene.CreateGameObject("hidden");
  hidden.SetActive(false);
  // Added to an inactive object, so it must receive none of the application events below.
  Clock* sleeping = hidden.AddComponent<Clock>();
  engine.Step(0.1f);

  engine.SetPaused(true);
  engine.SetPaused(true);  // no change, no call
  EXPECT_TRUE(engine.GetApplication().IsPaused());
  // A paused engine refuses the frame by returning false: no Update runs and the frame count stays
  // at 1.
  EXPECT_FALSE(engine.Step(0.1f));
  EXPECT_EQ(clock->deltas.size(), 1u);
  EXPECT_EQ(time.FrameCount(), 1);
  engine.SetPaused(false);
  EXPECT_TRUE(engine.Step(0.1f));
  EXPECT_EQ(clock->deltas.size(), 2u);

  engine.SetFocus(false);
  engine.SetFocus(true);
  engine.Quit();
  engine.Quit();
  EXPECT_THAT(clock->pause, ElementsAre(true, false));
  EXPECT_THAT(clock->focus, ElementsAre(false, true));
  EXPECT_EQ(clock->quits, 1);
  EXPECT_TRUE(engine.GetApplication().IsQuitting());
  EXPECT_TRUE(sleeping->pause.empty());
  EXPECT_EQ(sleeping->quits, 0);
}

// Calls Step from a hook of a running frame. The inner call must throw without counting a frame,
// and the outer frame then completes, leaving a count of 1.
TEST_F(FrameLoopTest, StepInsideAFrameIsRefused) {
  bool refused = false;
  loop.AddHook(FramePhase::Input, [&] {
    try {
      engine.Step(0.1f);
    } catch (const InvalidOperationError&) {
      refused = true;
    }
  });
  engine.Step(0.1f);
  EXPECT_TRUE(refused);
  EXPECT_EQ(time.FrameCount(), 1);
}

// Uses no fixture, since a fixture's engine would already be current. Engines nest by scope here:
// the newest live one is current, and destroying it hands the role back to the one before.
TEST(EngineInstances, CurrentFollowsTheLiveEngines) {
  EXPECT_EQ(Engine::Current(), nullptr);
  {
    Engine first;
    EXPECT_EQ(Engine::Current(), &first);
    {
      Engine second;
      EXPECT_EQ(Engine::Current(), &second);
      // Changes one engine's time and layers, so that the fresh engine at the end would reveal any
      // state shared between instances.
      second.GetTime().SetTimeScale(0.0f);
      second.GetLayers().SetLayerName(8, "Grid");
    }
    EXPECT_EQ(Engine::Current(), &first);
  }
  EXPECT_EQ(Engine::Current(), nullptr);
  Engine fresh;  // nothing carried over
  EXPECT_FLOAT_EQ(fresh.GetTime().TimeScale(), 1.0f);
  EXPECT_EQ(fresh.GetLayers().NameToLayer("Grid"), -1);
  EXPECT_EQ(fresh.GetTime().FrameCount(), 0);
}

}  // namespace
}  // namespace ruvo::engine
