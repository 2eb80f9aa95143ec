// The scene, placement, particle, collider, pointer, ray cast and movement helpers of Tools on a
// headless engine.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/errors.h"
#include "core/tools.h"
#include "engine/camera.h"
#include "engine/effects/particle_system.h"
#include "engine/effects/particle_system_renderer.h"
#include "engine/engine.h"
#include "engine/math/ray.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/raycast_hit.h"
#include "engine/physics/sphere_collider.h"
#include "engine/render/material.h"
#include "engine/tween/path_tween.h"
#include "engine/ui/event_system.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_root.h"
#include "framework/log/log.h"

namespace Ruvo {
namespace {

using namespace ruvo::engine;
using ruvo::LifeRef;
using ruvo::framework::LogCapture;
using ruvo::framework::LogLevel;

// Absolute tolerance: rotations pass through quaternions and sines, so angles and turned positions
// come back slightly off.
constexpr float kTol = 1e-4f;

// Compares one component at a time so that a failure names the axis. The reported line is the one
// in here, not the caller's.
void ExpectNear(Vector3 a, Vector3 b) {
  EXPECT_NEAR(a.x, b.x, kTol);
  EXPECT_NEAR(a.y, b.y, kTol);
  EXPECT_NEAR(a.z, b.z, kTol);
}

// Gives each test its own engine and scene and captures the log. T() hands out a plain Transform
// pointer: for an object from MakeUI the helpers can cast it to a RectTransform, for one from Make
// that cast fails.
class ToolsSceneTest : public ::testing::Test {
 protected:
  GameObject& Make(const std::string& name, GameObject* parent = nullptr) {
    return scene.CreateGameObject(name, parent);
  }
  GameObject& MakeUI(const std::string& name, GameObject* parent = nullptr) {
    GameObject& go = Make(name, parent);
    go.AddComponent<RectTransform>();
    return go;
  }
  Transform* T(GameObject& go) { return &go.GetTransform(); }

  Engine engine;
  // Bound to the engine above, so the two members must keep this order; the other way round it
  // would read an engine that is not constructed yet.
  Scene& scene = engine.GetScene();
  LogCapture log;
};

TEST_F(ToolsSceneTest, DepthFirstSearchFindsTheFirstDescendantAndNeverTheParent) {
  GameObject& parent = Make("T");
  GameObject& a = Make("A", &parent);
  GameObject& deep = Make("T", &a);
  Make("T", &parent);  // a later sibling: met after a's subtree
  // Depth first, A's subtree is finished before the later sibling is looked at, so the deeper "T"
  // wins. A breadth-first search would return the direct child.
  EXPECT_EQ(Tools::DFSFindObject(T(parent), "T"), &deep);
  EXPECT_EQ(Tools::DFSFindObject(T(parent), "A"), &a);
  // The starting object is itself named "T" and has no children: it does not count as a match.
  EXPECT_EQ(Tools::DFSFindObject(T(deep), "T"), nullptr);

  // GetGameObject logs a miss even when not asked to; GetChildComponent only when asked.
  EXPECT_EQ(Tools::GetGameObject("A", T(parent), false), &a);
  EXPECT_EQ(Tools::GetGameObject("Nope", T(parent), false), nullptr);
  EXPECT_TRUE(log.Has(LogLevel::Error, "Find GemeObject Error: Nope"));
  EXPECT_EQ(Tools::GetChildComponent<Transform>("A/T", T(parent), true), T(deep));
  // The child exists but has no Camera. That gives null without an error, even with logging asked
  // for, as the check for "Get Child Error" below confirms.
  EXPECT_EQ(Tools::GetChildComponent<Camera>("A/T", T(parent), true), nullptr);
  EXPECT_EQ(Tools::GetChildComponent<Transform>("A/X", T(parent), false), nullptr);
  EXPECT_FALSE(log.Contains("Get Child Error"));
  // This overload takes the parent first and the path second; its miss is logged because the last
  // argument is true.
  EXPECT_EQ(Tools::GetChildComponent<Transform>(T(parent), "A/X", true), nullptr);
  EXPECT_TRUE(log.Has(LogLevel::Error, "Get Child Error: A/X"));
  // The two argument orders treat a missing parent differently: with the path first the result is
  // null, with the parent first the call throws.
  EXPECT_EQ(Tools::GetChildComponent<Transform>("A", nullptr, true), nullptr);
  EXPECT_THROW(Tools::GetChildComponent<Transform>(nullptr, "A", true), ruvo::NullReferenceError);
}

TEST_F(ToolsSceneTest, TreeWideSettersReachEveryDescendant) {
  GameObject& canvas = Make("Canvas");
  GameObject& panel = Make("Panel", &canvas);
  GameObject& button = Make("Button", &panel);
  GameObject& label = Make("Label", &canvas);
  // The path runs from the object up to its root, the reverse of the usual order, so it cannot be
  // used as a lookup path from the top.
  EXPECT_EQ(Tools::GetRootPathName(T(button)), "/Button/Panel/Canvas");
  EXPECT_EQ(Tools::GetRootPathName(T(canvas)), "/Canvas");

  // Starts in the middle of the tree: the panel and what lies below it change, the canvas above
  // keeps layer 0.
  Tools::SetGameObjectLayerRecursively(&panel, 5);
  EXPECT_EQ(panel.Layer(), 5);
  EXPECT_EQ(button.Layer(), 5);
  EXPECT_EQ(canvas.Layer(), 0);
  Tools::SetLayer(&canvas, 7);
  for (GameObject* go : {&canvas, &panel, &button, &label}) EXPECT_EQ(go->Layer(), 7);
  // Layers run from 0 to 31, one for each bit of a 32-bit mask, so 32 is the first one refused.
  EXPECT_THROW(Tools::SetLayer(&canvas, 32), ruvo::ArgumentOutOfRangeError);

  Tools::SetStaticRecursively(&panel);
  EXPECT_TRUE(panel.IsStatic());
  EXPECT_TRUE(button.IsStatic());
  // The label is a sibling of the panel and not below it.
  EXPECT_FALSE(label.IsStatic());
}

TEST_F(ToolsSceneTest, DestroyingChildrenDetachesThemAtOnceAndRemovesThemAtTheEndOfTheFrame) {
  GameObject& list = Make("List");
  // A LifeRef can still be asked after its object is gone; a plain pointer would dangle after the
  // step below.
  LifeRef first = Make("Row", &list).Life();
  // This row sits one level deeper, to show that grandchildren go with their parent.
  LifeRef second = Make("Row", &Make("Group", &list)).Life();
  Tools::DestroyGameObjectChildren(&list);
  // The children are detached at once, so the list already counts as empty although the objects
  // live until the end of the frame.
  EXPECT_EQ(list.GetTransform().ChildCount(), 0);
  // Added between the call and the removal: the pending removal must take the old children and
  // leave this one, hence the count of 1 at the end.
  Make("Row", &list);  // filled anew in the same frame
  EXPECT_TRUE(first.Alive());
  engine.Step(1.0f / 60.0f);
  EXPECT_FALSE(first.Alive());
  EXPECT_FALSE(second.Alive());
  EXPECT_EQ(list.GetTransform().ChildCount(), 1);
}

TEST_F(ToolsSceneTest, PlacementSetsWorldOrLocalValuesAndResetsWhatItIsTold) {
  GameObject& parent = Make("Parent");
  // The offset of 10 and the scale of 2 make local and world values differ, so a helper that mixed
  // them up would be noticed.
  parent.GetTransform().SetPosition({10, 0, 0});
  parent.GetTransform().SetLocalScale({2, 2, 2});
  GameObject& child = Make("Child", &parent);

  // Local (1, 2, 3) is doubled by the parent's scale and moved by 10 along x, which gives the
  // world position (12, 4, 6).
  Tools::SetPosition(T(child), 1, 2, 3, false);
  ExpectNear(child.GetTransform().LocalPosition(), {1, 2, 3});
  ExpectNear(child.GetTransform().Position(), {12, 4, 6});
  Tools::SetPosition(T(child), 1, 2, 3, true);
  ExpectNear(child.GetTransform().Position(), {1, 2, 3});
  Tools::AddPosition(T(child), 1, 0, 0, true);
  ExpectNear(child.GetTransform().Position(), {2, 2, 3});
  // A local step of 1 along y is 2 in the world, so y goes from 2 to 4.
  Tools::AddPosition(T(child), 0, 1, 0, false);
  ExpectNear(child.GetTransform().Position(), {2, 4, 3});

  // With the parent turned by 90 degrees the child's local angle adds up to 10 + 20 = 30 and its
  // world angle to 120, which the world step of 10 below turns into 130.
  Tools::SetEuler(T(parent), 0, 90, 0, true);
  Tools::SetEuler(T(child), 0, 10, 0, false);
  Tools::AddEuler(T(child), 0, 20, 0, false);
  ExpectNear(child.GetTransform().LocalEulerAngles(), {0, 30, 0});
  Tools::AddEuler(T(child), 0, 10, 0, true);
  ExpectNear(child.GetTransform().EulerAngles(), {0, 130, 0});
  Tools::SetQuaternion(T(child), 0, 0, 0, 0, false);  // a zero quaternion is no rotation
  ExpectNear(child.GetTransform().LocalEulerAngles(), {0, 0, 0});
  // The world rotation asked for equals the parent's, so the child's local rotation comes out as
  // none.
  const Quaternion quarter = Quaternion::Euler(0, 90, 0);
  Tools::SetQuaternion(T(child), quarter.x, quarter.y, quarter.z, quarter.w, true);
  ExpectNear(child.GetTransform().EulerAngles(), {0, 90, 0});
  ExpectNear(child.GetTransform().LocalEulerAngles(), {0, 0, 0});

  Tools::SetScale(T(child), 3, 3, 3);
  Tools::AddScale(T(child), 1, 0, 0);
  ExpectNear(child.GetTransform().LocalScale(), {4, 3, 3});

  // All flags true: nothing changes.
  const Vector3 before = child.GetTransform().LocalPosition();
  // A true flag means keep, not reset.
  Tools::ResetTransform(T(child), true, true, true);
  ExpectNear(child.GetTransform().LocalPosition(), before);
  ExpectNear(child.GetTransform().LocalScale(), {4, 3, 3});
  // Keeps the position and resets the rest, so the scale falls from (4, 3, 3) back to 1.
  Tools::ResetTransform(T(child), true, false, false);
  ExpectNear(child.GetTransform().LocalPosition(), before);
  ExpectNear(child.GetTransform().LocalScale(), {1, 1, 1});

  // To the root keeping the world placement, then only the position reset.
  const Vector3 world = child.GetTransform().Position();
  // Without a parent argument the object moves to the root of the scene.
  Tools::SetParent(T(child), true, true, true, true);
  EXPECT_EQ(child.GetTransform().Parent(), nullptr);
  ExpectNear(child.GetTransform().Position(), world);
  // The false flag stands for the position, which is reset to the new parent's origin at world
  // (10, 0, 0).
  Tools::SetParent(T(child), T(parent), false, true, true);
  EXPECT_EQ(child.GetTransform().Parent(), T(parent));
  ExpectNear(child.GetTransform().LocalPosition(), {0, 0, 0});
  ExpectNear(child.GetTransform().Position(), {10, 0, 0});

  GameObject& other = Make("Other");
  Tools::CopyTransformToTarget(T(child), T(other));
  ExpectNear(other.GetTransform().LocalScale(), child.GetTransform().LocalScale());
  EXPECT_EQ(other.GetTransform().LocalRotation(), child.GetTransform().LocalRotation());
}

TEST_F(ToolsSceneTest, RectangleSettersNeedAUIRectangle) {
  GameObject& root = MakeUI("Root");
  root.GetComponent<RectTransform>()->SetSizeDelta({200, 100});
  GameObject& item = MakeUI("Item", &root);
  auto* rect = item.GetComponent<RectTransform>();
  // The setters run before the matching adders, so the expected values are sums: a size of -10 + 4
  // and -20 + 4, and a position of 5 + 1 and 6 + 1.
  Tools::SetAnchorMin(T(item), 0, 0);
  Tools::SetAnchorMax(T(item), 1, 1);
  Tools::SetPivot(T(item), 0, 1);
  Tools::SetSizeDelta(T(item), -10, -20);
  Tools::AddSizeDelta(T(item), 4, 4);
  Tools::SetAnchorPosition(T(item), 5, 6);
  Tools::AddAnchorPosition(T(item), 1, 1);
  EXPECT_EQ(rect->AnchorMin(), (Vector2{0, 0}));
  EXPECT_EQ(rect->AnchorMax(), (Vector2{1, 1}));
  EXPECT_EQ(rect->Pivot(), (Vector2{0, 1}));
  EXPECT_EQ(rect->SizeDelta(), (Vector2{-6, -16}));
  EXPECT_EQ(rect->AnchoredPosition(), (Vector2{6, 7}));
  Tools::SetAnchorPosition3D(T(item), 1, 2, 3);
  ExpectNear(rect->AnchoredPosition3D(), {1, 2, 3});

  GameObject& plain = Make("Plain");
  // A plain transform is a wrong type and not a missing object, so the error is InvalidCastError
  // and not the one raised for null.
  EXPECT_THROW(Tools::SetAnchorPosition(T(plain), 1, 1), ruvo::InvalidCastError);
  EXPECT_THROW(Tools::SetSizeDelta(T(plain), 1, 1), ruvo::InvalidCastError);
}

TEST_F(ToolsSceneTest, MissingObjectsRaiseNullReferenceErrors) {
  Transform* none = nullptr;
  // The calls are wrapped so that one loop can check them all; they differ in signature but must
  // fail in the same way. Add a line here for a new helper that needs an object.
  const std::vector<std::function<void()>> calls = {
      [] { Tools::SetLayer(nullptr, 1); },
      [] { Tools::SetGameObjectLayerRecursively(nullptr, 1); },
      [] { Tools::DFSFindObject(nullptr, "x"); },
      [] { Tools::GetGameObject("x", nullptr, true); },
      [] { Tools::DestroyGameObjectChildren(nullptr); },
      [] { Tools::GetRootPathName(nullptr); },
      [] { Tools::SetStaticRecursively(nullptr); },
      [this] { Tools::CopyTransformToTarget(T(Make("a")), nullptr); },
      [] { Tools::SetParent(nullptr, true, false, false, false); },
      [none] { Tools::SetParent(nullptr, none, false, false, false); },
      [] { Tools::ResetTransform(nullptr, false, false, false); },
      [] { Tools::SetPosition(nullptr, 0, 0, 0, true); },
      [] { Tools::AddEuler(nullptr, 0, 0, 0, true); },
      [] { Tools::SetScale(nullptr, 1, 1, 1); },
      [] { Tools::SetAnchorPosition(nullptr, 1, 1); },
      [] { Tools::ScaleParticleSystem(nullptr, 2); },
      [] { Tools::SetParticleSystemRenderQueue(nullptr, 3000); },
      [] { Tools::SetParticleSystemRenderSortOrder(nullptr, 1); },
      [] { Tools::AdjustCollidersCenterZ(nullptr, 1); },
      [] { Tools::ScreenScreenTowards(nullptr, 1, 0, 0, 0, 0.1f); },
      [] { Tools::MoveTowards(nullptr, 1, 0, 0, 0, 0.1f); },
      [] { Tools::ForwardTowards(nullptr, 1, 0, 0, 1, 0.1f); },
      [] { Tools::RotateAround(nullptr, 0, 0, 0, 1, 0, 1, 0); },
      [] { Tools::SetTwennerExtLookAt(nullptr, 0.1f); },
  };
  // The lambdas have no name to print, so a failure gives the position in the list, counted from
  // 0.
  for (std::size_t i = 0; i < calls.size(); ++i) {
    EXPECT_THROW(calls[i](), ruvo::NullReferenceError) << "call #" << i;
  }
  // A null parent is the scene root.
  GameObject& parent = Make("P");
  GameObject& child = Make("C", &parent);
  Tools::SetParent(T(child), none, true, true, true);
  EXPECT_EQ(child.GetTransform().Parent(), nullptr);
}

TEST_F(ToolsSceneTest, ParticleHelpersScaleAndSortTheWholeTree) {
  // No particle system in this tree: the factor then becomes the object's own scale, and the
  // child's scale of 3 plays no part.
  GameObject& bare = Make("Bare");
  Make("Child", &bare).GetTransform().SetLocalScale({3, 3, 3});
  Tools::ScaleParticleSystem(&bare, 2);
  ExpectNear(bare.GetTransform().LocalScale(), {2, 2, 2});  // absolute, not multiplied
  // Called again with the same factor, the scale stays at 2 instead of growing to 4.
  Tools::ScaleParticleSystem(&bare, 2);
  ExpectNear(bare.GetTransform().LocalScale(), {2, 2, 2});

  GameObject& effect = Make("Effect");
  effect.GetTransform().SetLocalScale({5, 5, 5});
  GameObject& sparks = Make("Sparks", &effect);
  sparks.AddComponent<ParticleSystem>();
  sparks.GetTransform().SetLocalScale({1, 2, 3});
  GameObject& smoke = Make("Smoke", &sparks);
  smoke.AddComponent<ParticleSystem>();
  smoke.SetActive(false);  // inactive systems count too
  Tools::ScaleParticleSystem(&effect, 0.5f);
  // Once the tree has particle systems, their objects are scaled by multiplying and the root,
  // which has none, keeps its 5.
  ExpectNear(effect.GetTransform().LocalScale(), {5, 5, 5});
  ExpectNear(sparks.GetTransform().LocalScale(), {0.5f, 1, 1.5f});
  // Smoke lies below Sparks, yet its own local scale is multiplied too: 1 becomes 0.5, on top of
  // what it inherits from Sparks.
  ExpectNear(smoke.GetTransform().LocalScale(), {0.5f, 0.5f, 0.5f});

  // A material shared with a renderer outside the tree takes the queue too; a renderer
  // without a material is left alone.
  auto shared = std::make_shared<Material>("Particles/Additive");
  sparks.AddComponent<ParticleSystemRenderer>()->SetSharedMaterial(shared);
  smoke.AddComponent<ParticleSystemRenderer>();
  auto* outside = Make("Outside").AddComponent<ParticleSystemRenderer>();
  outside->SetSharedMaterial(shared);
  Tools::SetParticleSystemRenderQueue(T(effect), 3100);
  EXPECT_EQ(outside->SharedMaterial()->GetRenderQueue(), 3100);
  EXPECT_EQ(smoke.GetComponent<ParticleSystemRenderer>()->SharedMaterial(), nullptr);
  // The queue number has an upper limit: 3100 is accepted, 6000 is refused.
  EXPECT_THROW(Tools::SetParticleSystemRenderQueue(T(effect), 6000), ruvo::ArgumentOutOfRangeError);

  // Returns whether the tree holds a renderer to sort; the tree without particles gives false
  // below.
  EXPECT_TRUE(Tools::SetParticleSystemRenderSortOrder(T(effect), 7));
  EXPECT_EQ(sparks.GetComponent<ParticleSystemRenderer>()->SortingOrder(), 7);
  EXPECT_EQ(smoke.GetComponent<ParticleSystemRenderer>()->SortingOrder(), 7);
  // The sorting order belongs to the renderer and not to the material, so sharing the material
  // does not pass it on as it did with the queue.
  EXPECT_EQ(outside->SortingOrder(), 0);
  EXPECT_FALSE(Tools::SetParticleSystemRenderSortOrder(T(bare), 7));
}

TEST_F(ToolsSceneTest, CollidersCentresAreAdjustedByTheirObjectsWorldZ) {
  GameObject& root = Make("Root");
  root.GetTransform().SetPosition({0, 0, 4});
  auto* box = Make("Box", &root).AddComponent<BoxCollider>();
  box->SetCenter({1, 2, 3});
  auto* sphere = root.AddComponent<SphereCollider>();
  sphere->SetCenter({0, 0, 1});
  auto* off = Make("Off", &root).AddComponent<BoxCollider>();
  off->SetCenter({0, 0, 1});
  // A disabled collider is skipped, so its centre keeps z = 1.
  off->SetEnabled(false);
  Tools::AdjustCollidersCenterZ(&root, 10);
  // The new z is the target minus the sum of the old z and the object's world z: 10 - (3 + 4) = 3.
  // The box has no offset of its own and stands at its parent's z of 4; x and y stay as they were.
  ExpectNear(box->Center(), {1, 2, 10 - (3 + 4)});
  ExpectNear(sphere->Center(), {0, 0, 10 - (1 + 4)});
  ExpectNear(off->Center(), {0, 0, 1});
}

TEST_F(ToolsSceneTest, ThePointerIsOverUIOnlyWithAnEventSystemAndATargetUnderIt) {
  EXPECT_FALSE(Tools::IsPointerOverUIObject(engine));
  GameObject& ui = CreateUIRoot(scene);
  GameObject& image = MakeUI("Image", &ui);
  image.GetComponent<RectTransform>()->SetSizeDelta({100, 100});
  // With a centred pivot the image covers 250 to 350 on both axes, so (300, 300) is inside it and
  // (700, 700) well outside.
  image.GetComponent<RectTransform>()->SetPosition({300, 300, 0});
  image.AddComponent<Image>();
  engine.GetInput().Move({300, 300});
  // Runs a frame so that the pointer has its new place before it is asked about.
  engine.Step(1.0f / 60.0f);
  EXPECT_FALSE(Tools::IsPointerOverUIObject(engine));  // no event system yet
  Make("EventSystem").AddComponent<EventSystem>();
  // Adding the event system is enough; the answer changes without another frame.
  EXPECT_TRUE(Tools::IsPointerOverUIObject(engine));
  EXPECT_TRUE(Tools::IsPointerOverUIObject());  // the newest engine is this one
  engine.GetInput().Move({700, 700});
  engine.Step(1.0f / 60.0f);
  EXPECT_FALSE(Tools::IsPointerOverUIObject(engine));
}

TEST_F(ToolsSceneTest, RayCastsCallBackWithTheHitAndTheMaskSelectsLayers) {
  GameObject& far = Make("Far");
  far.GetTransform().SetPosition({0, 0, 300});
  far.AddComponent<BoxCollider>();
  // Layer 8 is what the masks below pick: 1 << 8 includes the box and 1 << 9 does not.
  far.SetLayer(8);
  const Ray ray({0, 0, 0}, {0, 0, 1});
  std::vector<std::string> hits;
  const Tools::RaycastCallback note = [&](const RaycastHit& hit) {
    hits.push_back(hit.GetGameObject()->Name());
  };
  EXPECT_TRUE(Tools::PhysicsRaycast(ray, note));
  // The mask 1 << 8 is 256: read as a distance it would stop short of the box at 299.5.
  EXPECT_TRUE(Tools::PhysicsRaycastMask(ray, 1 << 8, note));
  EXPECT_FALSE(Tools::PhysicsRaycastMask(ray, 1 << 9, note));
  EXPECT_TRUE(Tools::PhysicsRaycast(ray, nullptr));  // no callback: only the answer
  EXPECT_FALSE(Tools::PhysicsRaycast(Ray({0, 0, 0}, {0, 1, 0}), note));
  // Two entries, from the plain cast and the matching mask. The misses and the cast without a
  // callback add none.
  EXPECT_EQ(hits, (std::vector<std::string>{"Far", "Far"}));
  // A ray of zero length points nowhere, which is an error and not a miss.
  EXPECT_THROW(Tools::PhysicsRaycast(Ray({0, 0, 0}, {0, 0, 0}), note), ruvo::ArgumentError);
}

TEST_F(ToolsSceneTest, WorldPointsMapIntoAUIRectangleOrGiveFalse) {
  // The screen size fixes the centre that the camera's axis maps to, here (400, 300).
  engine.GetApplication().GetScreen().width = 800;
  engine.GetApplication().GetScreen().height = 600;
  auto* world = Make("Camera").AddComponent<Camera>();
  GameObject& parent = MakeUI("Parent");
  parent.GetTransform().SetPosition({300, 200, 0});  // overlay: world x and y are pixels
  // Starts at 7 so that a zero afterwards can only have been written by the call.
  float ox = 7;
  float oy = 7;
  // The point lies on the camera's axis and so maps to (400, 300); less the parent's (300, 200)
  // that is (100, 100). The null after the world camera is accepted, unlike a null world camera,
  // which throws below.
  ASSERT_TRUE(Tools::WorldToUILocalPoint(0, 0, 10, world, nullptr, T(parent), ox, oy));
  EXPECT_NEAR(ox, 100, 1e-3f);  // the screen centre (400, 300) from the parent's origin
  EXPECT_NEAR(oy, 100, 1e-3f);

  // The camera's own plane has no image; an edge-on rectangle cannot be hit.
  EXPECT_FALSE(Tools::WorldToUILocalPoint(1, 0, 0, world, nullptr, T(parent), ox, oy));
  EXPECT_EQ(ox, 0);
  EXPECT_EQ(oy, 0);
  // Turned by 90 degrees about y, the rectangle's plane contains the viewing direction, so a ray
  // along it meets no single point.
  parent.GetTransform().SetEulerAngles({0, 90, 0});
  // Set again, as the zeros left by the call before would hide a missing write.
  ox = oy = 7;
  EXPECT_FALSE(Tools::WorldToUILocalPoint(0, 0, 10, world, nullptr, T(parent), ox, oy));
  EXPECT_EQ(ox, 0);
  EXPECT_EQ(oy, 0);

  EXPECT_THROW(Tools::WorldToUILocalPoint(0, 0, 10, nullptr, nullptr, T(parent), ox, oy),
               ruvo::NullReferenceError);
  EXPECT_THROW(Tools::WorldToUILocalPoint(0, 0, 10, world, nullptr, T(Make("Plain")), ox, oy),
               ruvo::InvalidCastError);
}

TEST_F(ToolsSceneTest, MovementStepsTowardTargetsAndTurnsAboutAxes) {
  GameObject& item = MakeUI("Item");
  engine.Step(0.5f);  // the frame time the UI step scales by
  // Speed 10 over a frame of 0.5 gives a step of 5, taken wholly along x: the target's z of 99 is
  // ignored, otherwise x would come to about 3.5.
  EXPECT_FALSE(Tools::ScreenScreenTowards(T(item), 10, 100, 0, 99, 0.001f));
  EXPECT_EQ(item.GetComponent<RectTransform>()->AnchoredPosition(), (Vector2{5, 0}));
  // The step would be 500 with 95 left to go, so it ends exactly on the target.
  EXPECT_TRUE(Tools::ScreenScreenTowards(T(item), 1000, 100, 0, 0, 0.001f));
  EXPECT_EQ(item.GetComponent<RectTransform>()->AnchoredPosition(), (Vector2{100, 0}));
  EXPECT_THROW(Tools::ScreenScreenTowards(T(Make("Plain")), 1, 0, 0, 0, 1), ruvo::InvalidCastError);

  GameObject& body = Make("Body");
  // The step is used as given and not scaled by the frame time: 1 along z, although the last frame
  // took 0.5.
  EXPECT_FALSE(Tools::MoveTowards(T(body), 1, 0, 0, 10, 0.5f));
  ExpectNear(body.GetTransform().Position(), {0, 0, 1});
  // 8.7 from z = 1 leaves 0.3, less than the precision of 0.5, so this counts as arrived without
  // standing on the target.
  EXPECT_TRUE(Tools::MoveTowards(T(body), 8.7f, 0, 0, 10, 0.5f));  // 0.3 left

  const float quarter = Mathf::PI / 2;
  // The angle is in radians. An eighth of a turn takes the forward vector from +z halfway to +x,
  // where both components are the square root of one half.
  EXPECT_FALSE(Tools::ForwardTowards(T(body), quarter / 2, 1, 0, 0, 0.01f));
  ExpectNear(body.GetTransform().Forward(), {0.70710678f, 0, 0.70710678f});
  // Only 45 degrees are left, so a step of 90 ends on the target direction instead of turning past
  // it.
  EXPECT_TRUE(Tools::ForwardTowards(T(body), quarter, 1, 0, 0, 0.01f));
  ExpectNear(body.GetTransform().Forward(), {1, 0, 0});
  // The forward vector keeps its length: a longer target is never reached.
  EXPECT_FALSE(Tools::ForwardTowards(T(body), quarter, 3, 0, 0, 0.01f));

  GameObject& moon = Make("Moon");
  moon.GetTransform().SetPosition({2, 0, 0});
  // The pivot is (1, 0, 0) in all three turns and the angle is in degrees. The offset (1, 0, 0)
  // turns about y into (0, 0, -1), then about x into (0, 1, 0), and last about z into (-1, 0, 0),
  // which ends at the origin.
  Tools::RotateUpAround(T(moon), 1, 0, 0, 90);
  ExpectNear(moon.GetTransform().Position(), {1, 0, -1});
  Tools::RotateRightAround(T(moon), 1, 0, 0, 90);
  ExpectNear(moon.GetTransform().Position(), {1, 1, 0});
  Tools::RotateAround(T(moon), 1, 0, 0, 90, 0, 0, 1);
  ExpectNear(moon.GetTransform().Position(), {0, 0, 0});
}

TEST_F(ToolsSceneTest, APathTweenIsToldToLookAhead) {
  GameObject& runner = Make("Runner");
  PathTween tween(runner.GetTransform(), {{0, 0, 10}}, 1.0f);
  Tools::SetTwennerExtLookAt(&tween, 0.1f);
  // Has to stop the test when the value is absent, as the next line reads the optional.
  ASSERT_TRUE(tween.LookAhead().has_value());
  EXPECT_FLOAT_EQ(*tween.LookAhead(), 0.1f);
  EXPECT_THROW(Tools::SetTwennerExtLookAt(&tween, 2.0f), ruvo::ArgumentOutOfRangeError);
}

}  // namespace
}  // namespace Ruvo
