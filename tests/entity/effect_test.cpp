// Effects: the lifetime measured from the particle systems, pause and resume, looping effects
// ended by a delete, OnStop once, the emission restored for the pool, and bad uses.
#include "entity/effect.h"

#include <memory>
#include <string>

#include "engine/effects/particle_system.h"
#include "entity/effect_component.h"
#include "entity/entity_test_host.h"
#include "framework/entity/entity_group.h"

namespace ruvo::testing {
namespace {

using framework::LogLevel;
using Ruvo::Effect;
using Ruvo::EffectComponent;

// A particle system with its renderer, as prefab text.
std::string System(bool loop, float delay, float lifetime, bool emit = true) {
  // Returns two component objects separated by a comma and without brackets, so callers can place
  // the text in a components list.
  return std::string(R"({"type": "ParticleSystem", "loop": )") + (loop ? "true" : "false") +
         R"(, "startDelay": )" + std::to_string(delay) + R"(, "startLifetime": )" +
         std::to_string(lifetime) + R"(, "emissionEnabled": )" + (emit ? "true" : "false") +
         R"(}, {"type": "ParticleSystemRenderer"})";
}

class EffectTest : public EntityHostFixture {
 protected:
  void StartEffectHost() {
    // The root lasts 0.5 + 1.5 = 2 seconds and its child 0.8. The inactive child would last 9
    // seconds, so counting it by mistake changes the result plainly.
    WritePackaged("Assets/BundleResources/Prefabs/Fx.prefab",
                  R"({"name": "Fx", "components": [)" + System(false, 0.5f, 1.5f) +
                      R"(], "children": [{"name": "Short", "components": [)" +
                      System(false, 0.0f, 0.8f) + R"(]}, {"name": "Off", "active": false,
                      "components": [)" +
                      System(false, 0.0f, 9.0f) + R"(]}]})");
    WritePackaged("Assets/BundleResources/Prefabs/Loop.prefab",
                  R"({"name": "Loop", "components": [)" + System(true, 0.0f, 1.0f) + "]}");
    // Has no particle system at all, for the case where no lifetime can be measured.
    WritePackaged("Assets/BundleResources/Prefabs/Empty.prefab", R"({"name": "Empty"})");
    StartEntityHost();
  }
  EffectComponent& Effects() { return *Ruvo::Game::Effect(); }

  // Creates an effect and counts its OnStop calls.
  Effect* Create(const std::string& asset, float customDuration = 0.0f) {
    // Leaves the group and the other fields as the pool hands them out; only the asset, duration
    // and callback are set.
    auto* cfg = framework::ReferencePool::Acquire<Effect::EffConfig>();
    cfg->Asset = asset;
    cfg->CustomDuration = customDuration;
    cfg->OnStop = [this] { ++stops; };
    return Effects().Create(cfg);
  }
  // Frames until the effect list is empty (at most `limit`); the count run.
  int FramesUntilDone(int limit) {
    // Runs a frame before looking, so the result is at least 1. The -1 after the limit fails the
    // lower bounds that callers check.
    for (int i = 1; i <= limit; ++i) {
      Frames(1);
      if (Effects().Count() == 0) return i;
    }
    return -1;
  }
  int stops = 0;
};

TEST_F(EffectTest, ALifetimeIsTheLongestEmittingSystemOrTheCustomDuration) {
  StartEffectHost();
  struct Case {
    float custom;
    float want;
  };
  // A custom duration of 0 means none is given and the measured 2 seconds apply; 3 replaces the
  // measured value.
  for (const Case c : {Case{0.0f, 2.0f}, Case{3.0f, 3.0f}}) {
    stops = 0;
    Effect* eff = Create("Fx", c.custom);
    EXPECT_EQ(eff->mEffCfg->Group, "Effect");
    Frames(1);  // shown
    ASSERT_TRUE(eff->IsLoaded());
    EXPECT_FLOAT_EQ(eff->mDuration, c.want) << "the inactive child does not count";
    EXPECT_FALSE(eff->mIsLoop);
    // The root and its active child; the inactive one is left out of the list as well.
    EXPECT_EQ(eff->ParticleSystems().size(), 2u);
    const int frames = FramesUntilDone(400);
    // Seconds to frames at 60 per second, with 0.5 added so that the cast rounds: 2 seconds give
    // 120. One extra frame is allowed below for the tick that notices the end.
    const int want = static_cast<int>(c.want * 60.0f + 0.5f);
    EXPECT_GE(frames, want) << c.custom;
    EXPECT_LE(frames, want + 1) << c.custom;
    EXPECT_EQ(stops, 1);
  }
  StopHost();
}

TEST_F(EffectTest, PauseShiftsTheEnd) {
  StartEffectHost();
  Effect* eff = Create("Fx");
  Frames(1);
  Frames(60);  // one second
  Effects().PauseAll();
  EXPECT_TRUE(eff->mPause);
  EXPECT_TRUE(eff->ParticleSystems()[0]->IsPaused());
  // Far more than the 60 frames left, so an effect whose clock ran on during the pause would be
  // gone by now.
  Frames(300);  // five seconds paused
  ASSERT_EQ(Effects().Count(), 1);
  Effects().ResumeAll();
  EXPECT_TRUE(eff->ParticleSystems()[0]->IsPlaying());
  const int frames = FramesUntilDone(200);
  // Of 120 frames 60 ran before the pause, so about 60 remain after it.
  EXPECT_GE(frames, 59);
  EXPECT_LE(frames, 61);
  StopHost();
}

TEST_F(EffectTest, ALoopingEffectEndsOnlyAfterADelete) {
  StartEffectHost();
  Effect* slow = Create("Loop", 2.0f);
  Effect* fast = Create("Loop", 2.0f);
  Frames(1);
  ASSERT_TRUE(slow->mIsLoop);
  // Ten seconds, five times the custom duration, which for a looping effect counts only from the
  // delete.
  Frames(600);
  EXPECT_EQ(Effects().Count(), 2) << "a looping effect never ends by itself";
  EXPECT_EQ(stops, 0);
  // A delete that is not immediate stops the emission and starts the wait of 2 seconds, so that
  // living particles can fade out.
  Effects().Delete(*slow, false);
  EXPECT_TRUE(slow->mWaitDelete);
  EXPECT_FALSE(slow->ParticleSystems()[0]->EmissionEnabled());
  Effects().Delete(*fast, true);
  Frames(1);
  EXPECT_EQ(Effects().Count(), 1) << "an immediate delete ends at the next tick";
  EXPECT_EQ(stops, 1);
  const int frames = FramesUntilDone(200);
  // The wait is 120 frames and one was already used for the immediate delete, which leaves about
  // 119.
  EXPECT_GE(frames, 118);
  EXPECT_LE(frames, 120);
  EXPECT_EQ(stops, 2);
  // The pooled instance got its emission back.
  Effect* reused = Create("Loop", 2.0f);
  Frames(1);
  ASSERT_TRUE(reused->IsLoaded());
  // The delete switched the emission off on the instance; without the reset, an effect reusing it
  // would show nothing.
  EXPECT_TRUE(reused->ParticleSystems()[0]->EmissionEnabled());
  EXPECT_FALSE(log_.Contains(LogLevel::Error, "loop effect"));
  // Clear ends the remaining effect without waiting for a frame, OnStop included.
  Effects().Clear();
  EXPECT_EQ(stops, 3);
  StopHost();
}

TEST_F(EffectTest, MisusesAreReportedAndChangeOnlyWhatTheyShould) {
  StartEffectHost();
  // A looping effect without a custom duration is reported as an error when it is shown.
  Effect* loopNoDuration = Create("Loop");
  Effect* empty = Create("Empty");
  Effect* once = Create("Fx");
  Frames(1);
  EXPECT_TRUE(log_.Has(LogLevel::Error, "loop effect need manual varify duration"));
  EXPECT_TRUE(empty->mIsLoop) << "no particle system: loops";
  // A non-looping effect ends on its own, so this delete sets neither flag; it logs a warning and
  // stops the emission.
  Effects().Delete(*once, false);
  EXPECT_TRUE(log_.Has(LogLevel::Warning,
                       "delete noloop effect until particles done. unnecessary operator???"));
  EXPECT_FALSE(once->mIsDelete);
  EXPECT_FALSE(once->mWaitDelete);
  EXPECT_FALSE(once->ParticleSystems()[0]->EmissionEnabled());
  // Just past the 120 frames of Fx. The other two loop and stay.
  Frames(125);
  EXPECT_EQ(Effects().Count(), 2) << "the non-looping one ran out as before";
  Effects().Delete(*loopNoDuration, false);
  // The system's lifetime of 1 second is 60 frames: still present after 59, gone after 61.
  Frames(59);
  EXPECT_EQ(Effects().Count(), 2);
  Frames(2);
  EXPECT_EQ(Effects().Count(), 1) << "without a custom duration it ends after its particles";
  log_.Clear();
  Effects().Clear();
  // One stop each: Fx ran out, Loop ended after its delete, and Empty was ended by Clear.
  EXPECT_EQ(stops, 3);
  StopHost();
}

TEST_F(EffectTest, NameLayerAndParentApplyAtShowAndTheParentIsLeftAtDestroy) {
  StartEffectHost();
  Ruvo::CEntity holder(Record("Box"));
  Frames(1);
  ASSERT_TRUE(holder.IsLoaded());
  auto* cfg = framework::ReferencePool::Acquire<Effect::EffConfig>();
  cfg->Asset = "Fx";
  cfg->Name = "Spark";
  cfg->Layer = 5;
  cfg->Parent = Ruvo::CEntityRef(&holder);
  cfg->Pos = {0, 1, 0};
  Effect* eff = Effects().Create(cfg);
  // Read now because the effect is gone once the delete has been carried out.
  const int id = eff->GetID();
  Frames(1);
  ASSERT_TRUE(eff->IsLoaded());
  auto* go = eff->Instance();
  EXPECT_EQ(go->Name(), "Spark");
  EXPECT_EQ(go->GetTransform().Parent(), &holder.Instance()->GetTransform());
  EXPECT_EQ(go->GetTransform().LocalPosition(), (engine::Vector3{0, 1, 0}))
      << "placed relative to the parent";
  // The layer reaches the child's particle system too, not only the root object.
  for (auto* ps : eff->ParticleSystems()) EXPECT_EQ(ps->GetGameObject().Layer(), 5);
  Effects().Delete(*eff, true);
  Frames(1);
  EXPECT_FALSE(Service().HasEntity(id));
  // The holder must not keep a link to the destroyed child, and it is still alive itself.
  EXPECT_TRUE(Service().GetChildEntities(holder.GetID()).empty());
  holder.Destroy();
  StopHost();
}

TEST_F(EffectTest, AFailingStopCallbackStillDestroysTheEffect) {
  StartEffectHost();
  auto* cfg = framework::ReferencePool::Acquire<Effect::EffConfig>();
  cfg->Asset = "Fx";
  // The exception must stop at the effect: it is logged, and the removal from both the list and
  // the entity service still goes through.
  cfg->OnStop = [] { throw std::runtime_error("boom"); };
  Effect* eff = Effects().Create(cfg);
  const int id = eff->GetID();
  Frames(1);
  Effects().Delete(*eff, true);
  Frames(1);
  EXPECT_EQ(Effects().Count(), 0);
  EXPECT_FALSE(Service().HasEntity(id));
  EXPECT_TRUE(log_.Contains(LogLevel::Error, "OnStop failed: boom"));
  log_.Clear();
  StopHost();
}

}  // namespace
}  // namespace ruvo::testing
