#include "engine/effects/particle_system.h"

#include <gtest/gtest.h>

#include <limits>

#include "common/errors.h"
#include "engine/effects/particle_system_renderer.h"
#include "engine/engine.h"
#include "engine/game_object.h"

namespace ruvo::engine {
namespace {

class ParticleSystemTest : public ::testing::Test {
 protected:
  // A one-shot system: 0.5 s delay, 2 s of emission, particles living 1.5 s, so emitting
  // until 2.5 s and alive until 4 s.
  ParticleSystem& OneShot(GameObject& go) {
    ParticleSystem* ps = go.AddComponent<ParticleSystem>();
    ps->SetLoop(false);
    ps->SetDuration(2.0f);
    ps->SetStartDelay(0.5f);
    ps->SetStartLifetime(1.5f);
    return *ps;
  }
  // Runs to frame `frame` (counted from the fixture's start).
  void RunTo(int frame) {
    engine.RunFixed(frame - framesRun);
    framesRun = frame;
  }

  Engine engine;
  Scene& scene = engine.GetScene();
  int framesRun = 0;
};

TEST_F(ParticleSystemTest, AOneShotSystemEmitsForItsDurationAndLivesOnForTheLifetime) {
  GameObject& go = scene.CreateGameObject("hit");
  ParticleSystem& ps = OneShot(go);
  EXPECT_FLOAT_EQ(ps.StartDelayAtTime0() + ps.StartLifetimeAtTime0(), 2.0f);
  const struct {
    int frame;
    bool playing, emitting, alive;
  } steps[] = {
      {0, true, true, true},       // played on awake
      {20, true, true, true},      // in the start delay
      {149, true, true, true},     // 2.48 s
      {151, true, false, true},    // 2.52 s: emission over, particles alive
      {239, true, false, true},    // 3.98 s
      {241, false, false, false},  // 4.02 s: the last particles died; stopped by itself
      {400, false, false, false},
  };
  for (const auto& s : steps) {
    RunTo(s.frame);
    EXPECT_EQ(ps.IsPlaying(), s.playing) << s.frame;
    EXPECT_EQ(ps.IsEmitting(), s.emitting) << s.frame;
    EXPECT_EQ(ps.IsAlive(), s.alive) << s.frame;
  }
  EXPECT_FLOAT_EQ(ps.Time(), 2.0f);  // held at the duration
  EXPECT_TRUE(ps.IsStopped());

  ps.Play();  // starts over from 0
  EXPECT_DOUBLE_EQ(ps.SimulationTime(), 0.0);
  EXPECT_TRUE(ps.IsAlive());
}

TEST_F(ParticleSystemTest, TheLastParticlesDieALifetimeAfterEmissionEndsNotAfterItsFrame) {
  GameObject& go = scene.CreateGameObject("hit");
  ParticleSystem& ps = OneShot(go);
  ps.SetStartDelay(0.51f);      // emission ends at 2.51 s, inside frame 151
  ps.SetStartLifetime(1.505f);  // so the last particles die at 4.015 s, inside frame 241
  RunTo(240);
  EXPECT_TRUE(ps.IsAlive());
  RunTo(241);
  EXPECT_FALSE(ps.IsAlive());
}

TEST_F(ParticleSystemTest, ALoopingSystemLivesUntilStoppedAndItsParticlesDie) {
  GameObject& go = scene.CreateGameObject("fire");
  ParticleSystem& ps = *go.AddComponent<ParticleSystem>();
  ps.SetDuration(2.0f);
  ps.SetStartLifetime(1.0f);
  RunTo(210);  // 3.5 s
  EXPECT_TRUE(ps.IsEmitting());
  EXPECT_NEAR(ps.Time(), 1.5f, 1e-3f);  // wrapped by the duration

  ps.Stop();
  EXPECT_FALSE(ps.IsPlaying());
  EXPECT_FALSE(ps.IsEmitting());
  EXPECT_TRUE(ps.IsAlive());  // its particles live out their second
  RunTo(268);
  EXPECT_TRUE(ps.IsAlive());
  RunTo(272);
  EXPECT_FALSE(ps.IsAlive());

  ps.Play();
  RunTo(280);
  EXPECT_TRUE(ps.IsAlive());
  ps.Stop(true, ParticleSystemStopBehavior::StopEmittingAndClear);
  EXPECT_FALSE(ps.IsAlive());
}

TEST_F(ParticleSystemTest, PausingFreezesTheClockAndEmissionOffEmitsNothing) {
  GameObject& go = scene.CreateGameObject("hit");
  ParticleSystem& ps = OneShot(go);
  RunTo(60);
  ps.Pause();
  EXPECT_TRUE(ps.IsPaused());
  EXPECT_FALSE(ps.IsEmitting());
  const double at = ps.SimulationTime();
  RunTo(360);  // five seconds paused
  EXPECT_DOUBLE_EQ(ps.SimulationTime(), at);
  EXPECT_TRUE(ps.IsAlive());
  ps.Play();  // resumes
  EXPECT_TRUE(ps.IsEmitting());
  RunTo(359 + 180);  // 3 s more: 3.98 s of clock
  EXPECT_TRUE(ps.IsAlive());
  RunTo(361 + 180);
  EXPECT_FALSE(ps.IsAlive());

  // Without emission there are no particles: the system ends with its emission window.
  GameObject& quiet = scene.CreateGameObject("quiet");
  ParticleSystem& off = OneShot(quiet);
  off.SetEmissionEnabled(false);
  RunTo(framesRun + 149);
  EXPECT_TRUE(off.IsAlive());
  EXPECT_FALSE(off.IsEmitting());
  RunTo(framesRun + 2);
  EXPECT_FALSE(off.IsAlive());

  // Clearing removes the particles of a system past its emission.
  GameObject& cleared = scene.CreateGameObject("cleared");
  ParticleSystem& c = OneShot(cleared);
  RunTo(framesRun + 180);
  EXPECT_TRUE(c.IsAlive());
  c.Clear();
  RunTo(framesRun + 1);
  EXPECT_FALSE(c.IsAlive());
}

TEST_F(ParticleSystemTest, ControlsReachTheChildSystemsUnlessToldOtherwise) {
  GameObject& root = scene.CreateGameObject("effect");
  GameObject& child = scene.CreateGameObject("sparks", &root);
  ParticleSystem& a = OneShot(root);
  ParticleSystem& b = *child.AddComponent<ParticleSystem>();
  b.SetLoop(false);
  b.SetDuration(5.0f);
  EXPECT_EQ(root.GetComponentsInChildren<ParticleSystem>(), (std::vector<ParticleSystem*>{&a, &b}));

  a.Pause();
  EXPECT_TRUE(b.IsPaused());
  a.Play(false);
  EXPECT_TRUE(a.IsPlaying());
  EXPECT_TRUE(b.IsPaused());
  a.Play();
  RunTo(300);  // the root is done, the child still emits
  EXPECT_FALSE(a.IsAlive(false));
  EXPECT_TRUE(a.IsAlive());
  a.Stop(true, ParticleSystemStopBehavior::StopEmittingAndClear);
  EXPECT_FALSE(b.IsAlive());
}

TEST_F(ParticleSystemTest, PlayOnAwakeRestartsOnActivationAndOthersWaitForPlay) {
  GameObject& go = scene.CreateGameObject("pooled");
  ParticleSystem& ps = OneShot(go);
  RunTo(60);
  go.SetActive(false);
  go.SetActive(true);  // shown again from the pool
  EXPECT_DOUBLE_EQ(ps.SimulationTime(), 0.0);
  EXPECT_TRUE(ps.IsPlaying());

  GameObject& idle = scene.CreateGameObject("idle");
  idle.SetActive(false);
  ParticleSystem& manual = OneShot(idle);
  manual.SetPlayOnAwake(false);
  idle.SetActive(true);
  RunTo(90);
  EXPECT_TRUE(manual.IsStopped());
  EXPECT_FALSE(manual.IsAlive());
  manual.Pause();  // nothing to pause
  EXPECT_TRUE(manual.IsStopped());
  manual.Play();
  EXPECT_TRUE(manual.IsEmitting());
}

TEST_F(ParticleSystemTest, TheRendererIsASiblingAndBadTimingsAreRefused) {
  GameObject& go = scene.CreateGameObject("hit");
  ParticleSystem& ps = OneShot(go);
  EXPECT_EQ(ps.Renderer(), nullptr);
  ParticleSystemRenderer* renderer = go.AddComponent<ParticleSystemRenderer>();
  EXPECT_EQ(ps.Renderer(), renderer);
  EXPECT_EQ(renderer->SortingLayerName(), "Default");

  const float nan = std::numeric_limits<float>::quiet_NaN();
  for (float bad : {-1.0f, nan, std::numeric_limits<float>::infinity()}) {
    EXPECT_THROW(ps.SetDuration(bad), ArgumentOutOfRangeError) << bad;
    EXPECT_THROW(ps.SetStartDelay(bad), ArgumentOutOfRangeError) << bad;
    EXPECT_THROW(ps.SetStartLifetime(bad), ArgumentOutOfRangeError) << bad;
  }
  EXPECT_THROW(ps.SetDuration(0.0f), ArgumentOutOfRangeError);
  ps.SetStartDelay(0.0f);
  EXPECT_FLOAT_EQ(ps.Duration(), 2.0f);
  EXPECT_FLOAT_EQ(ps.StartLifetimeAtTime0(), 1.5f);
}

}  // namespace
}  // namespace ruvo::engine
