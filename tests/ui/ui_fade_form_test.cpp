// The fade form: timings of the three fades, hiding after a fade-out, the colour setter.
#include "ui/ui_fade_form.h"

#include "engine/math/color.h"
#include "ui_fixture.h"

namespace ruvo::testing {
namespace {

using engine::Color;

// Steps the overlay fades with fixed frame lengths and compares colour, mode and remaining time at
// chosen moments. Each fade starts through gameData_, which returns the form, and then advances
// only as frames run. Mode is 1 while fading in, -1 while fading out and 0 at rest. The templates
// are set before each test, and the last one clears the fade template again to get null.
class UIFadeFormTest : public UiFixture {
 protected:
  void SetUp() override { UseTemplates(); }
  // Compares channel by channel with a small tolerance, since blended colours are sums of float
  // steps.
  static void ExpectColor(Color actual, Color expected) {
    EXPECT_NEAR(actual.r, expected.r, 1e-5f);
    EXPECT_NEAR(actual.g, expected.g, 1e-5f);
    EXPECT_NEAR(actual.b, expected.b, 1e-5f);
    EXPECT_NEAR(actual.a, expected.a, 1e-5f);
  }
};

TEST_F(UIFadeFormTest, FadeInOutReachesEachColourOnTimeAndHidesAtTheEnd) {
  Ruvo::UIFadeForm* fade = gameData_->FadeInOut(0.5f, Color::Black, 0.5f, Color::Clear);
  ASSERT_NE(fade, nullptr);
  engine::GameObject& go = fade->GetGameObject();
  EXPECT_TRUE(go.ActiveSelf());
  EXPECT_EQ(fade->Mode(), 1);

  Frames(2, 0.125f);  // 0.25 s: half way from clear to black
  ExpectColor(fade->BG()->GetColor(), Color{0, 0, 0, 0.5f});
  Frames(2, 0.125f);  // 0.5 s: black, and the fade-out starts from black
  ExpectColor(fade->BG()->GetColor(), Color::Black);
  EXPECT_EQ(fade->Mode(), -1);
  // The time counts down, so a full 0.5 s is left as the fade-out begins. The finished fade-in has
  // its time set to -1.
  EXPECT_FLOAT_EQ(fade->CurTime(), 0.5f);
  EXPECT_FLOAT_EQ(fade->FadeInTime(), -1.0f);
  ExpectColor(fade->CurColor(), Color::Black);
  Frames(2, 0.125f);
  ExpectColor(fade->BG()->GetColor(), Color{0, 0, 0, 0.5f});
  EXPECT_TRUE(go.ActiveSelf());
  Frames(2, 0.125f);  // 1.0 s: clear and hidden
  ExpectColor(fade->BG()->GetColor(), Color::Clear);
  EXPECT_EQ(fade->Mode(), 0);
  EXPECT_FLOAT_EQ(fade->CurTime(), -1.0f);
  EXPECT_FLOAT_EQ(fade->FadeOutTime(), -1.0f);
  EXPECT_FALSE(go.ActiveSelf());
}

TEST_F(UIFadeFormTest, FadeInWithTimeZeroReachesItsColourInTheFirstFrameAndStaysVisible) {
  Ruvo::UIFadeForm* fade = gameData_->FadeIn(0.0f, Color::Red);
  ASSERT_NE(fade, nullptr);
  // With a time of 0 a single frame is enough to reach the colour.
  Frames(1, 1.0f / 60);
  ExpectColor(fade->BG()->GetColor(), Color::Red);
  EXPECT_EQ(fade->Mode(), 0);
  Frames(3, 1.0f / 60);
  EXPECT_TRUE(fade->GetGameObject().ActiveSelf());
  ExpectColor(fade->BG()->GetColor(), Color::Red);
}

TEST_F(UIFadeFormTest, FadeOutStartsFromThePresentOverlayColour) {
  Ruvo::UIFadeForm* fade = gameData_->FadeIn(0.0f, Color::White);
  Frames(1, 0.25f);
  // The second fade reuses the form of the first and begins at its white overlay.
  ASSERT_EQ(gameData_->FadeOut(1.0f, Color::Clear), fade);  // built once
  EXPECT_EQ(fade->Mode(), -1);
  EXPECT_FLOAT_EQ(fade->FadeInTime(), -1.0f);
  Frames(2, 0.25f);
  // After 0.5 s of 1 s, white and clear are mixed half and half, so all four channels are 0.5.
  ExpectColor(fade->BG()->GetColor(), Color{0.5f, 0.5f, 0.5f, 0.5f});
  Frames(2, 0.25f);
  EXPECT_FALSE(fade->GetGameObject().ActiveSelf());
  ExpectColor(fade->CurColor(), Color::Clear);
}

TEST_F(UIFadeFormTest, FadeRunsOnGameTimeSoAPausedGameHoldsIt) {
  Ruvo::UIFadeForm* fade = gameData_->FadeIn(1.0f, Color::Black);
  Frames(1, 0.25f);
  base_->PauseGame();
  Frames(4, 0.25f);
  // One frame of 0.25 s ran before the pause, leaving 0.75 s; the four paused frames take nothing
  // off.
  EXPECT_FLOAT_EQ(fade->CurTime(), 0.75f);
  base_->ResumeGame();
  // Three frames of 0.25 s use up exactly what was left.
  Frames(3, 0.25f);
  ExpectColor(fade->BG()->GetColor(), Color::Black);
}

TEST_F(UIFadeFormTest, SetCurColorTakesRedBlueGreenAlpha) {
  Ruvo::UIFadeForm* fade = gameData_->FadeIn(1.0f, Color::Black);
  // The second argument goes to blue and the third to green, so 0.2 ends up in b and 0.3 in g.
  fade->SetCurColor(0.1f, 0.2f, 0.3f, 0.4f);
  const Color expected{0.1f, 0.3f, 0.2f, 0.4f};
  ExpectColor(fade->CurColor(), expected);
  ExpectColor(fade->BG()->GetColor(), expected);
}

TEST_F(UIFadeFormTest, WithoutATemplateEveryFadeReturnsNull) {
  // An empty template leaves nothing to build from, so callers must expect null from each fade
  // call.
  gameData_->mFadeFormAsset = Ruvo::FormTemplate();
  EXPECT_EQ(gameData_->FadeIn(1, Color::Black), nullptr);
  EXPECT_EQ(gameData_->FadeOut(1, Color::Black), nullptr);
  EXPECT_EQ(gameData_->FadeInOut(1, Color::Black, 1, Color::Clear), nullptr);
  EXPECT_EQ(gameData_->FadeUI(), nullptr);
}

}  // namespace
}  // namespace ruvo::testing
