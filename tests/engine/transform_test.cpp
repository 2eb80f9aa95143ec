/*
 * Checks the transform hierarchy: order of children, lookup by name or path, parenting, and the
 * conversion between local and world values. A world value is built from the local one by applying
 * the parent's scale, then its rotation, then its position, and setting a world value runs that
 * backwards to store a local one. The expected numbers rest on axes where +z is forward and a turn
 * of 90 degrees about y takes +z to +x and +x to -z. Refused calls throw and leave the tree as it
 * was.
 */
#include <gtest/gtest.h>

#include "common/errors.h"
#include "engine/engine.h"
#include "engine/game_object.h"

namespace ruvo::engine {
namespace {

::testing::AssertionResult Near(Vector3 a, Vector3 b, float tol = 1e-4f) {
  // The distance between the points is compared, not each axis, so the tolerance bounds the total
  // error.
  if (Vector3::Distance(a, b) <= tol) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ") vs ("
                                       << b.x << ", " << b.y << ", " << b.z << ")";
}

::testing::AssertionResult SameRotationAsEuler(Quaternion q, Vector3 euler) {
  // Rotations are compared as quaternions because different Euler angles can describe the same
  // rotation; the angles are read only to make the failure message legible.
  if (q == Quaternion::Euler(euler)) return ::testing::AssertionSuccess();
  Vector3 e = q.EulerAngles();
  return ::testing::AssertionFailure() << "euler (" << e.x << ", " << e.y << ", " << e.z << ")";
}

class TransformTest : public ::testing::Test {
 protected:
  Engine engine;
  Scene& scene = engine.GetScene();
};

TEST_F(TransformTest, ChildrenKeepOrderAndIndexErrorsAreClear) {
  GameObject& root = scene.CreateGameObject("root");
  GameObject& a = scene.CreateGameObject("a", &root);
  GameObject& b = scene.CreateGameObject("b", &root);
  GameObject& c = scene.CreateGameObject("c", &root);
  Transform& t = root.GetTransform();
  ASSERT_EQ(t.ChildCount(), 3);
  EXPECT_EQ(&t.GetChild(1), &b.GetTransform());
  EXPECT_EQ(c.GetTransform().GetSiblingIndex(), 2);
  try {
    // The index must appear in the message, so that a failure can be traced to the value that was
    // passed.
    t.GetChild(99);
    FAIL() << "GetChild(99) did not throw";
  } catch (const ArgumentOutOfRangeError& e) {
    EXPECT_NE(std::string(e.what()).find("99"), std::string::npos);
  }
  EXPECT_THROW(t.GetChild(-1), ArgumentOutOfRangeError);

  c.GetTransform().SetAsFirstSibling();
  EXPECT_EQ(&t.GetChild(0), &c.GetTransform());
  // The order was c, a, b after the call above. Moving a to the end gives c, b, a, which leaves b
  // at index 1.
  a.GetTransform().SetSiblingIndex(50);  // clamped to the last place
  EXPECT_EQ(&t.GetChild(2), &a.GetTransform());
  EXPECT_EQ(b.GetTransform().GetSiblingIndex(), 1);
}

TEST_F(TransformTest, FindByNameAndPath) {
  GameObject& canvas = scene.CreateGameObject("Canvas");
  GameObject& panel = scene.CreateGameObject("Panel", &canvas);
  GameObject& button = scene.CreateGameObject("Button", &panel);
  Transform& t = canvas.GetTransform();
  EXPECT_EQ(t.Find("Panel"), &panel.GetTransform());
  EXPECT_EQ(t.Find("Panel/Button"), &button.GetTransform());
  EXPECT_EQ(t.Find("Button"), nullptr);  // direct children only
  // An empty part between two slashes matches no child and is not skipped.
  EXPECT_EQ(t.Find("Panel//Button"), nullptr);
  EXPECT_EQ(t.Find(""), nullptr);
  EXPECT_EQ(scene.Find("Button"), &button);
  // A leading slash starts the path at a root object. A bare name finds an object at any depth in
  // the scene, unlike Transform::Find.
  EXPECT_EQ(scene.Find("/Canvas/Panel/Button"), &button);
  EXPECT_EQ(scene.Find("Canvas/Panel"), &panel);
  panel.SetActive(false);
  EXPECT_EQ(scene.Find("Button"), nullptr);  // scene search sees active objects only
  EXPECT_EQ(t.Find("Panel/Button"), &button.GetTransform());  // transform search sees all
  EXPECT_EQ(&button.GetTransform().Root(), &t);
}

TEST_F(TransformTest, ParentingCyclesAndForeignScenesAreRefused) {
  GameObject& a = scene.CreateGameObject("a");
  GameObject& b = scene.CreateGameObject("b", &a);
  // b is a child of a, so this would close a loop in which neither object could reach a root; the
  // next line tries the shortest such loop.
  EXPECT_THROW(a.GetTransform().SetParent(&b.GetTransform()), ArgumentError);
  EXPECT_THROW(a.GetTransform().SetParent(&a.GetTransform()), ArgumentError);
  Engine other;
  GameObject& stranger = other.GetScene().CreateGameObject("x");
  EXPECT_THROW(a.GetTransform().SetParent(&stranger.GetTransform()), ArgumentError);
  EXPECT_THROW(scene.CreateGameObject("y", &stranger), ArgumentError);
  EXPECT_EQ(b.GetTransform().Parent(), &a.GetTransform());  // nothing changed
  b.GetTransform().SetParent(nullptr);
  // Without a parent b becomes a second root next to a, and its sibling index then counts among
  // the roots.
  EXPECT_EQ(scene.RootCount(), 2u);
  EXPECT_EQ(b.GetTransform().GetSiblingIndex(), 1);
}

TEST_F(TransformTest, WorldValuesUnderARotatedScaledParent) {
  GameObject& parent = scene.CreateGameObject("parent");
  GameObject& child = scene.CreateGameObject("child", &parent);
  Transform& p = parent.GetTransform();
  Transform& c = child.GetTransform();
  p.SetLocalPosition({1, 2, 3});
  p.SetLocalEulerAngles({0, 90, 0});
  p.SetLocalScale({2, 2, 2});
  c.SetLocalPosition({1, 0, 0});
  c.SetLocalEulerAngles({0, 0, 90});

  // 90 degrees about y takes +x to -z; the parent's scale doubles the offset.
  EXPECT_TRUE(Near(c.Position(), {1, 2, 1}));
  EXPECT_TRUE(Near(c.LossyScale(), {2, 2, 2}));
  // The parent's rotation stands on the left, so the child's own roll is applied first. Quaternion
  // products do not commute, and swapping the two would give another rotation.
  EXPECT_EQ(c.Rotation(), Quaternion::Euler(0, 90, 0) * Quaternion::Euler(0, 0, 90));
  EXPECT_TRUE(Near(c.Forward(), p.Forward()));  // a roll about z keeps forward
  EXPECT_TRUE(Near(p.Forward(), Vector3::Right));

  Vector3 w = c.TransformPoint({0.5f, -1, 2});
  EXPECT_TRUE(Near(c.InverseTransformPoint(w), {0.5f, -1, 2}));
  EXPECT_TRUE(Near(c.InverseTransformDirection(c.TransformDirection(Vector3::Up)), Vector3::Up));
  // A vector takes the scale and the rotation but not the position, so the (1,2,3) of the parent
  // does not show up in the result.
  EXPECT_TRUE(Near(p.TransformVector({1, 0, 0}), {0, 0, -2}));
  EXPECT_TRUE(Near(p.InverseTransformVector({0, 0, -2}), {1, 0, 0}));

  c.SetPosition({5, 5, 5});
  EXPECT_TRUE(Near(c.Position(), {5, 5, 5}));
  // The offset from the parent is (5,5,5) minus (1,2,3). Turning (4,3,2) back by 90 degrees about
  // y gives (-2,3,4), and half of that is the local position.
  EXPECT_TRUE(Near(c.LocalPosition(), {-1, 1.5f, 2}));  // (4,3,2) turned back and halved
  c.SetRotation(Quaternion::Identity);
  EXPECT_EQ(c.Rotation(), Quaternion::Identity);
  // To face the identity under a parent turned by 90 degrees, the child has to be turned by -90,
  // which is the same as 270.
  EXPECT_TRUE(SameRotationAsEuler(c.LocalRotation(), {0, 270, 0}));
}

TEST_F(TransformTest, SetParentKeepsWorldPlacementOrLocalValues) {
  GameObject& parent = scene.CreateGameObject("parent");
  Transform& p = parent.GetTransform();
  p.SetLocalPosition({10, 0, 0});
  p.SetLocalEulerAngles({0, 90, 0});
  p.SetLocalScale({2, 4, 2});

  GameObject& kept = scene.CreateGameObject("kept");
  Transform& k = kept.GetTransform();
  k.SetLocalPosition({1, 2, 3});
  k.SetLocalEulerAngles({0, 30, 0});
  k.SetParent(&p, true);
  EXPECT_TRUE(Near(k.Position(), {1, 2, 3}));
  EXPECT_EQ(k.Rotation(), Quaternion::Euler(0, 30, 0));
  // The local scale has to become the inverse of the parent's, (0.5, 0.25, 0.5), for the world
  // scale to stay at one. The uneven parent scale does not skew the child, because both are turned
  // about y only and x and z are scaled alike.
  EXPECT_TRUE(Near(k.LossyScale(), Vector3::One));

  GameObject& moved = scene.CreateGameObject("moved");
  Transform& m = moved.GetTransform();
  m.SetLocalPosition({1, 0, 0});
  m.SetParent(&p, false);
  EXPECT_TRUE(Near(m.LocalPosition(), {1, 0, 0}));
  // With its local values kept, the object moves in the world: (1,0,0) is doubled, turned to
  // (0,0,-2) and added to (10,0,0).
  EXPECT_TRUE(Near(m.Position(), {10, 0, -2}));

  k.SetParent(nullptr, true);  // back to the root keeps placement too
  EXPECT_TRUE(Near(k.Position(), {1, 2, 3}));
  EXPECT_TRUE(Near(k.LocalScale(), Vector3::One, 1e-3f));
}

TEST_F(TransformTest, MotionHelpers) {
  Transform& t = scene.CreateGameObject("mover").GetTransform();
  t.SetLocalEulerAngles({0, 90, 0});  // facing +x
  t.Translate({0, 0, 2});             // along its own forward
  EXPECT_TRUE(Near(t.Position(), {2, 0, 0}));
  // In world space the same offset ignores the facing and moves along z, where the call above
  // moved along x.
  t.Translate({0, 0, 2}, Space::World);
  EXPECT_TRUE(Near(t.Position(), {2, 0, 2}));

  t.SetPosition(Vector3::Zero);
  t.LookAt(Vector3{0, 0, -5});
  EXPECT_TRUE(Near(t.Forward(), Vector3::Back));
  Quaternion before = t.Rotation();
  t.LookAt(t.Position());  // no direction: unchanged
  EXPECT_EQ(t.Rotation(), before);

  t.SetRotation(Quaternion::Euler(90, 0, 0));  // facing down
  t.Rotate({0, 90, 0}, Space::Self);           // about its own up, which is world forward
  // The object's own up points along +z here, and 90 degrees about +z takes down (-y) to +x.
  EXPECT_TRUE(Near(t.Forward(), Vector3::Right));
  t.SetRotation(Quaternion::Euler(90, 0, 0));
  t.Rotate({0, 90, 0}, Space::World);  // about world up: down stays down
  EXPECT_TRUE(Near(t.Forward(), Vector3::Down));
  // The turn about world up leaves the downward facing alone but carries the object's up from +z
  // to +x, so the rotation did take effect.
  EXPECT_TRUE(Near(t.Up(), Vector3::Right));

  t.SetPositionAndRotation({1, 0, 0}, Quaternion::Identity);
  t.RotateAround(Vector3::Zero, Vector3::Up, 90.0f);
  // The orbit takes (1,0,0) to (0,0,-1), and the object turns by the same 90 degrees, so its
  // forward goes from +z to +x.
  EXPECT_TRUE(Near(t.Position(), {0, 0, -1}));
  EXPECT_TRUE(Near(t.Forward(), Vector3::Right));
}

struct TaggedTransform : Transform {
  int tag = 7;
};

TEST_F(TransformTest, DerivedTransformReplacesThePlainOne) {
  GameObject& parent = scene.CreateGameObject("parent");
  GameObject& go = scene.CreateGameObject("go", &parent);
  GameObject& kid = scene.CreateGameObject("kid", &go);
  go.GetTransform().SetLocalPosition({1, 2, 3});
  // Taken before the swap, since the plain transform is gone afterwards. References to it obtained
  // earlier must not be used again, which is why the checks below call GetTransform anew.
  LifeRef oldLife = go.GetTransform().Life();
  TaggedTransform* t = go.AddComponent<TaggedTransform>();
  ASSERT_NE(t, nullptr);
  EXPECT_FALSE(oldLife.Alive());
  EXPECT_EQ(&go.GetTransform(), t);
  EXPECT_EQ(go.GetComponent<TaggedTransform>(), t);
  EXPECT_EQ(go.GetComponent<Transform>(), t);
  EXPECT_TRUE(Near(t->LocalPosition(), {1, 2, 3}));
  EXPECT_EQ(t->Parent(), &parent.GetTransform());
  // The new transform takes over the old one's place among the parent's children, and its own
  // children now point to it, so no link to the old object remains.
  EXPECT_EQ(&parent.GetTransform().GetChild(0), t);
  EXPECT_EQ(kid.GetTransform().Parent(), t);
  // Replacing works for the plain transform only; a second derived one is refused.
  EXPECT_THROW(go.AddComponent<TaggedTransform>(), InvalidOperationError);
}

}  // namespace
}  // namespace ruvo::engine
