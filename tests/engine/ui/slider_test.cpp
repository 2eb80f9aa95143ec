/*
 * Checks how a slider turns requested values into stored ones and how its fill follows. A value is
 * clamped to the range, rounded if whole numbers are on, and reported to listeners only if it
 * changed. The second test builds the slider from prefab text and reads the fill's anchors after
 * each change.
 */
#include "engine/ui/slider.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "common/errors.h"
#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/prefab.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_root.h"

namespace ruvo::engine {
namespace {

using ::testing::ElementsAre;

TEST(SliderTest, ValuesAreClampedRoundedAndNotifiedOnlyWhenTheyChange) {
  Slider slider;
  std::vector<float> seen;
  slider.OnValueChanged().AddListener([&](float v) { seen.push_back(v); });
  slider.SetValue(0.25f);
  slider.SetValue(0.25f);  // no change, no call
  // Clamped to the default upper end, so listeners receive 1 and not 7.
  slider.SetValue(7.0f);
  slider.SetValueWithoutNotify(0.5f);
  EXPECT_THAT(seen, ElementsAre(0.25f, 1.0f));
  EXPECT_EQ(slider.Value(), 0.5f);

  slider.SetMaxValue(10.0f);
  slider.SetMinValue(2.0f);  // the value follows the new range
  EXPECT_EQ(slider.Value(), 2.0f);
  // Halfway through the range 2 to 10: 2 + 0.5 * 8 = 6.
  slider.SetNormalizedValue(0.5f);
  EXPECT_EQ(slider.Value(), 6.0f);
  slider.SetWholeNumbers(true);
  slider.SetValue(6.6f);
  EXPECT_EQ(slider.Value(), 7.0f);
  EXPECT_FLOAT_EQ(slider.NormalizedValue(), 5.0f / 8.0f);

  // A reversed range still clamps between its ends.
  slider.SetMinValue(20.0f);
  EXPECT_EQ(slider.Value(), 10.0f);
  EXPECT_EQ(slider.NormalizedValue(), 1.0f);

  // NaN compares false with both ends, so clamping could not catch it. It is refused, and the
  // value stays at 10.
  float nan = std::numeric_limits<float>::quiet_NaN();
  EXPECT_THROW(slider.SetValue(nan), ArgumentOutOfRangeError);
  EXPECT_THROW(slider.SetMaxValue(std::numeric_limits<float>::infinity()), ArgumentOutOfRangeError);
  EXPECT_EQ(slider.Value(), 10.0f);
}

TEST(SliderTest, TheFillSpansToTheValueAndDocumentsSetEveryField) {
  Engine engine;
  // The fill is given by name and resolved to the child object when the prefab is instantiated.
  GameObject& go = Prefab::Parse(R"({"name": "bar", "rectTransform": {}, "components": [
      {"type": "Slider", "minValue": 0, "maxValue": 4, "value": 1, "fillRect": "Fill"}],
      "children": [{"name": "Fill", "rectTransform": {}}]})")
                       .Instantiate(engine.GetScene());
  auto* slider = go.GetComponent<Slider>();
  ASSERT_NE(slider->FillRect(), nullptr);
  EXPECT_EQ(slider->Value(), 1.0f);
  // The fill's right anchor is the normalized value, 1 / 4, while its left one stays at 0.
  EXPECT_EQ(slider->FillRect()->AnchorMax().x, 0.25f);
  EXPECT_EQ(slider->FillRect()->AnchorMin().x, 0.0f);
  slider->SetValue(3.0f);
  EXPECT_EQ(slider->FillRect()->AnchorMax().x, 0.75f);
  // The slider must then report no fill instead of a pointer to the destroyed object.
  Object::DestroyImmediate(&slider->FillRect()->GetGameObject());
  EXPECT_EQ(slider->FillRect(), nullptr);
  slider->SetValue(2.0f);  // without a fill, nothing to lay out
  EXPECT_EQ(slider->Value(), 2.0f);
}

}  // namespace
}  // namespace ruvo::engine
