/*
 * Checks the press animation of ScaleButton by stepping frames and reading the local scale of the
 * button's transform. A press shrinks it to 0.94, and a release or leaving the button brings it
 * back to 1, while clicks are counted separately through OnClick. The tests rely on the default
 * times of 0.1 s and on the fixed frame step, so changing either means changing the frame counts.
 */
#include "ui/widgets/scale_button.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "common/errors.h"
#include "widget_fixture.h"

namespace ruvo::testing {
namespace {

using engine::Vector2;
using ui::ScaleButton;

class ScaleButtonTest : public WidgetFixture {
 protected:
  ScaleButtonTest() {
    engine::GameObject& go = ImageAt("Button", kCentre, {100, 50});
    button_ = go.AddComponent<ScaleButton>();
    button_->OnClick().AddListener([this] { ++clicks_; });
  }
  // Reads x only; the first test also checks z, to show that the scale is applied beyond the x
  // axis.
  float Scale() const { return button_->GetTransform().LocalScale().x; }

  static constexpr Vector2 kCentre{400, 300};
  // 0.1 * 60 = 6. Press and Release run one frame themselves, so waiting this many frames after
  // them covers the whole tween with one to spare.
  static constexpr int kTweenFrames = 6;  // 0.1 s at 60 frames a second
  ScaleButton* button_ = nullptr;
  int clicks_ = 0;
};

TEST_F(ScaleButtonTest, PressShrinksOverScaleSmallTimeAndReleaseGrowsBackStillClicking) {
  Press(kCentre);
  Frames(kTweenFrames / 2);
  EXPECT_LT(Scale(), 1.0f);
  // Four frames have run at most, the one in Press and three here, so the tween must be strictly
  // between its two ends.
  EXPECT_GT(Scale(), 0.94f);
  Frames(kTweenFrames / 2);
  EXPECT_FLOAT_EQ(Scale(), 0.94f);
  EXPECT_FLOAT_EQ(button_->GetTransform().LocalScale().z, 0.94f);

  Release(kCentre);
  EXPECT_EQ(clicks_, 1);  // the button's own handling comes first and is kept
  Frames(kTweenFrames);
  EXPECT_FLOAT_EQ(Scale(), 1.0f);
}

TEST_F(ScaleButtonTest, ANonInteractableButtonDoesNotShrinkButIsStillScaledBackOnRelease) {
  button_->SetInteractable(false);
  Press(kCentre);
  Frames(kTweenFrames * 2);
  EXPECT_FLOAT_EQ(Scale(), 1.0f);

  // The press left the scale at 1, so a release would show no effect. Setting 0.5 by hand makes
  // the scaling back visible.
  button_->GetTransform().SetLocalScale({0.5f, 0.5f, 0.5f});
  Release(kCentre);
  Frames(kTweenFrames);
  EXPECT_FLOAT_EQ(Scale(), 1.0f);
  EXPECT_EQ(clicks_, 0);
}

TEST_F(ScaleButtonTest, LeavingWhilePressedScalesBackAndAReleaseLaterChangesNothing) {
  Press(kCentre);
  Frames(kTweenFrames);
  // Leaving alone must start the way back, since the button is still held. The release then
  // happens outside and must not count as a click.
  Move({10, 10});
  Frames(kTweenFrames);
  EXPECT_FLOAT_EQ(Scale(), 1.0f);
  Release({10, 10});
  Frames(kTweenFrames);
  EXPECT_FLOAT_EQ(Scale(), 1.0f);
  EXPECT_EQ(clicks_, 0);
}

TEST_F(ScaleButtonTest, AReleaseDuringTheShrinkReplacesItsTween) {
  Press(kCentre);
  // With the frame in Press, about half of the shrink has run, so the release meets a live tween.
  Frames(2);
  Release(kCentre);
  Frames(kTweenFrames);
  EXPECT_FLOAT_EQ(Scale(), 1.0f);
  // A shrink tween left running beside the new one could still pull the scale down, so the value
  // is checked again after another full tween length.
  Frames(kTweenFrames);
  EXPECT_FLOAT_EQ(Scale(), 1.0f);
}

TEST_F(ScaleButtonTest, BadTimesAndSizesAreRefusedAndKeepTheOldValue) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  for (float bad : {-0.1f, nan, inf}) {
    EXPECT_THROW(button_->SetScaleSmallTime(bad), ArgumentOutOfRangeError) << bad;
    EXPECT_THROW(button_->SetScaleRevertTime(bad), ArgumentOutOfRangeError) << bad;
  }
  EXPECT_THROW(button_->SetScaleSize(nan), ArgumentError);
  // These are the defaults, so each refused call must have left its field untouched.
  EXPECT_FLOAT_EQ(button_->ScaleSmallTime(), 0.1f);
  EXPECT_FLOAT_EQ(button_->ScaleRevertTime(), 0.1f);
  EXPECT_FLOAT_EQ(button_->ScaleSize(), 0.94f);
  // Zero is the lowest accepted time, while -0.1 above is refused.
  button_->SetScaleSmallTime(0.0f);  // at once, in the next frame
  Press(kCentre);
  Frames();
  EXPECT_FLOAT_EQ(Scale(), 0.94f);
}

}  // namespace
}  // namespace ruvo::testing
