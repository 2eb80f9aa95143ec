/*
 * Checks that the game speed of BaseComponent and the engine's time scale stay in step: setting,
 * resetting, pausing and resuming through the component are read back from the engine's clock. The
 * fixture gives each test a new engine with one component on a scene object, and frames are
 * stepped by hand so that the scaled time is exact.
 */
#include "framework/service/base_component.h"

#include <gtest/gtest.h>

#include <limits>

#include "common/errors.h"
#include "engine/engine.h"
#include "engine/game_object.h"

namespace ruvo::framework {
namespace {

// The order of the members matters: base is created inside eng's scene by its initialiser, so eng
// has to be declared first.
class BaseComponentTest : public ::testing::Test {
 protected:
  engine::Engine eng;
  BaseComponent* base = eng.GetScene().CreateGameObject("Framework").AddComponent<BaseComponent>();
  float Scale() { return eng.GetTime().TimeScale(); }
};

TEST_F(BaseComponentTest, GameSpeedIsTheTimeScale) {
  EXPECT_EQ(base->GameSpeed(), 1.0f);
  EXPECT_TRUE(base->IsNormalGameSpeed());
  base->SetGameSpeed(2.0f);
  EXPECT_EQ(Scale(), 2.0f);
  EXPECT_FALSE(base->IsNormalGameSpeed());
  eng.Step(0.5f);
  // A step of 0.5 at a speed of 2 gives 0.5 * 2 = 1.0 of game time.
  EXPECT_FLOAT_EQ(eng.GetTime().DeltaTime(), 1.0f);
  base->ResetNormalGameSpeed();
  EXPECT_EQ(Scale(), 1.0f);
  EXPECT_EQ(base->GameSpeed(), 1.0f);
}

TEST_F(BaseComponentTest, BadGameSpeedIsRefusedAndChangesNothing) {
  // Starting from 1.5 and not from the default 1 tells a refused call that changes nothing from
  // one that resets the speed.
  base->SetGameSpeed(1.5f);
  for (float bad :
       {-0.5f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
    EXPECT_THROW(base->SetGameSpeed(bad), ArgumentOutOfRangeError);
  }
  EXPECT_EQ(base->GameSpeed(), 1.5f);
  EXPECT_EQ(Scale(), 1.5f);
}

TEST_F(BaseComponentTest, PauseStopsGameTimeAndResumeRestoresTheSpeed) {
  base->SetGameSpeed(3.0f);
  base->PauseGame();
  EXPECT_TRUE(base->IsGamePaused());
  EXPECT_EQ(Scale(), 0.0f);
  eng.Step(0.25f);
  EXPECT_EQ(eng.GetTime().DeltaTime(), 0.0f);
  EXPECT_FLOAT_EQ(eng.GetTime().UnscaledDeltaTime(), 0.25f);

  base->SetGameSpeed(0.5f);  // remembered, applied on resume
  EXPECT_EQ(Scale(), 0.0f);
  base->PauseGame();  // pausing twice keeps the speed
  base->ResumeGame();
  EXPECT_FALSE(base->IsGamePaused());
  // If the second pause had stored the current scale of 0, resuming would bring back 0 and not
  // 0.5.
  EXPECT_EQ(Scale(), 0.5f);
}

TEST_F(BaseComponentTest, EditorModeIsOffAndNoEditorLanguageIsSetByDefault) {
  EXPECT_FALSE(base->EditorResourceMode());
  EXPECT_EQ(base->EditorLanguage(), engine::SystemLanguage::Unknown);
}

// Uses no fixture, because the time scale has to be set before the component is created.
TEST(BaseComponentStart, TakesTheEnginesTimeScale) {
  engine::Engine eng;
  eng.GetTime().SetTimeScale(0.25f);
  auto* base = eng.GetScene().CreateGameObject("Framework").AddComponent<BaseComponent>();
  EXPECT_EQ(base->GameSpeed(), 0.25f);
}

}  // namespace
}  // namespace ruvo::framework
