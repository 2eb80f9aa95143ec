/*
 * Drives a CommonButton with simulated pointer moves, presses and frames, and reads the result
 * from the opacity of its canvas group and from two event counters. Entering and leaving fade the
 * opacity over 18 frames, while pressing, releasing and disabling set it at once. Tests that need
 * the settled hover opacity first run one frame more than the fade takes.
 */
#include "ui/widgets/common_button.h"

#include <gtest/gtest.h>

#include "engine/ui/canvas_group.h"
#include "widget_fixture.h"

namespace ruvo::testing {
namespace {

using engine::CanvasGroup;
using engine::PointerButton;
using engine::Vector2;
using ui::CommonButton;

// The group is fetched after the button has been added, because the button adds one when its
// object has none. The counters rise with each hover and click event.
class CommonButtonTest : public WidgetFixture {
 protected:
  CommonButtonTest() {
    engine::GameObject& go = ImageAt("Button", kCentre, {100, 50});
    button_ = go.AddComponent<CommonButton>();
    group_ = go.GetComponent<CanvasGroup>();
    button_->OnHover().AddListener([this] { ++hovers_; });
    button_->OnClick().AddListener([this] { ++clicks_; });
  }
  float Alpha() const { return group_->Alpha(); }

  static constexpr Vector2 kCentre{400, 300};
  static constexpr Vector2 kOutside{50, 50};
  static constexpr int kFadeFrames = 18;  // 0.3 s at 60 frames a second
  CommonButton* button_ = nullptr;
  CanvasGroup* group_ = nullptr;
  int hovers_ = 0;
  int clicks_ = 0;
};

TEST_F(CommonButtonTest, TakesTheObjectsCanvasGroupOrAddsOne) {
  ASSERT_NE(group_, nullptr);
  EXPECT_EQ(button_->CanvasGroup(), group_);

  engine::GameObject& other = ImageAt("Other", {100, 100}, {10, 10});
  auto* existing = other.AddComponent<CanvasGroup>();
  // This object already has a group, so the button must take that one and not add a second.
  auto* second = other.AddComponent<CommonButton>();
  EXPECT_EQ(second->CanvasGroup(), existing);
  EXPECT_EQ(other.GetComponents<CanvasGroup>().size(), 1u);
}

TEST_F(CommonButtonTest, EnterFadesToHoverOpacityOverFadeTimeAndRaisesHover) {
  Move(kCentre);
  EXPECT_EQ(hovers_, 1);
  EXPECT_LT(Alpha(), 1.0f);
  EXPECT_GT(Alpha(), CommonButton::OnHoverAlpha);
  // Nine of the 18 frames bring the opacity about halfway. The margin of 0.05 at both ends tells a
  // gradual fade from a jump.
  Frames(kFadeFrames / 2);
  EXPECT_GT(Alpha(), CommonButton::OnHoverAlpha + 0.05f);
  EXPECT_LT(Alpha(), 1.0f - 0.05f);
  Frames(kFadeFrames / 2 + 1);
  EXPECT_FLOAT_EQ(Alpha(), CommonButton::OnHoverAlpha);
  EXPECT_FALSE(button_->IsFading());
  EXPECT_EQ(clicks_, 0);
}

TEST_F(CommonButtonTest, DownThenUpStaysAtHoverOpacityUntilTheExitFadesBackToOne) {
  Move(kCentre);
  Frames(kFadeFrames + 1);
  Press(kCentre);
  EXPECT_FLOAT_EQ(Alpha(), CommonButton::OnClickAlpha);
  EXPECT_EQ(clicks_, 1);
  Release(kCentre);
  EXPECT_FLOAT_EQ(Alpha(), CommonButton::OnHoverAlpha);
  Frames(60);
  EXPECT_FLOAT_EQ(Alpha(), CommonButton::OnHoverAlpha);

  // Releasing left the button at hover opacity, since the pointer was still over it. Leaving is
  // what starts the fade back to 1.
  Move(kOutside);
  EXPECT_GT(Alpha(), CommonButton::OnHoverAlpha);
  Frames(kFadeFrames / 2);
  EXPECT_LT(Alpha(), 1.0f - 0.05f);
  Frames(kFadeFrames / 2 + 1);
  EXPECT_FLOAT_EQ(Alpha(), 1.0f);
  EXPECT_EQ(hovers_, 1);
}

// The hover fade is finished first, so a change of opacity could come from the press or release
// alone.
TEST_F(CommonButtonTest, OtherButtonsThanTheLeftDoNothing) {
  Move(kCentre);
  Frames(kFadeFrames + 1);
  for (PointerButton b : {PointerButton::Right, PointerButton::Middle}) {
    Press(kCentre, b);
    EXPECT_FLOAT_EQ(Alpha(), CommonButton::OnHoverAlpha);
    Release(kCentre, b);
    EXPECT_FLOAT_EQ(Alpha(), CommonButton::OnHoverAlpha);
  }
  EXPECT_EQ(clicks_, 0);
  EXPECT_EQ(hovers_, 1);
}

// The press comes while the hover fade is still running and must end it. Otherwise the fade would
// go on and overwrite the pressed opacity, which the 36 frames would show.
TEST_F(CommonButtonTest, APressDuringTheHoverFadeKeepsThePressedOpacity) {
  Move(kCentre);
  Press(kCentre);
  Frames(kFadeFrames * 2);
  EXPECT_FLOAT_EQ(Alpha(), CommonButton::OnClickAlpha);
}

// Disabled two frames into the fade, the button returns to 1 at once. The later frames prove that
// the fade does not resume.
TEST_F(CommonButtonTest, DisablingRestoresFullOpacityAndStopsTheFade) {
  Move(kCentre);
  Frames(2);
  button_->SetEnabled(false);
  EXPECT_FLOAT_EQ(Alpha(), 1.0f);
  Frames(kFadeFrames * 2);
  EXPECT_FLOAT_EQ(Alpha(), 1.0f);
}

}  // namespace
}  // namespace ruvo::testing
