// The demo game's battle models and effects build with the engine components they need.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/animation/animator.h"
#include "engine/animation/gpu_instanced_animation_player.h"
#include "engine/effects/particle_system.h"
#include "engine/effects/particle_system_renderer.h"
#include "engine/effects/trail_renderer.h"
#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/navigation/nav_mesh_agent.h"
#include "engine/prefab.h"

#ifndef RUVO_DEMO_PACKAGED_DIR
#error "RUVO_DEMO_PACKAGED_DIR names the demo game's packaged folder"
#endif

namespace ruvo::engine {
namespace {

namespace fs = std::filesystem;

// Asset names given to LoadAsset are relative to this folder, without the extension: "Effects/Hit"
// becomes Effects/Hit.prefab below it.
const fs::path kPrefabs = fs::path(RUVO_DEMO_PACKAGED_DIR) / "Assets/BundleResources/Prefabs";
// The states that both kinds of fighter must know by name, whether an Animator or an instanced
// player holds them.
const char* const kFighterStates[] = {"Idle", "Run", "Attack", "Victory", "Dead"};

// Each test gets its own engine, and loaded objects go into that engine's scene, so the returned
// references are used while the fixture is alive.
class DemoPrefabsTest : public ::testing::Test {
 protected:
  // Reads the file as raw bytes, with no newline translation, and passes the text through the same
  // parse and instantiate steps for each prefab. An unreadable file throws with its path, so it
  // fails the test instead of parsing as empty text.
  GameObject& Load(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + file.string());
    std::ostringstream text;
    text << in.rdbuf();
    return Prefab::Parse(text.str()).Instantiate(engine.GetScene());
  }
  GameObject& LoadAsset(const std::string& name) { return Load(kPrefabs / (name + ".prefab")); }

  Engine engine;
};

TEST_F(DemoPrefabsTest, EveryPrefabParsesAndBuilds) {
  int count = 0;
  for (const auto& entry : fs::recursive_directory_iterator(kPrefabs)) {
    if (entry.path().extension() != ".prefab") continue;
    ++count;
    EXPECT_NO_THROW(Load(entry.path())) << entry.path().filename();
  }
  // Keeps the test from passing on a folder with few or no prefabs, where the loop would check
  // next to nothing.
  EXPECT_GE(count, 5);
}

TEST_F(DemoPrefabsTest, TheHitEffectIsAOneShotOfTwoSecondsWithAChildSystem) {
  GameObject& hit = LoadAsset("Effects/Hit");
  std::vector<ParticleSystem*> systems = hit.GetComponentsInChildren<ParticleSystem>();
  ASSERT_EQ(systems.size(), 2u);
  ParticleSystem* root = hit.GetComponent<ParticleSystem>();
  // The root's own system comes first in the list, ahead of the child's.
  ASSERT_EQ(systems.front(), root);
  EXPECT_FLOAT_EQ(root->Duration(), 2.0f);
  EXPECT_FALSE(root->Loop());
  // What an effect measures: the longest delay + lifetime of the rendering, emitting systems.
  float lifetime = 0.0f;
  for (ParticleSystem* ps : systems) {
    ASSERT_NE(ps->Renderer(), nullptr) << ps->Name();
    EXPECT_TRUE(ps->Renderer()->Enabled());
    EXPECT_FALSE(ps->Loop()) << ps->Name();
    if (ps->EmissionEnabled()) {
      // Systems with emission off are left out, as they show no particles. A delay of 0.5 s and a
      // lifetime of 1.5 s, for instance, would count as 2 s.
      lifetime = std::max(lifetime, ps->StartDelayAtTime0() + ps->StartLifetimeAtTime0());
    }
  }
  EXPECT_FLOAT_EQ(lifetime, 2.0f);

  EXPECT_TRUE(root->IsPlaying());  // plays on awake
  // At 60 frames a second this is 2 s, and the 125 frames after it bring the total to about 4.08
  // s. A system emitting for 2 s whose delay and lifetime add up to 2 s ends at 4 s, between the
  // two checks.
  engine.RunFixed(120);
  EXPECT_TRUE(root->IsAlive());
  engine.RunFixed(125);  // past delay + duration + lifetime
  EXPECT_FALSE(root->IsAlive());
}

TEST_F(DemoPrefabsTest, TheLeaderWalksAndPlaysTheFighterStatesThroughItsAnimator) {
  GameObject& knight = LoadAsset("Heroes/Knight");
  NavMeshAgent* agent = knight.GetComponent<NavMeshAgent>();
  Animator* animator = knight.GetComponent<Animator>();
  ASSERT_NE(agent, nullptr);
  ASSERT_NE(animator, nullptr);
  for (const char* state : kFighterStates) EXPECT_TRUE(animator->HasState(state)) << state;
  EXPECT_TRUE(animator->States().Find("Run")->loop);
  EXPECT_FALSE(animator->States().Find("Dead")->loop);

  animator->Play("Run");
  agent->SetDestination({0.0f, 0.0f, 1.0f});
  // Half a second to cover one unit, so a much slower agent in the prefab would fail the arrival
  // check.
  engine.RunFixed(30);
  EXPECT_TRUE(agent->Arrived());
  EXPECT_GT(animator->Current().NormalizedTime(), 0.0f);
}

TEST_F(DemoPrefabsTest, UnitsOfBothSidesCarryAnAgentAndAnInstancedPlayer) {
  for (const char* asset : {"Units/Soldier", "Units/Soldier_Enemy"}) {
    GameObject& unit = LoadAsset(asset);
    EXPECT_NE(unit.GetComponent<NavMeshAgent>(), nullptr) << asset;
    // The agent has to sit on the unit's root object, while the player may sit on a child such as
    // the model.
    auto* player = unit.GetComponentInChildren<GPUInstancedAnimationPlayer>();
    // Fatal because the player is dereferenced next; a failure on the first asset therefore leaves
    // the second unchecked.
    ASSERT_NE(player, nullptr) << asset;
    EXPECT_TRUE(player->HasInstance());
    for (const char* state : kFighterStates) {
      EXPECT_NE(player->Animations().Find(state), nullptr) << asset << " " << state;
    }
  }
}

TEST_F(DemoPrefabsTest, TheArrowDrawsATrail) {
  GameObject& arrow = LoadAsset("Effects/ArcherArrow");
  TrailRenderer* trail = arrow.GetComponent<TrailRenderer>();
  ASSERT_NE(trail, nullptr);
  EXPECT_TRUE(trail->Emitting());
  EXPECT_FLOAT_EQ(trail->Time(), 0.3f);
  // The first frame records the spawn point at the origin and the second the moved position. Two
  // frames are far shorter than the 0.3 s trail time, so both points are still there, oldest
  // first.
  engine.RunFixed(1);
  arrow.GetTransform().SetPosition({0.0f, 0.0f, 2.0f});
  engine.RunFixed(1);
  EXPECT_EQ(trail->GetPositions(), (std::vector<Vector3>{{0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 2.0f}}));
}

}  // namespace
}  // namespace ruvo::engine
