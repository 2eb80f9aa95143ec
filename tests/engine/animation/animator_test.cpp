/*
 * Checks how an Animator records requested states and moves their normalized time as the engine
 * runs fixed frames, and how AnimationStateTable reads the text that gives each state its length
 * and loop flag. The fixture wires one engine, object and animator together; tests ask for a
 * state, run a number of frames and compare the progress with frames / 60 * speed / length.
 * Cross-fades, unknown names and refused arguments are followed through the same accessors, and
 * the table is then tested without an engine.
 */
#include "engine/animation/animator.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>

#include "common/errors.h"
#include "engine/animation/animation_state_table.h"
#include "engine/engine.h"
#include "engine/game_object.h"

namespace ruvo::engine {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

constexpr float kFrame = 1.0f / 60.0f;

// Runs an action in its own Update, as a gameplay component asking for a state would.
class Caller : public Component {
 public:
  std::function<void()> action;

 protected:
  void Update() override {
    if (action) action();
    // Clearing the action makes it run once, so the request falls in a single frame however many
    // frames follow.
    action = nullptr;
  }
};

class AnimatorTest : public ::testing::Test {
 protected:
  // The lengths 1, 0.5 and 2 s are the divisors behind the expected times in the tests below.
  AnimatorTest() { animator->SetStatesText("Idle 1 loop; Run 0.5 loop; Attack 2; Dead 1"); }

  // These members are initialised in the order they stand: the object is created in the engine's
  // scene and the animator on that object, so the order must not change.
  Engine engine;
  GameObject& go = engine.GetScene().CreateGameObject("leader");
  Animator* animator = go.AddComponent<Animator>();
};

TEST_F(AnimatorTest, PlayRecordsTheStateAndItsTimeAdvancesWithScaledTimeAndSpeed) {
  EXPECT_FALSE(animator->Current().Active());
  engine.RunFixed(6);
  animator->Play("Idle");
  EXPECT_EQ(animator->Current().State(), "Idle");
  EXPECT_TRUE(animator->Current().Known());
  EXPECT_TRUE(animator->Current().Loops());
  EXPECT_DOUBLE_EQ(animator->Current().StartTime(), engine.GetTime().ScaledTime());
  EXPECT_FLOAT_EQ(animator->Current().NormalizedTime(), 0.0f);

  // 30 frames are 0.5 s, half of Idle's 1 s.
  engine.RunFixed(30);
  EXPECT_NEAR(animator->Current().NormalizedTime(), 0.5f, 1e-4f);
  engine.RunFixed(60);  // a loop runs on past 1
  EXPECT_NEAR(animator->Current().NormalizedTime(), 1.5f, 1e-4f);

  animator->Play("Attack", 0, 0.25f);  // 2 s long, does not loop
  animator->SetSpeed(2.0f);
  // 15 frames are 0.25 s; at speed 2 that plays 0.5 s of a 2 s clip, so the time goes from 0.25 to
  // 0.5.
  engine.RunFixed(15);
  EXPECT_NEAR(animator->Current().NormalizedTime(), 0.25f + 2.0f * 15 * kFrame / 2.0f, 1e-4f);
  engine.GetTime().SetTimeScale(0.5f);
  // At half scale 30 frames give as much game time as 15 did before, so 0.25 is added again and
  // the time reaches 0.75.
  engine.RunFixed(30);  // half the game time
  EXPECT_NEAR(animator->Current().NormalizedTime(), 0.25f + 2.0f * 30 * kFrame / 2.0f, 1e-4f);
  engine.GetTime().SetTimeScale(1.0f);
  // Unclamped, these 2 s at speed 2 would add another 2.0 to the time.
  engine.RunFixed(120);  // held at the end
  EXPECT_FLOAT_EQ(animator->Current().NormalizedTime(), 1.0f);

  animator->SetEnabled(false);  // a disabled animator holds its clip
  animator->Play("Run");
  engine.RunFixed(10);
  EXPECT_FLOAT_EQ(animator->Current().NormalizedTime(), 0.0f);
  // Idle, Attack and Run make three: a request to a disabled animator counts, while changes of
  // speed do not.
  EXPECT_EQ(animator->RequestCount(), 3);
}

TEST_F(AnimatorTest, AStateAskedForDuringAFrameBeginsWithTheNextSoItsTimeMatchesItsAge) {
  Caller* caller = go.AddComponent<Caller>();
  engine.RunFixed(3);
  // The request is made from inside a component's Update, in the middle of a frame, unlike the
  // calls made between frames elsewhere.
  caller->action = [&] { animator->Play("Run"); };
  engine.RunFixed(1);
  // The start is the game time read after that frame and no progress has been made, so the
  // requesting frame adds nothing to the state's age.
  const double start = animator->Current().StartTime();
  EXPECT_DOUBLE_EQ(start, engine.GetTime().ScaledTime());
  EXPECT_FLOAT_EQ(animator->Current().NormalizedTime(), 0.0f);
  engine.RunFixed(20);
  const double age = engine.GetTime().ScaledTime() - start;
  // Normalized time times Run's 0.5 s length gives the seconds played, which must equal the game
  // time since the start.
  EXPECT_NEAR(animator->Current().NormalizedTime() * 0.5, age, 1e-5);
}

TEST_F(AnimatorTest, CrossFadeRecordsTheFadeWhilePlayEndsIt) {
  animator->Play("Idle");
  engine.RunFixed(15);               // Idle at 0.25
  animator->CrossFade("Run", 0.5f);  // half of Idle's 1 s
  ASSERT_TRUE(animator->IsInTransition());
  // During a fade Current is already the target; the outgoing state is found in Transition().from.
  EXPECT_EQ(animator->Current().State(), "Run");
  EXPECT_FLOAT_EQ(animator->Current().NormalizedTime(), 0.0f);
  EXPECT_EQ(animator->Transition().from.State(), "Idle");
  EXPECT_NEAR(animator->Transition().from.NormalizedTime(), 0.25f, 1e-4f);
  EXPECT_FLOAT_EQ(animator->Transition().duration, 0.5f);
  EXPECT_FLOAT_EQ(animator->Transition().progress, 0.0f);

  // 0.25 s is half of the 0.5 s fade. Idle gains 0.25 of its 1 s, while Run gains 0.5 of its 0.5
  // s.
  engine.RunFixed(15);
  ASSERT_TRUE(animator->IsInTransition());
  EXPECT_NEAR(animator->Transition().progress, 0.5f, 1e-4f);
  EXPECT_NEAR(animator->Transition().from.NormalizedTime(), 0.5f, 1e-4f);  // both advance
  EXPECT_NEAR(animator->Current().NormalizedTime(), 0.5f, 1e-4f);
  // 15 frames would end the fade exactly; the sixteenth keeps float rounding from leaving it just
  // short.
  engine.RunFixed(16);
  EXPECT_FALSE(animator->IsInTransition());
  EXPECT_EQ(animator->Current().State(), "Run");

  animator->CrossFade("Attack", 0.2f, 0, 0.5f);
  EXPECT_TRUE(animator->IsInTransition());
  EXPECT_FLOAT_EQ(animator->Transition().duration, 0.1f);  // of Run's 0.5 s
  EXPECT_FLOAT_EQ(animator->Current().NormalizedTime(), 0.5f);
  animator->Play("Idle");
  EXPECT_FALSE(animator->IsInTransition());

  for (float none : {0.0f, -1.0f}) {  // no duration: at once
    animator->CrossFade("Dead", none);
    EXPECT_FALSE(animator->IsInTransition()) << none;
    EXPECT_EQ(animator->Current().State(), "Dead");
  }
}

TEST_F(AnimatorTest, UnknownStatesAreRecordedFlaggedAndListedOnce) {
  animator->Play("Victory");
  EXPECT_EQ(animator->Current().State(), "Victory");
  EXPECT_FALSE(animator->Current().Known());
  engine.RunFixed(30);
  EXPECT_FLOAT_EQ(animator->Current().NormalizedTime(), 0.0f);  // no clip to advance

  animator->CrossFade("", 0.3f);  // nothing known plays and the target is unknown: at once
  EXPECT_FALSE(animator->IsInTransition());
  animator->Play("Victory");
  animator->Play("Idle");
  EXPECT_TRUE(animator->Current().Known());
  // The repeated request for Victory adds no second entry, though it counts among the four
  // requests; names stay in the order they were first asked for.
  EXPECT_THAT(animator->UnknownStateNames(), ElementsAre("Victory", ""));
  EXPECT_EQ(animator->RequestCount(), 4);
}

TEST_F(AnimatorTest, RefusesOtherLayersAndNonFiniteValuesWithoutRecording) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  animator->Play("Idle");
  // Layer -1 is accepted and plays the state, while layers 1 and 2 are refused.
  EXPECT_NO_THROW(animator->Play("Run", -1));
  EXPECT_THROW(animator->Play("Dead", 1), ArgumentOutOfRangeError);
  EXPECT_THROW(animator->CrossFade("Dead", 0.1f, 2), ArgumentOutOfRangeError);
  EXPECT_THROW(animator->Play("Dead", 0, nan), ArgumentOutOfRangeError);
  EXPECT_THROW(animator->CrossFade("Dead", nan), ArgumentOutOfRangeError);
  EXPECT_THROW(animator->SetSpeed(std::numeric_limits<float>::infinity()), ArgumentOutOfRangeError);
  // Idle and Run are the two accepted requests; the calls that threw changed neither state, count
  // nor speed.
  EXPECT_EQ(animator->Current().State(), "Run");
  EXPECT_EQ(animator->RequestCount(), 2);
  EXPECT_FLOAT_EQ(animator->Speed(), 1.0f);
}

TEST(AnimationStateTableTest, ReadsItsTextFormAndNamesTheFaultyEntry) {
  // Extra spaces and a trailing semicolon are allowed and yield no empty entry.
  AnimationStateTable table = AnimationStateTable::Parse(" Idle 1.5 loop;Run 0.8  loop ; Dead 1;");
  ASSERT_EQ(table.States().size(), 3u);
  EXPECT_EQ(table.States()[1].name, "Run");
  EXPECT_FLOAT_EQ(table.States()[1].length, 0.8f);
  EXPECT_TRUE(table.States()[1].loop);
  EXPECT_FALSE(table.Find("Dead")->loop);
  EXPECT_EQ(table.Find("dead"), nullptr);  // names are case-sensitive
  // The input's spacing need not survive, so the comparison is between two outputs of ToString,
  // not with the original text.
  AnimationStateTable again = AnimationStateTable::Parse(table.ToString());
  EXPECT_EQ(again.ToString(), table.ToString());
  EXPECT_FLOAT_EQ(again.Find("Run")->length, 0.8f);
  EXPECT_TRUE(AnimationStateTable::Parse("").States().empty());

  // Words such as "inf" and "nan" are read as numbers and then fail the length rule, while "1s" is
  // no number as a whole.
  const struct {
    const char* text;
    const char* message;
  } faults[] = {
      {"Idle", "'Idle' is not 'name length [loop]'"},
      {"Idle 1 loop extra", "is not 'name length [loop]'"},
      {"Idle one", "'Idle one' has no valid length"},
      {"Idle 1s", "has no valid length"},
      {"Idle 0", "'Idle' needs a length in seconds > 0"},
      {"Idle -2", "needs a length in seconds > 0"},
      {"Idle inf", "needs a length in seconds > 0"},
      {"Idle nan", "needs a length in seconds > 0"},
      {"Idle 1 loops", "ends in 'loops', not 'loop'"},
      {"Idle 1; Run 1; Idle 2", "'Idle' is given twice"},
  };
  for (const auto& f : faults) {
    try {
      AnimationStateTable::Parse(f.text);
      // Without this line an entry that is wrongly accepted would pass unnoticed, as no exception
      // reaches the check below.
      ADD_FAILURE() << f.text << " was accepted";
    } catch (const ArgumentError& e) {
      EXPECT_THAT(e.what(), HasSubstr(f.message)) << f.text;
    }
  }
  AnimationStateTable built;
  // Spaces and semicolons separate words and entries in the text form, so such names, like an
  // empty one, could not be read back.
  EXPECT_THROW(built.Add({"Two words", 1.0f, false}), ArgumentError);
  EXPECT_THROW(built.Add({"", 1.0f, false}), ArgumentError);
  EXPECT_THROW(built.Add({"a;b", 1.0f, false}), ArgumentError);
  EXPECT_TRUE(built.States().empty());
}

}  // namespace
}  // namespace ruvo::engine
