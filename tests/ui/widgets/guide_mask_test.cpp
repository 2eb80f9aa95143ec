/*
 * Plays a GuideMask over a target and checks the hole it cuts in a full-screen graphic. Play maps
 * the target into the mask's space, places the hole and the button there and keeps an action,
 * which Close calls. Each frame the mask reads the hole's rectangle again and rebuilds its mesh if
 * that has changed. The same rectangle decides which touches pass through to the target below.
 */
#include "ui/widgets/guide_mask.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <vector>

#include "common/errors.h"
#include "engine/camera.h"
#include "engine/math/quaternion.h"
#include "engine/prefab.h"
#include "engine/ui/pointer_event_data.h"
#include "ui/game_data_component.h"
#include "ui/widgets/pointer_event.h"
#include "widget_fixture.h"

namespace ruvo::testing {
namespace {

using engine::GameObject;
using engine::RectTransform;
using engine::Vector2;
using ::testing::ElementsAre;
using ui::GuideMask;

// A full-screen mask with its hole and the button the guide places; the hole starts small at
// the centre.
constexpr const char* kMaskDoc = R"({
  "name": "Mask", "layer": "UI", "rectTransform": {"sizeDelta": [800, 600]},
  "components": [{"type": "GuideMask", "mTargetArea": "Area", "mButton": "Button",
                  "color": [0, 0, 0, 0.5]}],
  "children": [{"name": "Area", "rectTransform": {"sizeDelta": [10, 10]}},
               {"name": "Button", "active": false, "rectTransform": {"sizeDelta": [10, 10]}}]
})";

// The target is created before the mask, so the mask lies above it and catches its touches unless
// the hole lets them through. The relay on the target counts the presses that arrive.
class GuideMaskTest : public WidgetFixture {
 protected:
  GuideMaskTest() {
    // Below the mask: a target with a relay that counts presses.
    GameObject& target = ImageAt("Target", kTarget, {80, 40});
    target_ = target.GetComponent<RectTransform>();
    target.AddComponent<ui::PointerEvent>()->PointDownDelegate =
        [this](engine::PointerEventData&, GameObject&) { ++targetPresses_; };
    mask_ = engine::Prefab::Parse(kMaskDoc).Instantiate(scene_, root_).GetComponent<GuideMask>();
    area_ = mask_->TargetArea();
  }
  // Gives the name of the topmost object hit, or an empty list when nothing is hit, so a failed
  // match prints what was found.
  std::vector<std::string> TopHit(Vector2 p) {
    std::vector<std::string> names;
    auto hits = events_->RaycastAll(p);
    if (!hits.empty()) names.push_back(hits.front().gameObject.Get()->Name());
    return names;
  }

  static constexpr Vector2 kTarget{200, 150};
  GuideMask* mask_ = nullptr;
  RectTransform* target_ = nullptr;
  RectTransform* area_ = nullptr;
  int targetPresses_ = 0;
  int actions_ = 0;
};

// The target centre (200, 150) less the mask centre (400, 300) gives (-200, -150). With a size of
// 80 x 40, the hole runs from (-240, -170) to (-160, -130).
TEST_F(GuideMaskTest, PlayPlacesHoleAndButtonOverTheTargetAndTheMeshFramesTheHole) {
  mask_->Play(target_, [this] { ++actions_; });
  EXPECT_EQ(mask_->Target(), area_);
  EXPECT_EQ(area_->AnchoredPosition(), Vector2(-200, -150));
  EXPECT_EQ(area_->GetRect().Size(), Vector2(80, 40));
  RectTransform* button = mask_->ButtonRect();
  EXPECT_TRUE(button->GetGameObject().ActiveSelf());
  EXPECT_EQ(button->AnchoredPosition(), Vector2(-200, -150));
  EXPECT_EQ(button->GetRect().Size(), Vector2(80, 40));
  EXPECT_EQ(mask_->TargetMin(), Vector2(-240, -170));
  EXPECT_EQ(mask_->TargetMax(), Vector2(-160, -130));
  // Play just keeps the action when the target can be mapped; it is not called until Close.
  EXPECT_EQ(actions_, 0);

  Frames();  // the canvas update builds the mesh
  const engine::UIMesh& mesh = mask_->GetMesh();
  std::vector<Vector2> positions;
  for (const engine::UIVertex& v : mesh.vertices) {
    positions.push_back({v.position.x, v.position.y});
    EXPECT_EQ(v.color, engine::Color(0, 0, 0, 0.5f));
    EXPECT_EQ(v.uv0, Vector2(0, 0));
  }
  // Eight vertices, four at the mask's corners and four at the hole's. Their order matters,
  // because the index list below refers to them by position.
  EXPECT_THAT(positions, ElementsAre(Vector2(-400, -300), Vector2(-240, -170), Vector2(-160, -170),
                                     Vector2(400, -300), Vector2(-160, -130), Vector2(400, 300),
                                     Vector2(-240, -130), Vector2(-400, 300)));
  // Eight triangles form four strips around the hole: bottom, right, top and left. No triangle
  // covers the hole itself, which is why it stays clear.
  EXPECT_THAT(mesh.indices,
              ElementsAre(0, 1, 2, 2, 3, 0, 3, 2, 4, 4, 5, 3, 6, 7, 5, 5, 4, 6, 7, 6, 1, 1, 0, 7));
  EXPECT_EQ(mask_->MaskRectLeftTop(), Vector2(-400, 300));
  EXPECT_EQ(mask_->MaskRectRightBottom(), Vector2(400, -300));
  EXPECT_EQ(mask_->TargetRectLeftTop(), Vector2(-240, -130));
  EXPECT_EQ(mask_->TargetRectRightBottom(), Vector2(-160, -170));
}

// Before Play there is no hole, so the mask catches the press. After Play the same press reaches
// the target, while a point elsewhere still hits the mask.
TEST_F(GuideMaskTest, TouchesInsideTheHoleReachWhatLiesBelowAndOthersAreCaught) {
  Press(kTarget);
  Release(kTarget);
  EXPECT_EQ(targetPresses_, 0);
  EXPECT_THAT(TopHit(kTarget), ElementsAre("Mask"));

  mask_->Play(target_, nullptr);
  Press(kTarget);
  Release(kTarget);
  EXPECT_EQ(targetPresses_, 1);
  EXPECT_THAT(TopHit(kTarget), ElementsAre("Target"));
  EXPECT_THAT(TopHit({600, 400}), ElementsAre("Mask"));
  EXPECT_FALSE(mask_->IsRaycastLocationValid(kTarget, nullptr));
  // On screen the hole spans x from 160 to 240, so 241 is one unit past its right edge and is
  // caught again.
  EXPECT_TRUE(mask_->IsRaycastLocationValid({241, 150}, nullptr));
}

// When the target cannot be mapped, the player must not be left behind a mask without a hole. Play
// therefore calls the action itself and sets no target.
TEST_F(GuideMaskTest, ATargetThatCannotBeMappedSkipsTheGuideAndCallsTheActionAtOnce) {
  // Seen edge-on, the mask's plane cannot take a screen point.
  mask_->GetTransform().SetLocalRotation(engine::Quaternion::Euler({0, 90, 0}));
  mask_->Play(target_, [this] { ++actions_; });
  EXPECT_EQ(actions_, 1);
  EXPECT_EQ(mask_->Target(), nullptr);
  EXPECT_EQ(mask_->TargetMin(), Vector2(0, 0));
}

TEST_F(GuideMaskTest, TheTargetIsMappedThroughTheUICameraOfTheBuiltInForms) {
  // A camera behind which the UI lies cannot map the target; without the camera it could.
  GameObject& host = scene_.CreateGameObject("Ruvo");
  auto* gameData = host.AddComponent<Ruvo::GameDataComponent>();
  GameObject& eye = scene_.CreateGameObject("UICamera");
  // At z 10 with no rotation, the camera looks along +z, away from the UI at z 0.
  eye.GetTransform().SetPosition({400, 300, 10});
  gameData->SetUICamera(eye.AddComponent<engine::Camera>());
  mask_->Play(target_, [this] { ++actions_; });
  EXPECT_EQ(actions_, 1);
  EXPECT_EQ(mask_->Target(), nullptr);

  gameData->SetUICamera(nullptr);
  // Without the camera the same target maps well. The count stays at 1, because this second Play
  // keeps its action for Close.
  mask_->Play(target_, [this] { ++actions_; });
  EXPECT_EQ(actions_, 1);
  EXPECT_EQ(mask_->Target(), area_);
}

// Close calls the action and drops the target at once, but the hole's corners are not cleared
// until the next frame. The mask object stays active; hiding it is left to the caller.
TEST_F(GuideMaskTest, CloseCallsTheActionAndTheHoleClosesAtTheNextFrame) {
  mask_->Play(target_, [this] { ++actions_; });
  Frames();
  const int builds = mask_->RebuildCount();
  mask_->Close();
  EXPECT_EQ(actions_, 1);
  EXPECT_EQ(mask_->Target(), nullptr);
  EXPECT_TRUE(mask_->GetGameObject().ActiveSelf());
  Frames();
  EXPECT_EQ(mask_->TargetMin(), Vector2(0, 0));
  EXPECT_EQ(mask_->TargetMax(), Vector2(0, 0));
  // One more build than before: closing the hole changes the mesh once.
  EXPECT_EQ(mask_->RebuildCount(), builds + 1);
}

// Three idle frames must not rebuild anything. Each later change of the hole's rectangle costs
// exactly one rebuild.
TEST_F(GuideMaskTest, TheHoleFollowsItsRectangleEachFrameAndRebuildsOnlyOnChange) {
  mask_->Play(target_, nullptr);
  Frames();
  const int builds = mask_->RebuildCount();
  Frames(3);
  EXPECT_EQ(mask_->RebuildCount(), builds);

  area_->SetAnchoredPosition({0, 0});
  Frames();
  // The hole keeps its size of 80 x 40, so centred at (0, 0) its lower left corner is (-40, -20).
  EXPECT_EQ(mask_->TargetMin(), Vector2(-40, -20));
  EXPECT_EQ(mask_->RebuildCount(), builds + 1);

  // An inactive hole rectangle counts as no hole, and both corners go to zero.
  area_->GetGameObject().SetActive(false);
  Frames();
  EXPECT_EQ(mask_->TargetMax(), Vector2(0, 0));
  EXPECT_EQ(mask_->RebuildCount(), builds + 2);
}

// Play checks the target and the hole before it stores the new action. A refused call therefore
// neither runs the action set earlier nor replaces it with the null one passed in.
TEST_F(GuideMaskTest, BadInputIsRefusedAndChangesNothing) {
  mask_->SetAction([this] { ++actions_; });
  EXPECT_THROW(mask_->Play(nullptr, nullptr), NullReferenceError);
  mask_->SetTargetArea(nullptr);
  EXPECT_THROW(mask_->Play(target_, nullptr), NullReferenceError);
  EXPECT_EQ(actions_, 0);
  mask_->Close();
  EXPECT_EQ(actions_, 1);  // the kept action is still the one set
  EXPECT_TRUE(mask_->IsRaycastLocationValid(kTarget, nullptr));  // no hole: catches all
}

// The missing reference is reported as soon as the component is added, without waiting for Play or
// a frame.
TEST_F(GuideMaskTest, AMaskWithoutTargetAreaLogsAtCreation) {
  GameObject& go = scene_.CreateGameObject("Bare", root_);
  go.AddComponent<RectTransform>();
  go.AddComponent<GuideMask>();
  EXPECT_TRUE(log_.Has(framework::LogLevel::Error, "Target Area is null"));
}

}  // namespace
}  // namespace ruvo::testing
