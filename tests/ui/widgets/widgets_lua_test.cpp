// The widgets and relays as scripts see them.
#include "ui/widgets/widgets_lua.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/prefab.h"
#include "engine/render/material.h"
#include "script/bind/bind.h"
#include "script/engine_values_lua.h"
#include "ui/widgets/common_button.h"
#include "ui/widgets/drag_event.h"
#include "ui/widgets/guide_mask.h"
#include "ui/widgets/outline_script.h"
#include "ui/widgets/pointer_event.h"
#include "ui/widgets/ui_gray_switch.h"
#include "widget_fixture.h"

namespace ruvo::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Runs Lua chunks against components of a real scene. Scripts write to a global log table, which
// Log() copies back, and errors raised inside engine callbacks are collected in errors_ instead of
// reaching the test.
class WidgetsLuaTest : public WidgetFixture {
 protected:
  WidgetsLuaTest() {
    // The bindings must be in place before a chunk names a widget class or a component is handed
    // over with SetGlobal.
    ui::BindWidgets(env_);
    engine_.SetErrorHandler(
        [this](const engine::CallbackError& e) { errors_.push_back(e.message); });
    card_ = &ImageAt("Card", kCentre, {100, 100});
    Run("log = {}");
  }
  // The result holds the chunk's return values in order, so r[0] is the first. An error in the
  // chunk itself is thrown as bind::LuaScriptError and does not go to errors_.
  std::vector<bind::LuaValue> Run(const std::string& code) { return env_.DoString(code, "test"); }
  // Fetches the length first and then one entry per small chunk. Lua tables count from 1, hence
  // the loop bounds, and each entry must convert to a string.
  std::vector<std::string> Log() {
    std::vector<std::string> out;
    auto n = Run("return #log")[0].As<int>();
    for (int i = 1; i <= n; ++i)
      out.push_back(Run("return log[" + std::to_string(i) + "]")[0].As<std::string>());
    return out;
  }

  static constexpr engine::Vector2 kCentre{400, 300};
  bind::LuaEnv env_;
  engine::GameObject* card_ = nullptr;
  std::vector<std::string> errors_;
};

TEST_F(WidgetsLuaTest, TheClassesAreOfferedUnderTheirNames) {
  auto r = Run(R"(
    return type(Ruvo.CommonButton), type(Ruvo.ScaleButton), type(Ruvo.UIGraySwitch),
           type(Ruvo.GuideMask), type(PointerEvent), type(DragEvent), type(OutlineScript),
           type(EventReceiver), type(GravityController), type(EditorListView),
           Ruvo.CommonButton.FadeTime, Ruvo.CommonButton.OnHoverAlpha,
           Ruvo.CommonButton.OnClickAlpha)");
  // The first ten results are type names and the last three are numbers, so the order of the
  // return list above must match these indices. Some classes live in the Ruvo table and others are
  // plain globals.
  for (int i = 0; i < 10; ++i) EXPECT_EQ(r[i].As<std::string>(), "table") << i;
  EXPECT_FLOAT_EQ(r[10].As<float>(), 0.3f);
  EXPECT_FLOAT_EQ(r[11].As<float>(), 0.7f);
  EXPECT_FLOAT_EQ(r[12].As<float>(), 0.6f);
}

TEST_F(WidgetsLuaTest, ScriptFunctionsOfTheRelaysGetTheEventDataAndTheObject) {
  // The components are handed over as globals, so the script sets its functions directly on the
  // live objects.
  env_.SetGlobal("relay", card_->AddComponent<ui::PointerEvent>());
  env_.SetGlobal("drag", card_->AddComponent<ui::DragEvent>());
  Run(R"(
    local function note(what)
      return function(data, go)
        log[#log + 1] = what .. ' ' .. (go and go.name or '-') .. ' b' .. data.button ..
                        ' x' .. math.floor(data.position.x)
      end
    end
    relay.PointEnterDelegate = note('enter')
    relay.PointDownDelegate = note('down')
    relay.PointUpDelegate = note('up')
    relay.PointerExitDelegate = nil
    drag.DragBeginDelegate = function(data) log[#log + 1] = 'begin ' .. data.delta.x end
    drag.DragingDelegate = function(data) log[#log + 1] = 'drag ' .. data.delta.x end
    drag.DragEndDelegate = function(data) log[#log + 1] = 'end ' .. tostring(data.dragging) end)");
  Move(kCentre);
  Press(kCentre, engine::PointerButton::Right);
  // Moving 15 pixels is enough to start a drag, and begin and drag arrive in the same frame with
  // the same delta.
  Move({415, 300});
  Release({415, 300}, engine::PointerButton::Right);
  Move({10, 10});
  // Button 0 is reported on enter and 1 for the right button. The position passes through
  // math.floor and prints as 400, while the raw delta stays a Lua float and prints as 15.0. The
  // dragging flag is still true while the end function runs. The last move leaves the card but
  // logs nothing, because the exit function is nil.
  EXPECT_THAT(Log(), ElementsAre("enter Card b0 x400", "down Card b1 x400", "begin 15.0",
                                 "drag 15.0", "up Card b1 x415", "end true"));
  EXPECT_TRUE(errors_.empty());
}

TEST_F(WidgetsLuaTest, AScriptErrorInARelayIsReportedAndTheOtherEventsGoOn) {
  env_.SetGlobal("relay", card_->AddComponent<ui::PointerEvent>());
  Run(R"(
    relay.PointDownDelegate = function() error('boom') end
    relay.PointUpDelegate = function() log[#log + 1] = 'up' end)");
  Press(kCentre);
  Release(kCentre);
  // Asserted rather than expected, because the next line reads errors_[0].
  ASSERT_EQ(errors_.size(), 1u);
  EXPECT_THAT(errors_[0], HasSubstr("boom"));
  // The failed down function must not keep the later release from reaching the up function.
  EXPECT_THAT(Log(), ElementsAre("up"));
}

TEST_F(WidgetsLuaTest, ScriptsListenToTheCommonButtonsEventLists) {
  env_.SetGlobal("button", card_->AddComponent<ui::CommonButton>());
  // AddListener returns a handle that RemoveListener takes. The handle h is local and ends with
  // the chunk, yet its listener must go on working.
  Run(R"(
    local h = button.mOnClick:AddListener(function() log[#log + 1] = 'click' end)
    button.mOnHover:AddListener(function() log[#log + 1] = 'hover' end)
    removed = button.mOnClick:AddListener(function() log[#log + 1] = 'removed' end)
    button.mOnClick:RemoveListener(removed))");
  Move(kCentre);
  Press(kCentre);
  // There is no release here, so the click list fires on the press itself. The removed listener
  // leaves no entry.
  EXPECT_THAT(Log(), ElementsAre("hover", "click"));
}

// The card is 100 x 100 and sits at the centre of the 800 x 600 screen, so relative to that centre
// its corners are at -50 and 50.
TEST_F(WidgetsLuaTest, ScriptsDriveTheGuideMaskAndGetClearErrorsForBadArguments) {
  engine::GameObject& mask = engine::Prefab::Parse(R"({
    "name": "Mask", "rectTransform": {"sizeDelta": [800, 600]},
    "components": [{"type": "GuideMask", "mTargetArea": "Area"}],
    "children": [{"name": "Area", "rectTransform": {}}]})")
                                 .Instantiate(scene_, root_);
  env_.SetGlobal("mask", mask.GetComponent<ui::GuideMask>());
  env_.SetGlobal("target", card_->GetComponent<engine::RectTransform>());
  // The bounds and the name are read before Close, because Close clears mTarget, as the last
  // result shows.
  auto r = Run(R"(
    mask:Play(target, function() log[#log + 1] = 'closed' end)
    local min, max, shown = mask.mTargetMin, mask.mTargetMax, mask.mTarget.gameObject.name
    local inside = mask:IsRaycastLocationValid({x = 400, y = 300}, nil)
    mask:Close()
    return min.x, max.y, shown, inside, mask.mTarget)");
  EXPECT_FLOAT_EQ(r[0].As<float>(), -50.0f);
  EXPECT_FLOAT_EQ(r[1].As<float>(), 50.0f);
  // mTarget is the mask's own Area child, not the card that was passed to Play.
  EXPECT_EQ(r[2].As<std::string>(), "Area");
  // The point lies inside the target, where the mask must not take the raycast, so that input can
  // reach what is below.
  EXPECT_FALSE(r[3].As<bool>());
  EXPECT_TRUE(r[4].IsNil());
  // The function given to Play runs once, on Close.
  EXPECT_THAT(Log(), ElementsAre("closed"));
  EXPECT_THROW(Run("mask:Play(nil, function() end)"), bind::LuaScriptError);
  // EXPECT_THROW drops the exception, so the call is repeated to look at its text. The line before
  // already proves that it throws, so the try block needs no failure of its own.
  try {
    Run("mask:Play(nil, function() end)");
  } catch (const std::exception& e) {
    EXPECT_THAT(e.what(), HasSubstr("the target is nil"));
  }
}

TEST_F(WidgetsLuaTest, ScriptsGreyAnImageAndBadValuesAreScriptErrors) {
  auto* image = card_->GetComponent<engine::Image>();
  image->SetMaterial(std::make_shared<engine::Material>("UI/Gray"));
  auto* gray = card_->AddComponent<ui::UIGraySwitch>();
  gray->SetImage(image);
  env_.SetGlobal("gray", gray);
  // 2 is clamped to 1, just as for a call from C++.
  Run("gray:SetGray(2)");
  EXPECT_FLOAT_EQ(image->GetMaterial()->GetFloat("_GrayEnable"), 1.0f);
  EXPECT_THROW(Run("gray:SetGray('dark')"), bind::LuaScriptError);
  // 0/0 is NaN in Lua. The refusal on the C++ side must arrive as a script error, like the wrong
  // argument type above.
  EXPECT_THROW(Run("gray:SetGray(0/0)"), bind::LuaScriptError);
  // Neither refused call changed the value set earlier.
  EXPECT_FLOAT_EQ(image->GetMaterial()->GetFloat("_GrayEnable"), 1.0f);
}

// Calls ModifyMesh directly on a helper filled by the script, so no rendering is involved. The
// triangle has corners (0,0), (0,10) and (10,10), and vertex indices start at 0.
TEST_F(WidgetsLuaTest, ScriptsRunTheOutlinesMeshChangeOnTheirOwnVertexHelper) {
  env_.SetGlobal("outline", card_->AddComponent<ui::OutlineScript>());
  auto r = Run(R"(
    outline.OutlineWidth = 1
    local vh = Ruvo.Engine.VertexHelper()
    vh:AddVert({x = 0, y = 0}, {r = 1}, {x = 0, y = 0})
    vh:AddVert({x = 0, y = 10}, {r = 1}, {x = 0, y = 1})
    vh:AddVert({x = 10, y = 10}, {r = 1}, {x = 1, y = 1})
    vh:AddTriangle(0, 1, 2)
    outline:ModifyMesh(vh)
    local v = vh:PopulateUIVertex(2)
    return vh.currentVertCount, v.position.x, v.position.y, v.uv2.x, v.uv1.y)");
  EXPECT_EQ(r[0].As<int>(), 3);
  // With a width of 1 the corner at (10,10) moves out by 1 on both axes, to (11,11), and the
  // vertex count stays at 3.
  EXPECT_FLOAT_EQ(r[1].As<float>(), 11.0f);
  EXPECT_FLOAT_EQ(r[2].As<float>(), 11.0f);
  // uv2.x equals the largest u among the triangle's original texture coordinates, and uv1.y on the
  // next line equals the smallest v.
  EXPECT_FLOAT_EQ(r[3].As<float>(), 1.0f);
  EXPECT_FLOAT_EQ(r[4].As<float>(), 0.0f);
}

}  // namespace
}  // namespace ruvo::testing
