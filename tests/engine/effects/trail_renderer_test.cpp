#include "engine/effects/trail_renderer.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "common/errors.h"
#include "engine/engine.h"
#include "engine/game_object.h"

namespace ruvo::engine {
namespace {

// Moves its object one unit along +x in every Update.
class Mover : public Component {
 protected:
  void Update() override {
    Vector3 p = GetTransform().Position();
    GetTransform().SetPosition({p.x + 1.0f, p.y, p.z});
  }
};

class TrailRendererTest : public ::testing::Test {
 protected:
  std::vector<float> Xs() const {
    std::vector<float> xs;
    for (const Vector3& p : trail->GetPositions()) xs.push_back(p.x);
    return xs;
  }
  static std::vector<float> Range(int from, int to) {
    std::vector<float> xs;
    for (int x = from; x <= to; ++x) xs.push_back(static_cast<float>(x));
    return xs;
  }

  Engine engine;
  GameObject& arrow = engine.GetScene().CreateGameObject("arrow");
  TrailRenderer* trail = arrow.AddComponent<TrailRenderer>();
  Mover* mover = arrow.AddComponent<Mover>();
};

TEST_F(TrailRendererTest, KeepsTheWorldPositionsOfTheLastTimeSecondsOldestFirst) {
  GameObject& parent = engine.GetScene().CreateGameObject("bow");
  parent.GetTransform().SetPosition({0.0f, 0.0f, 5.0f});
  arrow.GetTransform().SetParent(&parent.GetTransform(), false);
  trail->SetTime(0.51f);  // 30 frames and a bit
  engine.RunFixed(10);
  EXPECT_EQ(Xs(), Range(1, 10));                              // recorded after each frame's move
  EXPECT_FLOAT_EQ(trail->Points().front().position.z, 5.0f);  // world, not local
  EXPECT_DOUBLE_EQ(trail->Points().back().time, engine.GetTime().ScaledTime());

  engine.RunFixed(50);
  EXPECT_EQ(Xs(), Range(30, 60));  // ages 0 to 30 frames

  trail->SetEmitting(false);  // no new points; the old ones expire
  engine.RunFixed(20);
  EXPECT_EQ(Xs(), Range(50, 60));
  engine.RunFixed(11);
  EXPECT_EQ(trail->PositionCount(), 0u);

  trail->SetEmitting(true);
  engine.RunFixed(3);
  trail->Clear();
  EXPECT_EQ(trail->PositionCount(), 0u);
  engine.RunFixed(1);
  EXPECT_EQ(Xs(), Range(95, 95));
}

TEST_F(TrailRendererTest, AStandingTrailDoesNotGrowAndBadTimesAreRefused) {
  mover->SetEnabled(false);
  trail->SetTime(0.1f);
  engine.RunFixed(5);
  EXPECT_EQ(trail->PositionCount(), 1u);
  engine.RunFixed(5);  // the one point expired and the same place was taken again
  EXPECT_EQ(trail->PositionCount(), 1u);
  engine.GetTime().SetTimeScale(0.0f);  // stopped game time adds nothing either
  engine.RunFixed(100);
  EXPECT_EQ(trail->PositionCount(), 1u);

  for (float bad :
       {-0.5f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
    EXPECT_THROW(trail->SetTime(bad), ArgumentOutOfRangeError) << bad;
  }
  EXPECT_FLOAT_EQ(trail->Time(), 0.1f);
}

}  // namespace
}  // namespace ruvo::engine
