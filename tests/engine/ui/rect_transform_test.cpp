/*
 * Checks how a rectangle is laid out inside its parent from anchors, pivot, size delta and
 * anchored position, and how these stay in step when something changes. The fixture builds small
 * trees in the scene of a real engine, usually below a 200 x 100 parent, and reads the results
 * back without stepping a frame. The rule running through the tests is that a resized parent keeps
 * a child's anchored position and moves its local position, while a direct transform write or a
 * change of parent keeps the placement and recomputes the anchored position.
 */
#include "engine/ui/rect_transform.h"

#include <gtest/gtest.h>

#include "engine/engine.h"
#include "engine/game_object.h"

namespace ruvo::engine {
namespace {

::testing::AssertionResult Near(Vector2 a, Vector2 b) {
  // The tolerance is a distance between the two points, not a limit for each axis.
  if (Vector2::Distance(a, b) <= 1e-4f) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "(" << a.x << ", " << a.y << ") vs (" << b.x << ", " << b.y << ")";
}

::testing::AssertionResult Near(Vector3 a, Vector3 b) {
  if (Vector3::Distance(a, b) <= 1e-4f) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ") vs ("
                                       << b.x << ", " << b.y << ", " << b.z << ")";
}

::testing::AssertionResult Near(Rect a, Rect b) {
  // Rectangles go through Rect's own comparison; no tolerance is added here, unlike for the
  // vectors above.
  if (a == b) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "(" << a.x << ", " << a.y << ", " << a.width << ", " << a.height << ") vs (" << b.x
         << ", " << b.y << ", " << b.width << ", " << b.height << ")";
}

class RectTransformTest : public ::testing::Test {
 protected:
  // The reference points to a component owned by the scene's object, so it is usable only while
  // that object exists.
  RectTransform& MakeRect(const char* name, GameObject* parent = nullptr) {
    GameObject& go = scene.CreateGameObject(name, parent);
    return *go.AddComponent<RectTransform>();
  }
  // A 200 x 100 parent centred on its pivot: its rectangle is (-100, -50) to (100, 50).
  RectTransform& MakeParent() {
    RectTransform& p = MakeRect("parent");
    p.SetSizeDelta({200.0f, 100.0f});
    return p;
  }

  Engine engine;
  // Must stay below the engine: members are initialised in the order of declaration, and this one
  // calls into it.
  Scene& scene = engine.GetScene();
};

// One layout as inputs and expected results. The size is the anchor span times the parent size
// plus the size delta. In the last case that is 200 - 40 = 160 by 100 - 20 = 80, and the pivot
// (0.25, 0.75) puts the rectangle's corner at (-40, -60).
struct LayoutCase {
  const char* label;
  Vector2 anchor_min, anchor_max, pivot, anchored, size_delta;
  Rect rect;  // expected, in the element's own space
  // The pivot's place in the parent: the point between the anchors picked by the pivot, plus the
  // anchored position. In the last case x is -100 + 0.25 * 200 + 4 = -46 and y is -50 + 0.75 * 100
  // - 2 = 23.
  Vector2 local;
  // Distances of the rectangle's lower-left and upper-right corners from their anchors. For the
  // last case the minimum x is 4 + 0.25 * 40 = 14 and the maximum x is 4 - 0.75 * 40 = -26.
  Vector2 offset_min, offset_max;
};

TEST_F(RectTransformTest, RectsFollowAnchorsPivotAndSizeDeltaInsideTheParent) {
  // clang-format off
  const LayoutCase cases[] = {
      {"centred default", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 100},
       {-50, -50, 100, 100}, {0, 0}, {-50, -50}, {50, 50}},
      {"full stretch", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0},
       {-100, -50, 200, 100}, {0, 0}, {0, 0}, {0, 0}},
      {"full stretch, pivot at the corner", {0, 0}, {1, 1}, {0, 0}, {0, 0}, {0, 0},
       {0, 0, 200, 100}, {-100, -50}, {0, 0}, {0, 0}},
      {"bottom-left anchor", {0, 0}, {0, 0}, {0, 0}, {10, 20}, {30, 40},
       {0, 0, 30, 40}, {-90, -30}, {10, 20}, {40, 60}},
      {"top-right anchor", {1, 1}, {1, 1}, {1, 1}, {-5, -5}, {20, 10},
       {-20, -10, 20, 10}, {95, 45}, {-25, -15}, {-5, -5}},
      {"horizontal stretch", {0, 0.5f}, {1, 0.5f}, {0.5f, 0.5f}, {0, 10}, {-20, 30},
       {-90, -15, 180, 30}, {0, 10}, {10, -5}, {-10, 25}},
      {"stretch, off-centre pivot", {0, 0}, {1, 1}, {0.25f, 0.75f}, {4, -2}, {-40, -20},
       {-40, -60, 160, 80}, {-46, 23}, {14, 13}, {-26, -7}},
  };
  // clang-format on
  RectTransform& parent = MakeParent();
  // Both elements of a case hang below the same parent, which stays unchanged, so the cases do not
  // affect each other.
  for (const LayoutCase& c : cases) {
    SCOPED_TRACE(c.label);
    RectTransform& r = MakeRect("by fields", &parent.GetGameObject());
    r.SetAnchorMin(c.anchor_min);
    r.SetAnchorMax(c.anchor_max);
    r.SetPivot(c.pivot);
    r.SetSizeDelta(c.size_delta);
    r.SetAnchoredPosition(c.anchored);
    EXPECT_TRUE(Near(r.GetRect(), c.rect));
    EXPECT_TRUE(Near(r.LocalPosition().ToVector2(), c.local));
    EXPECT_TRUE(Near(r.OffsetMin(), c.offset_min));
    EXPECT_TRUE(Near(r.OffsetMax(), c.offset_max));

    // The same rectangle reached through the offsets, from unrelated starting values.
    RectTransform& o = MakeRect("by offsets", &parent.GetGameObject());
    o.SetAnchoredPosition({77, -33});
    o.SetSizeDelta({5, 500});
    o.SetAnchorMin(c.anchor_min);
    o.SetAnchorMax(c.anchor_max);
    o.SetPivot(c.pivot);
    // The offsets come after the pivot because the anchored position is worked out from both. In
    // the last case the size delta is -26 - 14 = -40 in x, and the anchored x is 14 + 0.25 * -40 =
    // 4, with nothing left of the starting 77.
    o.SetOffsetMin(c.offset_min);
    o.SetOffsetMax(c.offset_max);
    EXPECT_TRUE(Near(o.GetRect(), c.rect));
    EXPECT_TRUE(Near(o.AnchoredPosition(), c.anchored));
    EXPECT_TRUE(Near(o.SizeDelta(), c.size_delta));
  }
}

TEST_F(RectTransformTest, ResizingAParentRelaysTheWholeSubtree) {
  RectTransform& parent = MakeParent();
  parent.SetLocalPosition({1000, 0, 0});
  RectTransform& panel = MakeRect("panel", &parent.GetGameObject());
  panel.SetAnchorMin({0, 0});
  panel.SetAnchorMax({1, 1});
  // With full stretch anchors, a size delta of -20 leaves a margin of 10 on each side, whatever
  // size the parent has.
  panel.SetSizeDelta({-20, -20});
  panel.SetAnchoredPosition({0, 0});
  RectTransform& badge = MakeRect("badge", &panel.GetGameObject());
  badge.SetAnchorMin({1, 1});
  badge.SetAnchorMax({1, 1});
  badge.SetPivot({1, 1});
  badge.SetSizeDelta({10, 10});
  badge.SetAnchoredPosition({-5, -5});

  // Only the parent is written, yet the panel two lines down and the badge below it must both
  // answer with the new layout: 400 - 20 = 380 by 300 - 20 = 280.
  parent.SetSizeDelta({400, 300});
  EXPECT_TRUE(Near(panel.GetRect(), {-190, -140, 380, 280}));
  EXPECT_TRUE(Near(badge.AnchoredPosition(), {-5, -5}));
  // The badge's top-right corner sits 10 + 5 inside the parent's top-right corner.
  EXPECT_TRUE(Near(badge.GetWorldCorners()[2], {1000 + 200 - 15, 150 - 15, 0}));

  // Moving the parent's pivot moves its rectangle, so its children follow it.
  parent.SetPivot({0, 0});
  // With the pivot in the lower-left corner the parent covers x 1000 to 1400 and y 0 to 300, so
  // the badge corner lands on (1385, 285).
  EXPECT_TRUE(Near(badge.GetWorldCorners()[2], {1000 + 400 - 15, 300 - 15, 0}));
}

TEST_F(RectTransformTest, TransformWritesAndReparentingKeepAnchoredPositionsConsistent) {
  RectTransform& a = MakeParent();
  RectTransform& item = MakeRect("item", &a.GetGameObject());
  item.SetAnchorMin({0, 0});
  item.SetAnchorMax({0, 0});

  // A plain Transform write is seen as a new anchored position (z included).
  item.SetLocalPosition({7, 8, 9});
  // Both anchors are at the parent's lower-left corner (-100, -50), so the anchored position is (7
  // + 100, 8 + 50), and z passes through.
  EXPECT_TRUE(Near(item.AnchoredPosition3D(), {107, 58, 9}));
  a.SetSizeDelta({100, 100});  // the anchor moves to (-50, -50); the anchored position stays
  // From the new corner, -50 + 107 = 57 and -50 + 58 = 8.
  EXPECT_TRUE(Near(item.LocalPosition(), {57, 8, 9}));

  // Re-parenting keeps the world position and measures the anchored position in the new
  // parent; later resizes of the new parent keep that anchored position.
  RectTransform& b = MakeRect("b");
  b.SetLocalPosition({500, 500, 0});
  b.SetSizeDelta({40, 20});
  // Taken before the move, since it is the value that the new parent must not change.
  Vector3 world = item.Position();
  item.SetParent(&b, true);
  EXPECT_TRUE(Near(item.Position(), world));
  // The lower-left corner of b is at (480, 490) in the world. The item at (57, 8) is therefore
  // anchored at (-423, -482).
  EXPECT_TRUE(Near(item.AnchoredPosition(), world.ToVector2() - Vector2{500 - 20, 500 - 10}));
  Vector2 anchored = item.AnchoredPosition();
  b.SetSizeDelta({80, 60});
  EXPECT_TRUE(Near(item.AnchoredPosition(), anchored));
  // Growing b to 80 x 60 moves that corner to (460, 470), and the item goes with it to (37, -12).
  EXPECT_TRUE(Near(item.Position().ToVector2(), Vector2{500 - 40, 500 - 30} + anchored));
}

TEST_F(RectTransformTest, AParentGainingARectangleKeepsChildPlacements) {
  GameObject& holder = scene.CreateGameObject("holder");
  RectTransform& child = MakeRect("child", &holder);
  child.SetAnchorMin({0, 0});
  child.SetAnchorMax({0, 0});
  child.SetLocalPosition({3, 4, 0});
  EXPECT_TRUE(Near(child.AnchoredPosition(), {3, 4}));  // a plain parent is an empty rect

  // The anchor corner jumps from the origin to (-50, -50). The child stays where it was, so its
  // anchored position takes up the difference: 3 + 50 = 53 and 4 + 50 = 54.
  auto* rect = holder.AddComponent<RectTransform>();  // 100 x 100, centred
  EXPECT_TRUE(Near(child.LocalPosition(), {3, 4, 0}));
  EXPECT_TRUE(Near(child.AnchoredPosition(), {53, 54}));
  // An ordinary resize works the other way round: the anchored (53, 54) is kept and the corner at
  // (-100, -100) gives the local (-47, -46).
  rect->SetSizeDelta({200, 200});
  EXPECT_TRUE(Near(child.LocalPosition(), {-47, -46, 0}));
}

TEST_F(RectTransformTest, SizeWithCurrentAnchorsAndCorners) {
  RectTransform& parent = MakeParent();
  RectTransform& bar = MakeRect("bar", &parent.GetGameObject());
  bar.SetAnchorMin({0, 0.5f});
  bar.SetAnchorMax({1, 0.5f});
  // The call takes a final size and solves for the size delta. Horizontally the anchors already
  // span 200, so 150 needs -50; vertically they span nothing, so the delta is the full 12.
  bar.SetSizeWithCurrentAnchors(RectAxis::Horizontal, 150);
  bar.SetSizeWithCurrentAnchors(RectAxis::Vertical, 12);
  EXPECT_TRUE(Near(bar.SizeDelta(), {-50, 12}));
  EXPECT_TRUE(Near(bar.GetRect(), {-75, -6, 150, 12}));

  // Corners run from the lower left to the upper left, upper right and lower right; index 2 is the
  // upper right one.
  auto local = bar.GetLocalCorners();
  EXPECT_TRUE(Near(local[0], {-75, -6, 0}));
  EXPECT_TRUE(Near(local[1], {-75, 6, 0}));
  EXPECT_TRUE(Near(local[2], {75, 6, 0}));
  EXPECT_TRUE(Near(local[3], {75, -6, 0}));
  parent.SetLocalScale({2, 2, 1});
  parent.SetLocalPosition({10, 0, 0});
  // The parent's scale applies before its position: 75 * 2 + 10 = 160 and 6 * 2 = 12.
  EXPECT_TRUE(Near(bar.GetWorldCorners()[2], {10 + 150, 12, 0}));
}

}  // namespace
}  // namespace ruvo::engine
