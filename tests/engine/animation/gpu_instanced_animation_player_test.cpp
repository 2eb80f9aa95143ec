/*
 * Checks that a GPUInstancedAnimationPlayer advances named animations with game time and play
 * speed, and that it holds an instance from waking until Release. Playing after a release takes an
 * instance again, so the second test follows that cycle in order.
 */
#include "engine/animation/gpu_instanced_animation_player.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <limits>

#include "common/errors.h"
#include "engine/engine.h"
#include "engine/game_object.h"

namespace ruvo::engine {
namespace {

using ::testing::ElementsAre;

class GPUInstancedAnimationPlayerTest : public ::testing::Test {
 protected:
  GPUInstancedAnimationPlayerTest() { player->SetAnimationsText("Idle 1 loop; Run 0.5 loop"); }

  Engine engine;
  GameObject& go = engine.GetScene().CreateGameObject("soldier");
  GPUInstancedAnimationPlayer* player = go.AddComponent<GPUInstancedAnimationPlayer>();
};

TEST_F(GPUInstancedAnimationPlayerTest, PlaysByNameAtItsPlaySpeed) {
  EXPECT_TRUE(player->HasInstance());  // taken when it wakes
  player->Play("Run");
  EXPECT_EQ(player->Current().State(), "Run");
  EXPECT_DOUBLE_EQ(player->Current().StartTime(), engine.GetTime().ScaledTime());
  player->SetPlaySpeed(0.5f);
  // 30 frames are 0.5 s of game time, halved by the play speed.
  engine.RunFixed(30);
  EXPECT_NEAR(player->Current().NormalizedTime(), 0.5f, 1e-4f);  // 0.25 s of a 0.5 s clip

  player->Play("Run");  // the same name again starts it over
  EXPECT_FLOAT_EQ(player->Current().NormalizedTime(), 0.0f);
  player->Play("Attack");
  EXPECT_FALSE(player->Current().Known());
  engine.RunFixed(10);
  EXPECT_FLOAT_EQ(player->Current().NormalizedTime(), 0.0f);
  player->Play("Attack");
  EXPECT_THAT(player->UnknownAnimationNames(), ElementsAre("Attack"));
  // Run twice and Attack twice: restarts and unknown names count as plays too, although Attack is
  // listed once.
  EXPECT_EQ(player->PlayCount(), 4);
  EXPECT_THROW(player->SetPlaySpeed(std::numeric_limits<float>::quiet_NaN()),
               ArgumentOutOfRangeError);
  // The refused NaN leaves the earlier speed in place.
  EXPECT_FLOAT_EQ(player->PlaySpeed(), 0.5f);
}

TEST_F(GPUInstancedAnimationPlayerTest, ReleaseGivesTheInstanceBackAndPlayTakesANewOne) {
  player->Play("Idle");
  player->Release();
  EXPECT_FALSE(player->HasInstance());
  EXPECT_FALSE(player->Current().Active());
  player->Release();  // nothing held: nothing given back
  // The second Release found no instance, so the count stays at one.
  EXPECT_EQ(player->ReleaseCount(), 1);
  // Running frames does not bring the instance or the animation back; that takes a Play.
  engine.RunFixed(5);
  EXPECT_FALSE(player->Current().Active());

  player->Play("Idle");  // the pooled model is shown again
  EXPECT_TRUE(player->HasInstance());
  // The new play starts from zero, so 0.5 s is half of Idle's 1 s.
  engine.RunFixed(30);
  EXPECT_NEAR(player->Current().NormalizedTime(), 0.5f, 1e-4f);
}

}  // namespace
}  // namespace ruvo::engine
