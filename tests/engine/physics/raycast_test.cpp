// Ray casts against box and sphere colliders placed by their objects' world transforms.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "common/errors.h"
#include "engine/camera.h"
#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/physics.h"
#include "engine/physics/sphere_collider.h"
#include "engine/prefab.h"

namespace ruvo::engine {
namespace {

// Passed as a maximum distance it means no limit. As a ray coordinate it makes the ray invalid.
constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

::testing::AssertionResult Near(Vector3 a, Vector3 b, float tol = 1e-3f) {
  // Written as <= so that a NaN distance, for which every comparison is false, ends in the failure
  // branch and prints both points.
  if (Vector3::Distance(a, b) <= tol) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ") vs ("
                                       << b.x << ", " << b.y << ", " << b.z << ")";
}

// gtest builds a new fixture for each TEST_F, so every test starts with its own engine and an
// empty set of colliders. The helpers add objects to that one scene, which the casts then search.
class RaycastTest : public ::testing::Test {
 protected:
  // The position is set after parenting and is a world position, so a child does not inherit an
  // offset from its parent here. Tests that want a local one set it afterwards.
  GameObject& MakeObject(const std::string& name, Vector3 position, GameObject* parent = nullptr) {
    GameObject& go = scene_.CreateGameObject(name, parent);
    go.GetTransform().SetPosition(position);
    return go;
  }
  // The default size reaches 0.5 to each side, so a box at z = 5 has its near face at z = 4.5.
  BoxCollider& Box(const std::string& name, Vector3 position, Vector3 size = Vector3::One) {
    BoxCollider* box = MakeObject(name, position).AddComponent<BoxCollider>();
    box->SetSize(size);
    return *box;
  }
  SphereCollider& Sphere(const std::string& name, Vector3 position, float radius = 0.5f) {
    SphereCollider* sphere = MakeObject(name, position).AddComponent<SphereCollider>();
    sphere->SetRadius(radius);
    return *sphere;
  }
  // The name of the nearest hit's object, "" for none.
  std::string Nearest(const Ray& ray, float maxDistance = kInf,
                      std::int32_t mask = Physics::kDefaultRaycastLayers) {
    // Unnamed objects would be indistinguishable from a miss here, so each collider a test looks
    // for gets a name.
    auto hit = Physics::Raycast(scene_, ray, maxDistance, mask);
    return hit ? hit->GetGameObject()->Name() : "";
  }

  // Must stay above scene_: members are initialised in declaration order, and scene_ is bound by
  // calling into the engine.
  Engine engine_;
  Scene& scene_ = engine_.GetScene();
};

// Starts at z = -10 with a unit direction, so a surface at z is hit at distance z + 10. Most
// expected distances below follow from this.
const Ray kAlongZ({0, 0, -10}, {0, 0, 1});

TEST_F(RaycastTest, TheNearestOfSeveralIsHitAndAllAreListedNearestFirst) {
  // Created before the nearer sphere on purpose: an answer in creation order would put this box
  // first and fail. Its near face at z = 9.5 gives 19.5, and the sphere's at z = 4.5 gives 14.5.
  Box("far box", {0, 0, 10});
  Sphere("near sphere", {0, 0, 5});
  // Covers x from 4.5 to 5.5, so a ray along x = 0 passes it and it must be absent from the list.
  Box("beside", {5, 0, 0});

  auto hit = Physics::Raycast(scene_, kAlongZ);
  ASSERT_TRUE(hit.has_value());
  EXPECT_EQ(hit->GetGameObject()->Name(), "near sphere");
  EXPECT_EQ(hit->GetCollider(), scene_.Find("near sphere")->GetComponent<SphereCollider>());
  EXPECT_NEAR(hit->Distance(), 14.5f, 1e-4f);
  EXPECT_TRUE(Near(hit->Point(), {0, 0, 4.5f}));
  EXPECT_TRUE(Near(hit->Normal(), {0, 0, -1}));

  std::vector<RaycastHit> all = Physics::RaycastAll(scene_, kAlongZ);
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[0].GetGameObject()->Name(), "near sphere");
  EXPECT_EQ(all[1].GetGameObject()->Name(), "far box");
  EXPECT_NEAR(all[1].Distance(), 19.5f, 1e-4f);
  EXPECT_TRUE(Near(all[1].Normal(), {0, 0, -1}));

  EXPECT_EQ(Nearest(Ray({0, 0, 20}, {0, 0, -1})), "far box");  // from the other side
  EXPECT_EQ(Nearest(Ray({0, 3, -10}, {0, 0, 1})), "");
}

TEST_F(RaycastTest, OnlyLayersInTheMaskAreHit) {
  // The name has to exist before GetMask looks it up further down.
  engine_.GetLayers().SetLayerName(8, "Grid");
  Box("default", {0, 0, 1});
  Box("ignored", {0, 0, 2}).GetGameObject().SetLayer(Layers::kIgnoreRaycast);
  Box("grid", {0, 0, 3}).GetGameObject().SetLayer(8);
  const std::int32_t grid = engine_.GetLayers().GetMask({"Grid"});
  // The boxes stand in line at z = 1, 2 and 3, so the expected name is the nearest one whose layer
  // bit is set. For example, kAllLayers & ~1 clears bit 0, the layer of "default", and the next
  // box, "ignored", is returned. Mask 0 and the unused layer 9 select nothing.
  const struct {
    std::int32_t mask;
    const char* want;
  } kCases[] = {
      {Physics::kDefaultRaycastLayers, "default"},
      {grid, "grid"},
      {1 << Layers::kIgnoreRaycast, "ignored"},
      {Physics::kAllLayers & ~1, "ignored"},
      {0, ""},
      {1 << 9, ""},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(Nearest(kAlongZ, kInf, c.mask), c.want) << "mask " << c.mask;
  }
  EXPECT_EQ(Physics::RaycastAll(scene_, kAlongZ, kInf, Physics::kAllLayers).size(), 3u);
  EXPECT_EQ(Physics::RaycastAll(scene_, kAlongZ).size(), 2u);  // not "Ignore Raycast"
}

TEST_F(RaycastTest, InactiveDisabledAndDestroyedCollidersAreNotHit) {
  GameObject& parent = MakeObject("parent", {});
  // The collider is added while the parent is still active. Switching the parent off afterwards
  // has to take it out of the casts, though its own object was never touched.
  MakeObject("in inactive parent", {0, 0, 1}, &parent).AddComponent<BoxCollider>();
  parent.SetActive(false);
  BoxCollider& disabled = Box("disabled", {0, 0, 2});
  disabled.SetEnabled(false);
  BoxCollider& destroyed = Box("destroyed", {0, 0, 3});
  Object::Destroy(&destroyed.GetGameObject());  // marked; removed at the end of the frame
  Box("plain", {0, 0, 4});
  // The three unavailable boxes all stand in front of "plain", so any one still taking part would
  // be returned instead of it.
  EXPECT_EQ(Nearest(kAlongZ), "plain");

  RaycastHit kept;
  EXPECT_FALSE(disabled.Raycast(kAlongZ, kInf, kept));  // not even cast alone

  disabled.SetEnabled(true);
  // Each box switched back on is nearer than the last answer, z = 2 against 4 and then 1 against
  // 2, so the result changes only if the collider really takes part again.
  EXPECT_EQ(Nearest(kAlongZ), "disabled");
  parent.SetActive(true);
  EXPECT_EQ(Nearest(kAlongZ), "in inactive parent");

  // A hit kept past its collider reads null instead of dangling.
  ASSERT_TRUE(disabled.Raycast(kAlongZ, kInf, kept));
  // Destroy only marks an object until the frame ends, while this removes it at once, so the three
  // reads below happen with the collider already gone.
  Object::DestroyImmediate(&disabled.GetGameObject());
  EXPECT_EQ(kept.GetCollider(), nullptr);
  EXPECT_EQ(kept.GetGameObject(), nullptr);
  EXPECT_EQ(kept.GetTransform(), nullptr);
}

TEST_F(RaycastTest, BoxesFollowRotationScaleAndCentreOfTheWholeChain) {
  // Both the sine and the cosine of 45 degrees. The turned cube is entered at x = 0.2 - 0.5 /
  // 0.7071, about -0.507, which is 4.493 from the start at x = -5.
  const float r = std::sqrt(0.5f);
  // Each case places one box through a parent and a child transform. A rotated box is hit on its
  // turned faces: "tilted from above" turns its length of 6 from y onto z, leaving a half height
  // of 1 about y = -3, so the top is at -2 and the ray from y = 10 travels 12. The last two cases
  // differ on purpose: a size of zero still leaves a flat face to hit, but a scale of zero on an
  // axis gives a miss.
  const struct {
    const char* name;
    // Parent scale applies to the child's offset as well as its size. In "scaled parent" the
    // offset 5 becomes 10 and the half size 0.5 becomes 1, so the near face is 9 away.
    Vector3 parentScale, parentEuler;
    // Scale multiplies size: in "stretched along x" a scale of 4 on a unit box gives a half length
    // of 2 about x = 10, so the hit is at 8. "mirrored" shows that a negative scale must still
    // give a normal facing the ray.
    Vector3 localPosition, localScale, localEuler, center, size;
    Ray ray;
    float distance;  // < 0: a miss
    // Not read for a miss, which is why those rows leave it empty.
    Vector3 normal;
  } kCases[] = {
      // A unit cube turned 45 degrees about y shows the ray an edge; it enters through the
      // face with normal n = (-r, 0, r), the plane n.p = 0.5, at x = 0.2 - 0.5 / r.
      {"turned cube",
       {1, 1, 1},
       {},
       {},
       {1, 1, 1},
       {0, 45, 0},
       {},
       {1, 1, 1},
       Ray({-5, 0, 0.2f}, {1, 0, 0}),
       5 - (0.5f - 0.2f * r) / r,
       {-r, 0, r}},
      {"stretched along x",
       {1, 1, 1},
       {},
       {10, 0, 0},
       {4, 1, 1},
       {},
       {},
       {1, 1, 1},
       Ray({0, 0, 0}, {1, 0, 0}),
       8,
       {-1, 0, 0}},
      {"stretched box seen from the side",
       {1, 1, 1},
       {},
       {10, 0, 0},
       {4, 1, 1},
       {},
       {},
       {1, 1, 1},
       Ray({11.5f, 0, -10}, {0, 0, 1}),
       9.5f,
       {0, 0, -1}},
      {"scaled parent",
       {2, 2, 2},
       {},
       {5, 0, 0},
       {1, 1, 1},
       {},
       {},
       {1, 1, 1},
       Ray({0, 0, 0}, {1, 0, 0}),
       9,
       {-1, 0, 0}},
      // The parent turns the child's local z, its long axis and its offset, onto world x.
      {"turned parent, long child",
       {1, 1, 1},
       {0, 90, 0},
       {0, 0, 10},
       {1, 1, 4},
       {},
       {},
       {1, 1, 1},
       Ray({0, 0, 0}, {1, 0, 0}),
       8,
       {-1, 0, 0}},
      {"turned parent, long child across",
       {1, 1, 1},
       {0, 90, 0},
       {0, 0, 10},
       {1, 1, 4},
       {},
       {},
       {1, 1, 1},
       Ray({10, 0, -10}, {0, 0, 1}),
       9.5f,
       {0, 0, -1}},
      {"mirrored",
       {1, 1, 1},
       {},
       {10, 0, 0},
       {-1, 1, 1},
       {},
       {},
       {2, 2, 2},
       Ray({0, 0, 0}, {1, 0, 0}),
       9,
       {-1, 0, 0}},
      {"centre offset turned onto x",
       {1, 1, 1},
       {},
       {},
       {1, 1, 1},
       {0, 90, 0},
       {0, 0, 3},
       {1, 1, 1},
       Ray({-10, 0, 0}, {1, 0, 0}),
       12.5f,
       {-1, 0, 0}},
      {"offset centre missed",
       {1, 1, 1},
       {},
       {},
       {1, 1, 1},
       {},
       {0, 0, 3},
       {1, 1, 1},
       Ray({-10, 0, 0}, {1, 0, 0}),
       -1,
       {}},
      {"tilted from above",
       {1, 1, 1},
       {},
       {0, -3, 0},
       {1, 1, 1},
       {90, 0, 0},
       {},
       {2, 6, 2},
       Ray({0, 10, 0}, {0, -1, 0}),
       12,
       {0, 1, 0}},
      {"flat box",
       {1, 1, 1},
       {},
       {0, 0, 4},
       {1, 1, 1},
       {},
       {},
       {3, 3, 0},
       Ray({0.5f, 0.5f, 0}, {0, 0, 1}),
       4,
       {0, 0, -1}},
      {"squashed to nothing",
       {1, 1, 1},
       {},
       {0, 0, 4},
       {1, 0, 1},
       {},
       {},
       {1, 1, 1},
       Ray({0, 0, 0}, {0, 0, 1}),
       -1,
       {}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    GameObject& parent = scene_.CreateGameObject("parent");
    parent.GetTransform().SetLocalScale(c.parentScale);
    parent.GetTransform().SetLocalEulerAngles(c.parentEuler);
    GameObject& child = scene_.CreateGameObject("box", &parent);
    child.GetTransform().SetLocalPosition(c.localPosition);
    child.GetTransform().SetLocalScale(c.localScale);
    child.GetTransform().SetLocalEulerAngles(c.localEuler);
    BoxCollider* box = child.AddComponent<BoxCollider>();
    box->SetCenter(c.center);
    box->SetSize(c.size);

    auto hit = Physics::Raycast(scene_, c.ray);
    if (c.distance < 0) {
      EXPECT_FALSE(hit.has_value());
    } else if (!hit) {
      // ADD_FAILURE lets the loop go on, where an ASSERT would leave the test, skipping the
      // cleanup below and the remaining cases.
      ADD_FAILURE() << "no hit";
    } else {
      EXPECT_NEAR(hit->Distance(), c.distance, 1e-3f);
      // Taking the expected point from the expected distance works because the directions in the
      // table have unit length.
      EXPECT_TRUE(Near(hit->Point(), c.ray.GetPoint(c.distance)));
      EXPECT_TRUE(Near(hit->Normal(), c.normal));
    }
    // All cases share one scene, so a box left standing could be hit by the next case's ray.
    Object::DestroyImmediate(&parent);
  }
}

TEST_F(RaycastTest, SpheresScaleByTheirLargestAxis) {
  GameObject& parent = MakeObject("parent", {0, 0, 0});
  parent.GetTransform().SetLocalScale({1, 3, 1});
  GameObject& ball = MakeObject("ball", {0, 0, 0}, &parent);
  ball.GetTransform().SetLocalScale({1, 1, 2});
  SphereCollider* sphere = ball.AddComponent<SphereCollider>();  // radius 0.5, world 1.5
  // The scales multiply per axis to (1, 3, 2). The largest, 3, times the radius 0.5 gives 1.5.
  EXPECT_FLOAT_EQ(sphere->WorldRadius(), 1.5f);

  auto hit = Physics::Raycast(scene_, kAlongZ);
  ASSERT_TRUE(hit.has_value());
  // 10 - 1.5. Using the scale of the ray's own axis, 2, would give a radius of 1 and a distance of
  // 9, so this tells the two apart.
  EXPECT_NEAR(hit->Distance(), 8.5f, 1e-4f);
  EXPECT_TRUE(Near(hit->Normal(), {0, 0, -1}));
  // Off-centre rays: 1.2 from the axis is inside the scaled radius, 1.6 is not.
  EXPECT_EQ(Nearest(Ray({1.2f, 0, -10}, {0, 0, 1})), "ball");
  EXPECT_EQ(Nearest(Ray({1.6f, 0, -10}, {0, 0, 1})), "");
  hit = Physics::Raycast(scene_, Ray({0, -10, 0}, {0, 1, 0}));
  ASSERT_TRUE(hit.has_value());
  EXPECT_TRUE(Near(hit->Point(), {0, -1.5f, 0}));
  EXPECT_TRUE(Near(hit->Normal(), {0, -1, 0}));

  // The centre is a local point: the parent's turn carries it.
  parent.GetTransform().SetLocalScale(Vector3::One);
  // With both scales back at one the world radius is 0.5 again, which the distance 4.5 below
  // relies on.
  ball.GetTransform().SetLocalScale(Vector3::One);
  parent.GetTransform().SetLocalEulerAngles({0, 90, 0});
  sphere->SetCenter({0, 0, 5});  // world (5, 0, 0)
  EXPECT_TRUE(Near(sphere->WorldCenter(), {5, 0, 0}));
  hit = Physics::Raycast(scene_, Ray({0, 0, 0}, {1, 0, 0}));
  ASSERT_TRUE(hit.has_value());
  EXPECT_NEAR(hit->Distance(), 4.5f, 1e-4f);
  EXPECT_EQ(Nearest(Ray({5, 0, 10}, {0, 0, -1})), "ball");
  // Starts where the centre would be if the parent's turn were ignored, so a hit here would mean
  // the rotation was lost.
  EXPECT_EQ(Nearest(Ray({0, 0, 5}, {1, 0, 0})), "");
}

TEST_F(RaycastTest, MaximumDistanceLimitsTheHit) {
  Box("box", {0, 0, 5.5f});  // its near face is 15 along the ray
  // Its near side is at z = 20, 30 along the ray.
  Sphere("sphere", {0, 0, 20.5f});
  // The limit is inclusive: 15 reaches the box and 14.99 does not, and likewise 30 adds the
  // sphere. Zero and negative limits give an empty result here, not an error.
  const struct {
    float maxDistance;
    const char* nearest;
    std::size_t all;
  } kCases[] = {
      {14.99f, "", 0},  {15, "box", 1}, {29.99f, "box", 1}, {30, "box", 2},
      {kInf, "box", 2}, {0, "", 0},     {-1, "", 0},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(Nearest(kAlongZ, c.maxDistance), c.nearest) << "max " << c.maxDistance;
    EXPECT_EQ(Physics::RaycastAll(scene_, kAlongZ, c.maxDistance).size(), c.all)
        << "max " << c.maxDistance;
  }
}

TEST_F(RaycastTest, ARayStartingInsideHitsAtDistanceZero) {
  // Spans -2 to 2 on each axis, while the sphere spans x from 7 to 13. The cases below start
  // within or exactly on these bounds.
  Box("box", {0, 0, 0}, {4, 4, 4});
  Sphere("sphere", {10, 0, 0}, 3);
  const struct {
    Ray ray;
    const char* want;
  } kCases[] = {
      {Ray({1, 1, 1}, {0, 0, 1}), "box"},
      {Ray({2, 0, 0}, {-1, 0, 0}), "box"},  // on the surface, heading in
      {Ray({2, 0, 0}, {1, 0, 0}), "box"},   // on the surface, heading out
      {Ray({9, 1, 0}, {1, 0, 0}), "sphere"},
      {Ray({10, 0, 3}, {0, 0, 1}), "sphere"},
  };
  for (const auto& c : kCases) {
    auto hit = Physics::Raycast(scene_, c.ray, 0.0f);  // a zero range still sees it
    ASSERT_TRUE(hit.has_value()) << c.want;
    EXPECT_EQ(hit->GetGameObject()->Name(), c.want);
    // Compared exactly, since a start inside must report zero itself and not a small computed
    // remainder.
    EXPECT_EQ(hit->Distance(), 0.0f);
    EXPECT_TRUE(Near(hit->Point(), c.ray.Origin()));
    // With no entry face to take a normal from, the hit reports the reversed ray direction. This
    // holds on the surface too: from (2, 0, 0) heading out along +x the normal is -x, not the
    // face's own.
    EXPECT_TRUE(Near(hit->Normal(), -c.ray.Direction()));
  }
  // Inside the box, heading for the sphere: the box first, then the sphere's near side.
  std::vector<RaycastHit> all = Physics::RaycastAll(scene_, Ray({0, 0, 0}, {1, 0, 0}));
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[0].GetGameObject()->Name(), "box");
  // From x = 0 to the sphere's near side at 10 - 3.
  EXPECT_NEAR(all[1].Distance(), 7.0f, 1e-4f);
}

TEST_F(RaycastTest, ParallelAndRecedingRaysMiss) {
  Box("box", {0, 0, 0}, {2, 2, 2});
  Sphere("sphere", {0, 10, 0}, 1);
  // The box reaches y = 1 and the sphere covers y from 9 to 11. The rays at 1.01 and 0.99 bracket
  // the box's face, and the one at x = 1.01 just clears the sphere's radius of 1. The last ray
  // comes down through both and must report the sphere, which it meets first.
  const struct {
    Ray ray;
    const char* want;
  } kCases[] = {
      {Ray({0, 1.01f, -10}, {0, 0, 1}), ""},  // just above the top face, parallel to it
      {Ray({0, 0.99f, -10}, {0, 0, 1}), "box"},
      {Ray({0, 1, -10}, {0, 0, 1}), "box"},  // grazing the face counts
      {Ray({3, 0, 0}, {1, 0, 0}), ""},       // pointing away from the box
      {Ray({0, 12, 0}, {0, 1, 0}), ""},      // pointing away from the sphere
      {Ray({1.01f, 10, -10}, {0, 0, 1}), ""},
      {Ray({0, 13, 0}, {0, -1, 0}), "sphere"},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(Nearest(c.ray), c.want)
        << "from " << c.ray.Origin().x << ", " << c.ray.Origin().y << ", " << c.ray.Origin().z;
  }
}

TEST_F(RaycastTest, RaysThatAreNotFiniteAreRefused) {
  BoxCollider& box = Box("box", {0, 0, 0});
  // Building these rays must not throw, as that happens outside the EXPECT_THROW lines; it is the
  // cast that refuses them. A zero direction counts as invalid too, though it is finite.
  const Ray kBad[] = {
      Ray({kNaN, 0, 0}, {0, 0, 1}),  Ray({0, 0, kInf}, {0, 0, 1}), Ray({0, 0, -5}, {0, kNaN, 1}),
      Ray({0, 0, -5}, {kInf, 0, 0}), Ray({0, 0, -5}, {0, 0, 0}),
  };
  RaycastHit hit;
  for (const Ray& ray : kBad) {
    EXPECT_THROW(Physics::Raycast(scene_, ray), ArgumentError);
    EXPECT_THROW(Physics::RaycastAll(scene_, ray), ArgumentError);
    // A cast against a single collider makes the same check as the scene-wide ones.
    EXPECT_THROW(box.Raycast(ray, kInf, hit), ArgumentError);
  }
  const Ray good({0, 0, -5}, {0, 0, 1});
  // Infinity is the usual "no limit", but NaN as a limit is an error.
  EXPECT_THROW(Physics::Raycast(scene_, good, kNaN), ArgumentError);
  // A finite ray far out, where products overflow the float range, still gives a clean answer.
  EXPECT_FALSE(Physics::Raycast(scene_, Ray({3e38f, 3e38f, -3e38f}, {-1, -1, 1})).has_value());
  EXPECT_TRUE(Physics::Raycast(scene_, good).has_value());
}

TEST_F(RaycastTest, CollidersComeFromPrefabs) {
  Prefab prefab = Prefab::Parse(R"({
    "name": "grid",
    "children": [
      { "name": "tile", "layer": 8, "transform": { "position": [0, 0, 5] },
        "components": [ { "type": "BoxCollider", "center": [0, 1, 0], "size": [2, 0.5, 2] } ] },
      { "name": "ball", "components": [
        { "type": "SphereCollider", "enabled": false, "center": [0, 0, 9], "radius": 2 } ] }
    ]
  })");
  GameObject& root = prefab.Instantiate(scene_);
  auto* box = root.GetTransform().Find("tile")->GetGameObject().GetComponent<BoxCollider>();
  ASSERT_NE(box, nullptr);
  EXPECT_TRUE(Near(box->Center(), {0, 1, 0}));
  EXPECT_TRUE(Near(box->Size(), {2, 0.5f, 2}));
  auto* ball = root.GetTransform().Find("ball")->GetGameObject().GetComponent<SphereCollider>();
  ASSERT_NE(ball, nullptr);
  EXPECT_FALSE(ball->Enabled());
  EXPECT_FLOAT_EQ(ball->Radius(), 2.0f);
  // The document gives the layer as the number 8, so no layer name has to be set up. The tile
  // spans z from 4 to 6, and the ray comes down on it at z = 5.
  EXPECT_EQ(Nearest(Ray({0, 10, 5}, {0, -1, 0}), kInf, 1 << 8), "tile");
  // The fields survive a capture and a rebuild.
  GameObject& copy = Prefab::Parse(Prefab::Capture(root).ToJson()).Instantiate(scene_);
  auto* copied = copy.GetTransform().Find("ball")->GetGameObject().GetComponent<SphereCollider>();
  ASSERT_NE(copied, nullptr);
  EXPECT_FALSE(copied->Enabled());
  EXPECT_FLOAT_EQ(copied->Radius(), 2.0f);
  EXPECT_TRUE(Near(copied->Center(), {0, 0, 9}));

  // The expected text begins with the path of the faulty field. Wrong shapes, wrong types and
  // negative extents are all reported as FormatError.
  const struct {
    const char* component;
    const char* message;  // the start of the FormatError
  } kBad[] = {
      {R"({ "type": "BoxCollider", "size": [1, -1, 1] })", "components[0].size"},
      {R"({ "type": "BoxCollider", "center": [1, 2] })", "components[0].center"},
      {R"({ "type": "SphereCollider", "radius": -0.5 })", "components[0].radius"},
      {R"({ "type": "SphereCollider", "radius": "big" })", "components[0].radius"},
  };
  for (const auto& c : kBad) {
    std::string text = std::string(R"({ "components": [ )") + c.component + " ] }";
    try {
      // Both stages are inside the try, so a fault may be raised by either one.
      Prefab::Parse(text).Instantiate(scene_);
      ADD_FAILURE() << c.component << " was accepted";
    } catch (const FormatError& e) {
      // rfind with position 0 can match only at the start, which makes this a prefix test.
      EXPECT_EQ(std::string(e.what()).rfind(c.message, 0), 0u) << e.what();
    }
  }
}

TEST_F(RaycastTest, APointerOverATileFindsItThroughTheCamera) {
  // A board of tiles on the "Grid" layer seen from above at an angle, as the battle shows it.
  engine_.GetLayers().SetLayerName(8, "Grid");
  // Tiles are 2 apart and 2 wide, so neighbours touch without gaps. Tile "1_2" has its centre at
  // (4, 0, 2).
  for (int row = 0; row < 3; ++row) {
    for (int col = 0; col < 4; ++col) {
      GameObject& tile =
          MakeObject(std::to_string(row) + "_" + std::to_string(col), {col * 2.0f, 0, row * 2.0f});
      GameObject& face = MakeObject("collider", {}, &tile);
      // MakeObject put the face at the world origin, so it has to be moved back onto its tile.
      face.GetTransform().SetLocalPosition({0, 0, 0});
      face.SetLayer(8);
      face.AddComponent<BoxCollider>()->SetSize({2, 0.1f, 2});
    }
  }
  Box("scenery", {3, 7, -4}, {20, 4, 1});  // on the default layer, in the way of every tile
  GameObject& eye = MakeObject("camera", {3, 12, -8});
  eye.GetTransform().LookAt({3, 0, 2});
  Camera* camera = eye.AddComponent<Camera>();
  const std::int32_t grid = engine_.GetLayers().GetMask({"Grid"});
  for (const char* name : {"0_0", "1_2", "2_3"}) {
    const Vector3 centre = scene_.Find(name)->GetTransform().Position();
    // Projecting the tile's centre to the screen and casting back through that point gives a ray
    // whose target is known, without working out pixels by hand.
    const Vector3 pointer = camera->WorldToScreenPoint(centre);
    auto hit = Physics::Raycast(scene_, camera->ScreenPointToRay(pointer), 1000, grid);
    ASSERT_TRUE(hit.has_value()) << name;
    // The collider is on a child object, so the tile is the parent of what was hit.
    EXPECT_EQ(hit->GetTransform()->Parent()->GetGameObject().Name(), name);
    // The ray aims at the centre at y = 0 but meets the top face at y = 0.05 first. Being slanted,
    // it lands up to about 0.05 to the side, which the tolerance of 0.1 allows for.
    EXPECT_TRUE(Near(hit->Point(), centre + Vector3{0, 0.05f, 0}, 0.1f));
    // The same ray without the grid mask stops at the scenery, which proves that the mask is what
    // let the cast above through.
    EXPECT_EQ(Nearest(camera->ScreenPointToRay(pointer), 1000), "scenery");
  }
  // A pixel near the screen's corner looks past the board, so even the grid mask finds nothing.
  EXPECT_FALSE(Physics::Raycast(scene_, camera->ScreenPointToRay({5, 5, 0}), 1000, grid));
}

}  // namespace
}  // namespace ruvo::engine
