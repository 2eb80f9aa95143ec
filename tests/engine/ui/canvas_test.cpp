/*
 * Checks how canvases size their rectangles and pick the canvas they sort with, how group settings
 * combine down the hierarchy, and how out-of-range input is treated. Each fixture test starts with
 * a fresh engine and a screen of known size, builds a small tree under a root canvas, changes one
 * setting at a time and reads the result back. Most results are expected at once; only the test of
 * a resized screen steps a frame.
 */
#include "engine/ui/canvas.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "common/errors.h"
#include "engine/camera.h"
#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_root.h"

namespace ruvo::engine {
namespace {

class CanvasTest : public ::testing::Test {
 protected:
  // The size is set before a test creates any canvas, since screen canvases take their rectangle
  // from it. The 800 and 600 expected in the tests come from here.
  CanvasTest() {
    ScreenInfo& screen = engine.GetApplication().GetScreen();
    screen.width = 800;
    screen.height = 600;
  }
  RectTransform& RectOf(GameObject& go) {
    // The pointer cast gives null for an object with a plain transform, and dereferencing that is
    // undefined, so pass only objects that have a RectTransform.
    return *dynamic_cast<RectTransform*>(&go.GetTransform());
  }
  GameObject& UIChild(const char* name, GameObject& parent) {
    GameObject& go = scene.CreateGameObject(name, &parent);
    // From here on GetTransform() returns the RectTransform, which RectOf depends on.
    go.AddComponent<RectTransform>();
    return go;
  }

  Engine engine;
  // Members are initialised in declaration order, so this must stay below `engine`.
  Scene& scene = engine.GetScene();
};

TEST_F(CanvasTest, RootScreenCanvasSpansTheScreenAndFollowsItsSize) {
  GameObject& root = CreateUIRoot(scene);
  EXPECT_EQ(root.Layer(), Layers::kUI);
  GameObject& form = UIChild("form", root);
  StretchToParent(RectOf(form));

  auto corners = RectOf(form).GetWorldCorners();
  // Corner 0 is the minimum corner and corner 2 the one diagonally opposite, so a stretched child
  // covers exactly one unit per screen pixel.
  EXPECT_EQ(corners[0], (Vector3{0, 0, 0}));
  EXPECT_EQ(corners[2], (Vector3{800, 600, 0}));

  // The canvas notices a new screen size by the end of the next frame; the stretched form
  // follows it.
  engine.GetApplication().GetScreen().width = 1024;
  engine.GetApplication().GetScreen().height = 768;
  engine.Step(1.0f / 60.0f);
  EXPECT_EQ(RectOf(form).GetWorldCorners()[2], (Vector3{1024, 768, 0}));

  // ForceUpdateRectTransforms applies it at once.
  engine.GetApplication().GetScreen().width = 640;
  // No frame is stepped here: the root takes the new width and the stretched child reads 640
  // within this call.
  RectOf(root).ForceUpdateRectTransforms();
  EXPECT_EQ(RectOf(form).GetRect().width, 640.0f);
}

TEST_F(CanvasTest, WorldSpaceAndNestedCanvasesKeepTheirAuthoredRectangles) {
  GameObject& world = CreateUIRoot(scene, "world", RenderMode::WorldSpace);
  // A world-space root has its own size, so the forced update must not overwrite 3 x 2 with the
  // screen size.
  RectOf(world).SetSizeDelta({3, 2});
  Canvas::ForceUpdateCanvases(scene);
  EXPECT_EQ(RectOf(world).SizeDelta(), (Vector2{3, 2}));

  GameObject& root = CreateUIRoot(scene);
  GameObject& nested = UIChild("nested", root);
  // This canvas has another one above it, so it is not a root. Its 50 x 40 survives the update
  // while the root is sized to the screen.
  nested.AddComponent<Canvas>();
  RectOf(nested).SetSizeDelta({50, 40});
  Canvas::ForceUpdateCanvases(scene);
  EXPECT_EQ(RectOf(nested).SizeDelta(), (Vector2{50, 40}));
  EXPECT_EQ(RectOf(root).SizeDelta(), (Vector2{800, 600}));

  // Switching the world canvas to a screen mode sizes it at once.
  world.GetComponent<Canvas>()->SetRenderMode(RenderMode::ScreenSpaceCamera);
  EXPECT_EQ(RectOf(world).SizeDelta(), (Vector2{800, 600}));
}

TEST_F(CanvasTest, NestedCanvasesSortWithTheNearestOverridingCanvas) {
  GameObject& root = CreateUIRoot(scene);
  Canvas& top = *root.GetComponent<Canvas>();
  top.SetSortingOrder(3);
  top.SetOverrideSorting(false);  // a root sorts by itself whatever the flag says
  GameObject& form = UIChild("form", root);
  Canvas& formCanvas = *form.AddComponent<Canvas>();
  formCanvas.SetSortingOrder(20105);
  GameObject& inner = UIChild("inner", form);
  Canvas& innerCanvas = *inner.AddComponent<Canvas>();

  EXPECT_TRUE(top.IsRootCanvas());
  EXPECT_FALSE(innerCanvas.IsRootCanvas());
  EXPECT_EQ(&innerCanvas.RootCanvas(), &top);
  EXPECT_EQ(innerCanvas.ParentCanvas(), &formCanvas);
  EXPECT_EQ(&top.SortingCanvas(), &top);
  // The search goes from inner to form to the root, finds no override and ends at the root, whose
  // own cleared flag does not matter.
  EXPECT_EQ(&innerCanvas.SortingCanvas(), &top);  // no override anywhere below the root

  formCanvas.SetOverrideSorting(true);
  // The nearest override wins, so inner now sorts with 20105 instead of the root's 3.
  EXPECT_EQ(&innerCanvas.SortingCanvas(), &formCanvas);
  EXPECT_EQ(innerCanvas.SortingCanvas().SortingOrder(), 20105);
  innerCanvas.SetOverrideSorting(true);
  EXPECT_EQ(&innerCanvas.SortingCanvas(), &innerCanvas);

  // A disabled canvas no longer counts as a parent canvas.
  innerCanvas.SetOverrideSorting(false);
  // The override flag of formCanvas is still set, so the checks also show that a disabled canvas
  // is passed over when sorting.
  formCanvas.SetEnabled(false);
  EXPECT_EQ(innerCanvas.ParentCanvas(), &top);
  EXPECT_EQ(&innerCanvas.SortingCanvas(), &top);
}

TEST_F(CanvasTest, WorldCameraReadsNullOnceTheCameraIsDestroyed) {
  GameObject& camObject = scene.CreateGameObject("UICamera");
  Camera* camera = camObject.AddComponent<Camera>();
  camera->SetOrthographic(true);
  GameObject& root = CreateUIRoot(scene, "UI Root", RenderMode::ScreenSpaceCamera, camera);
  Canvas& canvas = *root.GetComponent<Canvas>();
  EXPECT_EQ(canvas.WorldCamera(), camera);
  EXPECT_EQ(canvas.GetRenderMode(), RenderMode::ScreenSpaceCamera);
  // The camera goes with its object, so `camera` dangles from here on and must not be used again.
  Object::DestroyImmediate(&camObject);
  EXPECT_EQ(canvas.WorldCamera(), nullptr);
}

TEST(CameraTest, CullingMaskSelectsLayers) {
  Engine engine;
  Camera& camera = *engine.GetScene().CreateGameObject("cam").AddComponent<Camera>();
  EXPECT_TRUE(camera.SeesLayer(31));
  // Bit n of the mask stands for layer n.
  camera.SetCullingMask(1 << Layers::kUI);
  EXPECT_TRUE(camera.SeesLayer(Layers::kUI));
  EXPECT_FALSE(camera.SeesLayer(Layers::kDefault));
  // Layers outside 0 to 31 have no bit in the mask and count as unseen. They need a range check,
  // because shifting a 32-bit value by such a count is undefined.
  EXPECT_FALSE(camera.SeesLayer(32));
  EXPECT_FALSE(camera.SeesLayer(-1));
}

TEST_F(CanvasTest, GroupAlphaMultipliesUpToAGroupThatIgnoresItsParents) {
  GameObject& root = CreateUIRoot(scene);
  GameObject& form = UIChild("form", root);
  GameObject& panel = UIChild("panel", form);
  GameObject& button = UIChild("button", panel);
  Image& image = *button.AddComponent<Image>();
  image.SetColor({1, 0, 0, 0.8f});
  // With no group on the way up the product is 1. The image's own 0.8 is not part of it.
  EXPECT_FLOAT_EQ(CanvasGroup::GroupAlpha(button), 1.0f);

  CanvasGroup& formGroup = *form.AddComponent<CanvasGroup>();
  CanvasGroup& buttonGroup = *button.AddComponent<CanvasGroup>();
  formGroup.SetAlpha(0.5f);
  buttonGroup.SetAlpha(0.5f);
  // The button gets 0.5 * 0.5 = 0.25; the panel has no group of its own and gets just the form's
  // 0.5.
  EXPECT_FLOAT_EQ(CanvasGroup::GroupAlpha(button), 0.25f);
  EXPECT_FLOAT_EQ(CanvasGroup::GroupAlpha(panel), 0.5f);
  // The group factor scales alpha alone: 0.8 * 0.25 = 0.2, while red stays 1.
  EXPECT_FLOAT_EQ(image.DrawnColor().a, 0.2f);
  EXPECT_FLOAT_EQ(image.DrawnColor().r, 1.0f);

  formGroup.SetInteractable(false);
  EXPECT_FALSE(CanvasGroup::GroupInteractable(button));
  EXPECT_TRUE(CanvasGroup::GroupBlocksRaycasts(button));

  // The walk now stops at the button's group, which cuts off the form's alpha and its interactable
  // flag alike.
  buttonGroup.SetIgnoreParentGroups(true);
  EXPECT_FLOAT_EQ(CanvasGroup::GroupAlpha(button), 0.5f);
  EXPECT_TRUE(CanvasGroup::GroupInteractable(button));

  buttonGroup.SetEnabled(false);  // a disabled group has no effect at all
  // This 0.5 is the form's, no longer the button's. The ignore flag went out of effect with its
  // group, which the next check proves: the form's cleared interactable flag counts again.
  EXPECT_FLOAT_EQ(CanvasGroup::GroupAlpha(button), 0.5f);
  EXPECT_FALSE(CanvasGroup::GroupInteractable(button));
  formGroup.SetBlocksRaycasts(false);
  EXPECT_FALSE(CanvasGroup::GroupBlocksRaycasts(button));
}

TEST_F(CanvasTest, AlphaAndFillAmountAreClampedAndRefuseNaN) {
  GameObject& root = CreateUIRoot(scene);
  CanvasGroup& group = *root.AddComponent<CanvasGroup>();
  Image& image = *UIChild("bar", root).AddComponent<Image>();
  const float inf = std::numeric_limits<float>::infinity();
  const struct {
    float in, out;
  } cases[] = {{-0.5f, 0.0f}, {0.0f, 0.0f}, {0.3f, 0.3f}, {1.0f, 1.0f},
               {7.0f, 1.0f},  {inf, 1.0f},  {-inf, 0.0f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.in);
    group.SetAlpha(c.in);
    image.SetFillAmount(c.in);
    EXPECT_FLOAT_EQ(group.Alpha(), c.out);
    EXPECT_FLOAT_EQ(image.FillAmount(), c.out);
  }
  // Values strictly between 0 and 1 are stored first, so that a NaN clamped to either end, or
  // stored, would show in the last two checks.
  group.SetAlpha(0.4f);
  image.SetFillAmount(0.6f);
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // NaN compares false with everything, so a clamp made of comparisons cannot be relied on to
  // catch it.
  EXPECT_THROW(group.SetAlpha(nan), ArgumentError);
  EXPECT_THROW(image.SetFillAmount(nan), ArgumentError);
  EXPECT_FLOAT_EQ(group.Alpha(), 0.4f);
  EXPECT_FLOAT_EQ(image.FillAmount(), 0.6f);
}

TEST_F(CanvasTest, GraphicsFindTheirCanvasAndTextRefusesNegativeSizes) {
  GameObject& root = CreateUIRoot(scene);
  GameObject& label = UIChild("label", root);
  Text& text = *label.AddComponent<Text>();
  EXPECT_EQ(text.GetCanvas(), root.GetComponent<Canvas>());
  EXPECT_EQ(text.GetRectTransform(), &label.GetTransform());
  text.SetFontSize(24);
  // The size is refused before it is stored: the earlier 24 stays.
  EXPECT_THROW(text.SetFontSize(-1), ArgumentOutOfRangeError);
  EXPECT_EQ(text.FontSize(), 24);

  // This object has neither a canvas above it nor a RectTransform. Both lookups then give null
  // instead of throwing, so callers have to check.
  GameObject& loose = scene.CreateGameObject("loose");
  Image& image = *loose.AddComponent<Image>();
  EXPECT_EQ(image.GetCanvas(), nullptr);
  EXPECT_EQ(image.GetRectTransform(), nullptr);
}

}  // namespace
}  // namespace ruvo::engine
