// Projections between world, viewport and screen, and rays through screen points.
#include "engine/camera.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "common/errors.h"
#include "engine/engine.h"
#include "engine/game_object.h"

namespace ruvo::engine {
namespace {

::testing::AssertionResult Near(Vector3 a, Vector3 b, float tol = 1e-3f) {
  if (Vector3::Distance(a, b) <= tol) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ") vs ("
                                       << b.x << ", " << b.y << ", " << b.z << ")";
}

bool Finite(Vector3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

struct Pose {
  Vector3 position;
  Vector3 euler;
};

class CameraProjectionTest : public ::testing::Test {
 protected:
  Camera& MakeCamera(Pose pose, bool orthographic = false) {
    GameObject& go = engine_.GetScene().CreateGameObject("Camera");
    go.GetTransform().SetPosition(pose.position);
    go.GetTransform().SetEulerAngles(pose.euler);
    Camera* camera = go.AddComponent<Camera>();
    camera->SetOrthographic(orthographic);
    return *camera;
  }

  Engine engine_;
};

const Pose kPoses[] = {
    {{0, 0, 0}, {0, 0, 0}},
    {{3, -2, 7}, {0, 90, 0}},
    {{0, 12, -8}, {55, 0, 0}},
    {{-4, 1, 2}, {20, 200, 35}},
};

TEST_F(CameraProjectionTest, APointStraightAheadMapsToTheScreenCentreAtItsDepth) {
  for (bool orthographic : {false, true}) {
    for (const Pose& pose : kPoses) {
      SCOPED_TRACE(std::string(orthographic ? "orthographic" : "perspective") + " at euler y " +
                   std::to_string(pose.euler.y));
      Camera& camera = MakeCamera(pose, orthographic);
      const Vector3 ahead = camera.GetTransform().Position() + camera.GetTransform().Forward() * 9;
      EXPECT_TRUE(Near(camera.WorldToScreenPoint(ahead), {960, 540, 9}));
      EXPECT_TRUE(Near(camera.WorldToViewportPoint(ahead), {0.5f, 0.5f, 9}));
    }
  }
}

TEST_F(CameraProjectionTest, WorldToScreenToWorldRoundTrips) {
  const Vector3 kPoints[] = {{1, 2, 30}, {-5, 0.5f, 4}, {20, -10, 60}, {0.1f, 0.1f, 0.5f}};
  for (bool orthographic : {false, true}) {
    for (const Pose& pose : kPoses) {
      Camera& camera = MakeCamera(pose, orthographic);
      camera.SetFieldOfView(35);
      camera.SetOrthographicSize(12);
      camera.SetViewportRect({0.25f, 0.1f, 0.5f, 0.8f});
      for (Vector3 p : kPoints) {
        // Points given in the camera's frame, so every one lies in front of it.
        const Vector3 world = camera.GetTransform().TransformPoint(p);
        const Vector3 screen = camera.WorldToScreenPoint(world);
        EXPECT_NEAR(screen.z, p.z, 1e-3f);
        EXPECT_TRUE(Near(camera.ScreenToWorldPoint(screen), world));
        EXPECT_TRUE(Near(camera.ViewportToWorldPoint(camera.WorldToViewportPoint(world)), world));
      }
    }
  }
}

TEST_F(CameraProjectionTest, RaysThroughTheCornersOfAPerspectiveView) {
  // A 90 degree view on 200 x 100 pixels: at depth 1 the view spans x -2..2 and y -1..1.
  // The camera is turned to look along +x, so its right is -z.
  Camera& camera = MakeCamera({{10, 0, 0}, {0, 90, 0}});
  camera.SetTargetWidth(200);
  camera.SetTargetHeight(100);
  camera.SetFieldOfView(90);
  camera.SetNearClipPlane(0.5f);
  const struct {
    Vector3 screen;
    Vector3 local;  // the direction in the camera's frame, before normalising
  } kCorners[] = {
      {{0, 0, 0}, {-2, -1, 1}},   {{200, 0, 0}, {2, -1, 1}},   {{0, 100, 0}, {-2, 1, 1}},
      {{200, 100, 0}, {2, 1, 1}}, {{100, 50, 123}, {0, 0, 1}},  // the screen z does not matter
  };
  for (const auto& c : kCorners) {
    const Ray ray = camera.ScreenPointToRay(c.screen);
    const Vector3 world{c.local.z, c.local.y, -c.local.x};  // forward +x, up +y, right -z
    EXPECT_TRUE(Near(ray.Direction(), world.Normalized()));
    EXPECT_TRUE(Near(ray.Origin(), Vector3{10, 0, 0} + world * 0.5f));  // on the near plane
  }
}

TEST_F(CameraProjectionTest, OrthographicViewsAreParallel) {
  Camera& camera = MakeCamera({{0, 0, -10}, {0, 0, 0}}, true);
  camera.SetTargetWidth(200);
  camera.SetTargetHeight(100);
  camera.SetOrthographicSize(5);  // half height 5, half width 10
  EXPECT_TRUE(Near(camera.WorldToScreenPoint({10, 5, -7}), {200, 100, 3}));
  EXPECT_TRUE(Near(camera.WorldToScreenPoint({10, 5, 90}), {200, 100, 100}));  // no shrinking
  EXPECT_TRUE(Near(camera.ScreenToWorldPoint({0, 0, 4}), {-10, -5, -6}));
  const Ray ray = camera.ScreenPointToRay({50, 75, 0});
  EXPECT_TRUE(Near(ray.Direction(), Vector3::Forward));
  EXPECT_TRUE(Near(ray.Origin(), {-5, 2.5f, -10 + 0.3f}));
}

TEST_F(CameraProjectionTest, ScreenSizeFollowsTheApplicationUnlessTheCameraHasItsOwn) {
  Camera& camera = MakeCamera({{0, 0, 0}, {0, 0, 0}});
  ScreenInfo& screen = engine_.GetApplication().GetScreen();
  screen.width = 800;
  screen.height = 600;
  EXPECT_EQ(camera.PixelWidth(), 800);
  EXPECT_EQ(camera.PixelHeight(), 600);
  EXPECT_FLOAT_EQ(camera.Aspect(), 800.0f / 600.0f);
  EXPECT_TRUE(Near(camera.WorldToScreenPoint({0, 0, 5}), {400, 300, 5}));

  camera.SetTargetHeight(400);  // the width still follows the screen
  EXPECT_EQ(camera.PixelWidth(), 800);
  EXPECT_EQ(camera.PixelHeight(), 400);

  // The right half of the screen: the view's centre is three quarters across.
  camera.SetViewportRect({0.5f, 0, 0.5f, 1});
  EXPECT_EQ(camera.PixelWidth(), 400);
  EXPECT_TRUE(Near(camera.WorldToScreenPoint({0, 0, 5}), {600, 200, 5}));
  EXPECT_TRUE(Near(camera.ScreenToViewportPoint({400, 0, 2}), {0, 0, 2}));

  camera.SetViewportRect({0.8f, -1, 0.5f, 3});  // clipped to the unit square
  EXPECT_EQ(camera.ViewportRect(), (Rect{0.8f, 0, 0.2f, 1}));

  screen.width = 0;  // a degenerate screen counts as one pixel, never a division by zero
  camera.SetViewportRect({0, 0, 1, 1});
  EXPECT_EQ(camera.PixelWidth(), 1);
  EXPECT_TRUE(Finite(camera.WorldToScreenPoint({3, 1, 5})));
}

TEST_F(CameraProjectionTest, TheScreenZIsTheDepthAlongTheViewNotTheDistance) {
  Camera& camera = MakeCamera({{0, 0, 0}, {0, 0, 0}});
  EXPECT_NEAR(camera.WorldToScreenPoint({3, 4, 5}).z, 5.0f, 1e-5f);
  EXPECT_NEAR(camera.WorldToScreenPoint({0, 0, -5}).z, -5.0f, 1e-5f);  // behind: negative
}

TEST_F(CameraProjectionTest, DegenerateViewsGiveNoNaN) {
  Camera& camera = MakeCamera({{0, 0, 0}, {0, 0, 0}});
  // The camera's own position lies at the view centre; a point beside it has no image.
  EXPECT_TRUE(Near(camera.WorldToViewportPoint({0, 0, 0}), {0.5f, 0.5f, 0}));
  const Vector3 beside = camera.WorldToViewportPoint({1, -1, 0});
  EXPECT_EQ(beside.x, std::numeric_limits<float>::infinity());
  EXPECT_EQ(beside.y, -std::numeric_limits<float>::infinity());

  camera.SetOrthographic(true);
  camera.SetOrthographicSize(0);
  EXPECT_FALSE(std::isnan(camera.WorldToViewportPoint({1, 0, 2}).x));
  EXPECT_TRUE(Finite(camera.ViewportToWorldPoint({0.3f, 0.7f, 2})));

  // A ray cannot be built from a point that is not a number; the ray says so.
  camera.SetOrthographic(false);
  const float nan = std::numeric_limits<float>::quiet_NaN();
  EXPECT_FALSE(camera.ScreenPointToRay({nan, 10, 0}).IsValid());
  EXPECT_TRUE(camera.ScreenPointToRay({10, 10, 0}).IsValid());
  camera.SetNearClipPlane(0);  // the rays still have a direction
  EXPECT_TRUE(camera.ScreenPointToRay({10, 10, 0}).IsValid());
}

TEST_F(CameraProjectionTest, SettingsRefuseValuesThatAreNotNumbers) {
  Camera& camera = MakeCamera({{0, 0, 0}, {0, 0, 0}});
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  EXPECT_THROW(camera.SetFieldOfView(nan), ArgumentOutOfRangeError);
  EXPECT_THROW(camera.SetOrthographicSize(inf), ArgumentOutOfRangeError);
  EXPECT_THROW(camera.SetNearClipPlane(nan), ArgumentOutOfRangeError);
  EXPECT_THROW(camera.SetFarClipPlane(-inf), ArgumentOutOfRangeError);
  EXPECT_THROW(camera.SetViewportRect({0, 0, nan, 1}), ArgumentOutOfRangeError);
  EXPECT_THROW(camera.SetTargetWidth(-1), ArgumentOutOfRangeError);
  EXPECT_THROW(camera.SetTargetHeight(-5), ArgumentOutOfRangeError);
  EXPECT_FLOAT_EQ(camera.FieldOfView(), 60.0f);  // refused values change nothing
  camera.SetFieldOfView(400);
  EXPECT_FLOAT_EQ(camera.FieldOfView(), 179.0f);
  camera.SetFieldOfView(-3);
  EXPECT_GT(camera.FieldOfView(), 0.0f);
}

}  // namespace
}  // namespace ruvo::engine
