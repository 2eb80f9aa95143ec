/*
 * Checks that UIGraySwitch greys one image without affecting others that use the same material.
 * The switch gives its image a private copy of the material, made at Start or by an earlier
 * SetGray, and writes the clamped value to a named float property of that copy. Two images share
 * one material here, so a write to the wrong object shows up on the shared material or on the
 * second image. Missing materials end in a logged error, while NaN and an empty property name
 * throw.
 */
#include "ui/widgets/ui_gray_switch.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>

#include "common/errors.h"
#include "engine/prefab.h"
#include "engine/render/material.h"
#include "widget_fixture.h"

namespace ruvo::testing {
namespace {

using ui::UIGraySwitch;

// Error text expected in the log when the image has no material to copy; it has to stay in step
// with the widget's message.
constexpr const char* kNoMaterial = "灰显ui控件中控制材质为空";

class UIGraySwitchTest : public WidgetFixture {
 protected:
  UIGraySwitchTest() {
    shared_ = std::make_shared<engine::Material>("UI/Gray");
    first_ = ImageAt("First", {100, 100}, {10, 10}).GetComponent<engine::Image>();
    second_ = ImageAt("Second", {200, 100}, {10, 10}).GetComponent<engine::Image>();
    first_->SetMaterial(shared_);
    second_->SetMaterial(shared_);
  }
  // Runs no frame, so Start is still pending when this returns. Tests can therefore set the name
  // or call SetGray first.
  UIGraySwitch* SwitchOn(engine::Image* image) {
    auto* gray = image->GetGameObject().AddComponent<UIGraySwitch>();
    gray->SetImage(image);
    return gray;
  }

  std::shared_ptr<engine::Material> shared_;
  engine::Image* first_ = nullptr;
  engine::Image* second_ = nullptr;
};

TEST_F(UIGraySwitchTest, GreysOnlyItsOwnImageThroughAPrivateCopyClampingTheValue) {
  UIGraySwitch* gray = SwitchOn(first_);
  struct Case {
    float value;
    float expected;
  };
  // Values outside 0 to 1 are clamped: 2 is stored as 1 and -1 as 0. No frame has run, so the
  // first SetGray has to make the copy itself.
  for (Case c : {Case{0.5f, 0.5f}, Case{2.0f, 1.0f}, Case{-1.0f, 0.0f}, Case{1.0f, 1.0f}}) {
    gray->SetGray(c.value);
    EXPECT_FLOAT_EQ(first_->GetMaterial()->GetFloat("_GrayEnable"), c.expected) << c.value;
  }
  EXPECT_NE(first_->GetMaterial(), shared_);
  EXPECT_EQ(first_->GetMaterial(), gray->GetMaterial());
  EXPECT_EQ(first_->GetMaterial()->ShaderName(), "UI/Gray");
  // The property exists only on the copy, which proves that the shared material was not written
  // to.
  EXPECT_FALSE(shared_->HasProperty("_GrayEnable"));
  EXPECT_EQ(second_->GetMaterial(), shared_);
}

TEST_F(UIGraySwitchTest, TheCopyIsMadeOnceAtStartAndUsesTheNamedProperty) {
  UIGraySwitch* gray = SwitchOn(first_);
  // The name is set before the first frame so that Start already works with it.
  gray->SetGrayName("_Gray");
  Frames();  // Start
  auto copy = first_->GetMaterial();
  EXPECT_NE(copy, shared_);
  gray->SetGray(1.0f);
  Frames();
  // Neither SetGray nor a further frame may replace the copy; a second one would make this pointer
  // differ.
  EXPECT_EQ(first_->GetMaterial(), copy);
  EXPECT_FLOAT_EQ(copy->GetFloat("_Gray"), 1.0f);
  EXPECT_FALSE(copy->HasProperty("_GrayEnable"));
  EXPECT_THROW(gray->SetGrayName(""), ArgumentError);
  // The refused empty name leaves the earlier one in place.
  EXPECT_EQ(gray->Gray(), "_Gray");
}

TEST_F(UIGraySwitchTest, AnImageWithoutMaterialIsLoggedAtEveryAttemptAndNothingFails) {
  first_->SetMaterial(nullptr);
  UIGraySwitch* gray = SwitchOn(first_);
  Frames();
  // This one comes from Start. Each of the two SetGray calls below adds another, giving 3.
  EXPECT_EQ(log_.Count(framework::LogLevel::Error), 1u);
  EXPECT_NO_THROW(gray->SetGray(1.0f));
  EXPECT_NO_THROW(gray->SetGray(0.0f));
  EXPECT_EQ(log_.Count(framework::LogLevel::Error), 3u);
  EXPECT_TRUE(log_.Has(framework::LogLevel::Error, kNoMaterial));
  EXPECT_EQ(first_->GetMaterial(), nullptr);

  // Once the image has a material the next attempt succeeds.
  first_->SetMaterial(shared_);
  gray->SetGray(1.0f);
  EXPECT_FLOAT_EQ(first_->GetMaterial()->GetFloat("_GrayEnable"), 1.0f);
  EXPECT_FALSE(shared_->HasProperty("_GrayEnable"));

  auto* lone = second_->GetGameObject().AddComponent<UIGraySwitch>();  // no image at all
  EXPECT_NO_THROW(lone->SetGray(1.0f));
  // The successful call added nothing, and the switch without an image adds one, giving 4. No
  // frame runs after it is added, so its Start does not count here.
  EXPECT_EQ(log_.Count(framework::LogLevel::Error), 4u);
}

TEST_F(UIGraySwitchTest, NaNIsRefusedBeforeAnythingChanges) {
  UIGraySwitch* gray = SwitchOn(first_);
  EXPECT_THROW(gray->SetGray(std::numeric_limits<float>::quiet_NaN()), ArgumentError);
  // The image still has the shared material, so the check for NaN comes before the copy is made
  // and not just before the value is written.
  EXPECT_EQ(first_->GetMaterial(), shared_);
}

TEST_F(UIGraySwitchTest, IsBuiltFromAPrefabWithItsImageAndPropertyName) {
  engine::GameObject& go = engine::Prefab::Parse(R"({
    "name": "Icon", "rectTransform": {},
    "components": [{"type": "Image", "material": "UI/Gray"},
                   {"type": "UIGraySwitch", "mImage": "", "mGray": "_Grey"}]})")
                               .Instantiate(scene_, root_);
  auto* gray = go.GetComponent<UIGraySwitch>();
  ASSERT_NE(gray, nullptr);
  // The switch must refer to the Image component on the object the prefab built.
  EXPECT_EQ(gray->GetImage(), go.GetComponent<engine::Image>());
  gray->SetGray(0.25f);
  // This name differs from the one used elsewhere in these tests, so reading the value under it
  // shows that the prefab's setting was applied.
  EXPECT_FLOAT_EQ(gray->GetMaterial()->GetFloat("_Grey"), 0.25f);
}

}  // namespace
}  // namespace ruvo::testing
