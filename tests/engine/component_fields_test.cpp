// The navigation, animation and effect components as documents name them.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "common/errors.h"
#include "engine/animation/animator.h"
#include "engine/component_registry.h"
#include "engine/effects/particle_system.h"
#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/navigation/nav_mesh_agent.h"
#include "engine/prefab.h"

namespace ruvo::engine {
namespace {

using ::testing::HasSubstr;
using ::testing::IsSupersetOf;

// Builds an object from JSON, captures it back to JSON and builds a second object from that. The
// checks look at the copy, so each value has to survive both the reader and the writer.
TEST(ComponentFieldsTest, TheTypesAreRegisteredAndTheirFieldsRoundTrip) {
  // A superset match lets the registry hold further types without breaking this test.
  EXPECT_THAT(ComponentRegistry::Global().Names(),
              IsSupersetOf({"NavMeshAgent", "Animator", "GPUInstancedAnimationPlayer",
                            "ParticleSystem", "ParticleSystemRenderer", "TrailRenderer"}));
  Engine engine;
  GameObject& built = Prefab::Parse(R"({"name": "Model", "components": [
      {"type": "NavMeshAgent", "speed": 2, "stoppingDistance": 0.5, "isStopped": true},
      {"type": "Animator", "states": "Idle 1.25 loop; Dead 0.7", "speed": 1.5},
      {"type": "ParticleSystem", "loop": false, "startDelay": 0.25, "emissionEnabled": false}]})")
                          .Instantiate(engine.GetScene());
  GameObject& copy = Prefab::Parse(Prefab::Capture(built).ToJson()).Instantiate(engine.GetScene());
  const NavMeshAgent& agent = *copy.GetComponent<NavMeshAgent>();
  EXPECT_FLOAT_EQ(agent.Speed(), 2.0f);
  EXPECT_FLOAT_EQ(agent.StoppingDistance(), 0.5f);
  EXPECT_TRUE(agent.IsStopped());
  const Animator& animator = *copy.GetComponent<Animator>();
  // The text is written anew from the stored floats: the float nearest 0.7 prints as 0.699999988
  // with nine significant digits, enough to read the same float back, while 1.25 is exact and
  // stays short.
  EXPECT_EQ(animator.StatesText(), "Idle 1.25 loop; Dead 0.699999988");
  EXPECT_FLOAT_EQ(animator.States().Find("Dead")->length, 0.7f);
  EXPECT_FLOAT_EQ(animator.Speed(), 1.5f);
  const ParticleSystem& ps = *copy.GetComponent<ParticleSystem>();
  EXPECT_FALSE(ps.Loop());
  EXPECT_FLOAT_EQ(ps.StartDelayAtTime0(), 0.25f);
  EXPECT_FALSE(ps.EmissionEnabled());
  EXPECT_FLOAT_EQ(ps.Duration(), 5.0f);  // defaults where the document is silent
}

// Each faulty component comes second, behind a valid Camera, so the error has to name
// components[1] as well as the reason.
TEST(ComponentFieldsTest, RefusedValuesNameTheirPlaceAndLeaveNothingBehind) {
  const struct {
    const char* component;
    const char* message;
  } faults[] = {
      {R"({"type": "NavMeshAgent", "speed": -1})", "speed must be a finite number >= 0"},
      {R"({"type": "Animator", "states": "Idle fast"})", "'Idle fast' has no valid length"},
      {R"({"type": "GPUInstancedAnimationPlayer", "animations": "Run 1 lop"})", "not 'loop'"},
      {R"({"type": "ParticleSystem", "duration": 0})", "duration must be a finite number > 0"},
      {R"({"type": "TrailRenderer", "time": -0.1})", "time must be a finite number >= 0"},
  };
  Engine engine;
  for (const auto& f : faults) {
    const std::string text =
        std::string(R"({"name": "Bad", "components": [{"type": "Camera"}, )") + f.component + "]}";
    try {
      Prefab::Parse(text).Instantiate(engine.GetScene());
      // Reached only when nothing was thrown. ADD_FAILURE does not end the test, so the remaining
      // rows still run; an exception of a type other than FormatError would leave the loop.
      ADD_FAILURE() << f.component << " was accepted";
    } catch (const FormatError& e) {
      EXPECT_THAT(e.what(), HasSubstr("components[1]")) << f.component;
      EXPECT_THAT(e.what(), HasSubstr(f.message)) << f.component;
    }
  }
  // Checked after all the refusals: an object left half built by one of them, for example with
  // just its Camera, would be counted here.
  EXPECT_EQ(engine.GetScene().ObjectCount(), 0u);
}

}  // namespace
}  // namespace ruvo::engine
