// The battle's entity wrappers: animation requests that do not repeat, cross-fades and instant
// starts, the instanced player, the navigation agent's stopped flag, and silence before the show.
#include <memory>
#include <optional>
#include <string>

#include "battle/entity_3d.h"
#include "battle/entity_3d_instance.h"
#include "battle/normal_entity.h"
#include "engine/animation/animator.h"
#include "engine/animation/gpu_instanced_animation_player.h"
#include "engine/navigation/nav_mesh_agent.h"
#include "entity/c_entity_logic.h"
#include "entity/entity_test_host.h"

namespace ruvo::testing {
namespace {

using engine::Vector3;
using Ruvo::CombatLogic::Entity3D;
using Ruvo::CombatLogic::Entity3DInstance;
using Ruvo::CombatLogic::NormalEntity;

// Each test wraps a prefab in an entity, runs one frame so that it is shown, and then compares
// what the wrapper remembers with the state of the engine component beneath it. Before that frame
// the component accessors have nothing to give and requests are dropped; after Destroy they return
// null again. Tests call StartBattleHost themselves at the start and StopHost at the end, after
// destroying their entities.
class BattleEntitiesTest : public EntityHostFixture {
 protected:
  // The two prefabs differ where the wrappers do: Leader has an Animator and an agent of speed 2
  // on its root, while Soldier has no Animator and carries its instanced player on the child Body.
  void StartBattleHost() {
    WritePackaged("Assets/BundleResources/Prefabs/Leader.prefab", R"({"name": "Leader",
      "components": [{"type": "NavMeshAgent", "speed": 2},
                     {"type": "Animator", "states": "Idle 1 loop; Run 0.5 loop; Attack 1"}]})");
    WritePackaged("Assets/BundleResources/Prefabs/Soldier.prefab", R"({"name": "Soldier",
      "components": [{"type": "NavMeshAgent"}],
      "children": [{"name": "Body", "components": [{"type": "GPUInstancedAnimationPlayer",
                    "animations": "Idle 1 loop; Run 0.5 loop"}]}]})");
    StartEntityHost();
  }
};

TEST_F(BattleEntitiesTest, Entity3DPlaysAnAnimationOnlyWhenItChanges) {
  StartBattleHost();
  Entity3D leader(Record("Leader", "Unit"));
  leader.PlayAnim("Idle");  // before the show: nothing, not even the name
  leader.MoveDestPos({1, 0, 0});
  leader.StopMove();
  leader.SetNavActive(false);
  leader.MoveSpeed(9);
  leader.SetAnimTimeScale(2);
  EXPECT_EQ(leader.mCurAnim, std::nullopt);
  Frames(1);
  auto* animator = leader.Animator();
  ASSERT_NE(animator, nullptr);
  // The early calls were dropped, not queued: the animator runs at 1 rather than 2, and the agent
  // keeps the prefab's 2 rather than 9.
  EXPECT_FLOAT_EQ(animator->Speed(), 1.0f);
  EXPECT_FLOAT_EQ(leader.Nav()->Speed(), 2.0f);

  leader.PlayAnim("Idle");
  leader.PlayAnim("Idle");
  EXPECT_EQ(animator->RequestCount(), 1);
  leader.PlayAnim("Run");
  leader.PlayAnim("Idle");
  // One request from before plus Run and Idle. Only the current name is compared, so returning to
  // Idle counts as a change.
  EXPECT_EQ(animator->RequestCount(), 3);
  EXPECT_EQ(leader.mCurAnim, "Idle");

  // One request and whether it should cross-fade; a blend of zero or less starts the state at
  // once.
  struct Case {
    const char* name;
    float blend;
    bool fades;
  };
  // The order matters: each name differs from the one before it, starting from Idle, or the
  // request would be skipped as a repeat. Attack also has to end the fade that Run began, as no
  // frame runs in between.
  for (const Case c :
       {Case{"Run", 0.2f, true}, Case{"Attack", 0.0f, false}, Case{"Idle", -1.0f, false}}) {
    leader.PlayAnim(c.name, c.blend);
    EXPECT_EQ(animator->IsInTransition(), c.fades) << c.name;
    // The requested state is already the current one, even while the fade is still running.
    EXPECT_EQ(animator->Current().State(), c.name);
    if (!c.fades) {
      EXPECT_FLOAT_EQ(animator->Current().NormalizedTime(), 0.0f) << c.name;
    }
  }
  leader.PlayAnim("NoSuchState");
  EXPECT_EQ(leader.mCurAnim, "NoSuchState") << "the request is kept, known or not";
  leader.SetAnimTimeScale(0.5f);
  EXPECT_FLOAT_EQ(animator->Speed(), 0.5f);

  leader.Destroy();
  EXPECT_EQ(leader.mCurAnim, std::nullopt);
  EXPECT_EQ(leader.Animator(), nullptr);
  StopHost();
}

TEST_F(BattleEntitiesTest, MoveDestPosAndStopMoveWorkOnTheStoppedFlagOnly) {
  StartBattleHost();
  Entity3D leader(Record("Leader"));
  Frames(1);
  auto* nav = leader.Nav();
  ASSERT_NE(nav, nullptr);
  // Stopped by hand, so that the next move has to clear the flag.
  nav->SetIsStopped(true);
  leader.MoveDestPos({4, 0, 0});
  EXPECT_FALSE(nav->IsStopped());
  EXPECT_EQ(nav->Destination(), (Vector3{4, 0, 0}));
  leader.MoveDestPos({0, 0, 4});  // running: only the destination changes
  EXPECT_FALSE(nav->IsStopped());
  EXPECT_EQ(nav->Destination(), (Vector3{0, 0, 4}));
  leader.StopMove();
  EXPECT_TRUE(nav->IsStopped());
  EXPECT_TRUE(nav->Enabled());

  // Clears the flag set by the StopMove above; otherwise the check after the next StopMove could
  // not tell whether the disabled agent was skipped.
  leader.MoveDestPos({1, 0, 0});
  leader.SetNavActive(false);
  leader.StopMove();
  EXPECT_FALSE(nav->IsStopped()) << "a disabled agent is left alone";
  EXPECT_FALSE(nav->Enabled());
  leader.MoveDestPos({2, 0, 0});
  EXPECT_FALSE(nav->Enabled()) << "moving never enables the agent";
  leader.SetNavActive(true);
  leader.MoveSpeed(6);
  EXPECT_FLOAT_EQ(nav->Speed(), 6.0f);
  // The last two destinations, x = 1 and x = 2, both lie along +x, so progress shows as a growing
  // x; arrival is not required.
  const Vector3 before = leader.GetPosition(true);
  Frames(10);
  EXPECT_GT(leader.GetPosition(true).x, before.x) << "the agent walks its object";
  leader.Destroy();
  StopHost();
}

TEST_F(BattleEntitiesTest, Entity3DInstancePlaysOnTheInstancedPlayerWithoutBlend) {
  StartBattleHost();
  Entity3DInstance unit(Record("Soldier", "Unit"));
  unit.PlayAnim("Run", 0.5f);
  EXPECT_EQ(unit.mCurAnim, std::nullopt);
  Frames(1);
  auto* player = unit.AnimatorInstance();
  ASSERT_NE(player, nullptr) << "found on a child";
  EXPECT_EQ(unit.Animator(), nullptr);
  unit.PlayAnim("Run", 0.5f);
  // The repeat check looks at the name alone, so a different blend does not start Run again.
  unit.PlayAnim("Run");
  EXPECT_EQ(player->PlayCount(), 1);
  EXPECT_EQ(player->Current().State(), "Run");
  unit.SetAnimTimeScale(3);
  EXPECT_FLOAT_EQ(player->PlaySpeed(), 3.0f);
  unit.Destroy();
  EXPECT_EQ(player->ReleaseCount(), 1) << "the instance slot is given back";
  EXPECT_EQ(unit.AnimatorInstance(), nullptr);
  EXPECT_EQ(unit.mCurAnim, std::nullopt);
  StopHost();
}

TEST_F(BattleEntitiesTest, NormalEntityGivesItsUnitOnceShown) {
  StartBattleHost();
  // Create returns the entity at once, but its unit exists only from the next frame until Destroy;
  // the handle itself can still be asked afterwards.
  auto tile = NormalEntity::Create(Record("Box"));
  EXPECT_EQ(tile->GetUnit(), nullptr);
  Frames(1);
  ASSERT_NE(tile->GetUnit(), nullptr);
  EXPECT_EQ(tile->GetUnit()->Id(), tile->GetID());
  tile->Destroy();
  EXPECT_EQ(tile->GetUnit(), nullptr);
  StopHost();
}

}  // namespace
}  // namespace ruvo::testing
