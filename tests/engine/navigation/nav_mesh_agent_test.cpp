/*
 * Moves an agent with Engine::RunFixed and compares its position, velocity and arrival with values
 * worked out from the speed. A frame lasts 1/60 second, so the distance covered is speed / 60
 * times the number of frames. Distances are measured on the ground plane, and the object keeps its
 * starting height of 2. The tests share one fixture whose huge angular speed makes facing
 * immediate.
 */
#include "engine/navigation/nav_mesh_agent.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "common/errors.h"
#include "engine/engine.h"
#include "engine/game_object.h"

namespace ruvo::engine {
namespace {

class NavMeshAgentTest : public ::testing::Test {
 protected:
  // The body runs after the member initialisers below, so go and agent already exist.
  NavMeshAgentTest() {
    go.GetTransform().SetPosition({0.0f, 2.0f, 0.0f});
    agent->SetAngularSpeed(100000.0f);  // face the way at once unless a test says otherwise
  }
  Vector3 Position() const { return go.GetTransform().Position(); }

  // Must stay ahead of go and agent, whose initialisers use it.
  Engine engine;
  GameObject& go = engine.GetScene().CreateGameObject("fighter");
  NavMeshAgent* agent = go.AddComponent<NavMeshAgent>();
};

TEST_F(NavMeshAgentTest, ReachesTheDestinationInTheExpectedFramesAndStaysThere) {
  agent->SetSpeed(3.0f);
  // 5 units away on the board (3, 4); the destination's height is not the agent's concern.
  EXPECT_TRUE(agent->SetDestination({3.0f, 7.0f, 4.0f}));
  EXPECT_TRUE(agent->HasPath());
  // Only x and z count: the root of 9 + 16 is 5, and the height difference of 5 is left out.
  EXPECT_FLOAT_EQ(agent->RemainingDistance(), 5.0f);

  engine.RunFixed(1);  // 3 units a second at 60 frames a second: 0.05 a frame
  // The step of 0.05 along the direction (0.6, 0.8) gives 0.03 and 0.04.
  EXPECT_NEAR(Position().x, 0.03f, 1e-5f);
  EXPECT_NEAR(Position().z, 0.04f, 1e-5f);
  EXPECT_FLOAT_EQ(Position().y, 2.0f);
  EXPECT_NEAR(agent->Velocity().x, 1.8f, 1e-3f);
  EXPECT_NEAR(agent->Velocity().z, 2.4f, 1e-3f);
  EXPECT_NEAR(Vector3::Angle(go.GetTransform().Forward(), {0.6f, 0.0f, 0.8f}), 0.0f, 0.1f);

  engine.RunFixed(98);  // 99 of the 100 frames the 5 units take
  EXPECT_FALSE(agent->Arrived());
  EXPECT_NEAR(agent->RemainingDistance(), 0.05f, 1e-4f);

  engine.RunFixed(1);
  EXPECT_TRUE(agent->Arrived());
  EXPECT_FALSE(agent->HasPath());
  EXPECT_FLOAT_EQ(agent->RemainingDistance(), 0.0f);
  EXPECT_EQ(Position(), (Vector3{3.0f, 2.0f, 4.0f}));

  engine.RunFixed(30);
  EXPECT_EQ(Position(), (Vector3{3.0f, 2.0f, 4.0f}));
  EXPECT_EQ(agent->Velocity(), Vector3::Zero);
  EXPECT_TRUE(agent->Arrived());
}

TEST_F(NavMeshAgentTest, NeverOvershootsAndHaltsAtTheStoppingDistance) {
  agent->SetSpeed(1000.0f);
  agent->SetDestination({0.0f, 0.0f, 10.0f});
  engine.RunFixed(1);
  // One frame would allow 1000 / 60, about 16.7 units, but the move is cut to the 10 that remain.
  EXPECT_EQ(Position(), (Vector3{0.0f, 2.0f, 10.0f}));
  EXPECT_TRUE(agent->Arrived());

  agent->SetSpeed(6.0f);  // 0.1 a frame
  agent->SetStoppingDistance(1.0f);
  agent->SetDestination({0.0f, 0.0f, 0.0f});
  // From z = 10 to the stopping point at z = 1 there are 9 units, or 90 frames of 0.1, so after 89
  // the agent is one step short.
  engine.RunFixed(89);
  EXPECT_FALSE(agent->Arrived());
  engine.RunFixed(1);
  EXPECT_TRUE(agent->Arrived());
  EXPECT_NEAR(Position().z, 1.0f, 1e-4f);
  engine.RunFixed(10);
  EXPECT_NEAR(Position().z, 1.0f, 1e-4f);

  // Within the stopping distance from the start: arrived at once, nothing moves.
  agent->SetDestination({0.0f, 0.0f, 1.5f});
  EXPECT_TRUE(agent->Arrived());
  engine.RunFixed(5);
  EXPECT_NEAR(Position().z, 1.0f, 1e-4f);
}

TEST_F(NavMeshAgentTest, StoppedDisabledInactiveOrAimlessAgentsDoNotMove) {
  struct Case {
    const char* what;
    std::function<void()> hold;
    std::function<void()> release;
  };
  // Each row pairs a way of holding the agent with its undoing. Resetting the path forgets the
  // destination, so that row's release has to set it again.
  const Case cases[] = {
      {"stopped", [this] { agent->SetIsStopped(true); }, [this] { agent->SetIsStopped(false); }},
      {"disabled", [this] { agent->SetEnabled(false); }, [this] { agent->SetEnabled(true); }},
      {"inactive", [this] { go.SetActive(false); }, [this] { go.SetActive(true); }},
      {"path reset", [this] { agent->ResetPath(); },
       [this] {
         agent->SetDestination({0.0f, 0.0f, 10.0f});
       }},
  };
  agent->SetSpeed(6.0f);
  for (const Case& c : cases) {
    // The previous row left the agent near z = 1, so it goes back to the start first.
    go.GetTransform().SetPosition({0.0f, 2.0f, 0.0f});
    agent->SetDestination({0.0f, 0.0f, 10.0f});
    c.hold();
    engine.RunFixed(10);
    EXPECT_EQ(Position(), (Vector3{0.0f, 2.0f, 0.0f})) << c.what;
    EXPECT_EQ(agent->Velocity(), Vector3::Zero) << c.what;
    // The destination is kept (or set again) and the agent goes on when released.
    c.release();
    engine.RunFixed(10);
    // Ten frames of 0.1 make 1 unit, counted from the release and not from SetDestination.
    EXPECT_NEAR(Position().z, 1.0f, 1e-4f) << c.what;
  }
}

TEST_F(NavMeshAgentTest, TurnsNoFasterThanItsAngularSpeed) {
  agent->SetAngularSpeed(90.0f);  // 1.5 degrees a frame
  agent->SetSpeed(0.6f);
  agent->SetDestination({10.0f, 0.0f, 0.0f});  // a quarter turn to the right of +z
  engine.RunFixed(1);
  EXPECT_NEAR(Vector3::Angle(go.GetTransform().Forward(), Vector3::Forward), 1.5f, 0.05f);
  EXPECT_NEAR(Position().x, 0.01f, 1e-5f);  // it moves along its path while turning
  // Sixty frames of 1.5 degrees complete the 90. By then the agent has covered only 0.6 of its 10
  // units, so it is still under way.
  engine.RunFixed(59);
  EXPECT_NEAR(Vector3::Angle(go.GetTransform().Forward(), Vector3::Right), 0.0f, 0.1f);
}

TEST_F(NavMeshAgentTest, RefusesValuesThatAreNotDistancesOrSpeeds) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  for (float bad : {-1.0f, nan, inf}) {
    EXPECT_THROW(agent->SetSpeed(bad), ArgumentOutOfRangeError) << bad;
    EXPECT_THROW(agent->SetAngularSpeed(bad), ArgumentOutOfRangeError) << bad;
    EXPECT_THROW(agent->SetStoppingDistance(bad), ArgumentOutOfRangeError) << bad;
  }
  // Negative finite numbers are missing from this list because they are valid coordinates.
  for (float bad : {nan, inf, -inf}) {
    EXPECT_THROW(agent->SetDestination({0.0f, 0.0f, bad}), ArgumentOutOfRangeError) << bad;
  }
  // Still the initial speed: the refused calls changed nothing.
  EXPECT_FLOAT_EQ(agent->Speed(), 3.5f);
  EXPECT_FALSE(agent->HasPath());
  // Without a path, the destination reads as the agent's own position.
  EXPECT_EQ(agent->Destination(), Position());
}

}  // namespace
}  // namespace ruvo::engine
