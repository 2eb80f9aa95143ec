// The camera glide: each frame covers the fraction Time / Duration of the way left, points run
// strictly one after another, a jump during a glide is followed by the rest of it, and a bad
// point or a missing camera is refused without moving anything.
#include "battle/smooth_camera.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "common/errors.h"
#include "engine/camera.h"
#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/math/quaternion.h"
#include "engine/math/vector3.h"
#include "engine/transform.h"

namespace ruvo::testing {
namespace {

using engine::Quaternion;
using engine::Vector3;
using Ruvo::CombatLogic::SmoothCamera;
using Point = SmoothCamera::Point;

// Each test gets a fresh engine with one camera object. Time moves only when a test steps the
// engine, and the glide under test then reads that frame's time. `camera_` is a plain pointer to a
// component that belongs to the scene, so it must not be used once its game object is destroyed.
class SmoothCameraTest : public ::testing::Test {
 protected:
  SmoothCameraTest() {
    engine_.GetTime().SetMaximumDeltaTime(1.0f);  // frames of half a second stay whole
    camera_ = engine_.GetScene().CreateGameObject("Eye").AddComponent<engine::Camera>();
  }
  engine::Transform& Eye() { return camera_->GetTransform(); }
  // One frame of `seconds`, then the driver's per-frame step.
  void Frame(SmoothCamera& glide, float seconds) {
    // The step comes first because Update takes no time argument: it works with the frame time the
    // engine has just set.
    engine_.Step(seconds);
    glide.Update();
  }
  // Rotate keeps its all-zero default, so these points move the camera without turning it.
  static std::shared_ptr<Point> MakePoint(Vector3 pos, float duration) {
    auto p = std::make_shared<Point>();
    p->Pos = pos;
    p->Duration = duration;
    return p;
  }

  engine::Engine engine_;
  engine::Camera* camera_ = nullptr;
};

TEST_F(SmoothCameraTest, APositionGlideCoversTheFractionOfTheWayLeftEachFrame) {
  struct Case {
    float frame;
    float timeScale;
    std::vector<float> z;  // after each frame
  };
  // Time advances before the fraction is taken. With frames of 0.25 and Duration 1, the camera
  // covers 0.25 of 10 (2.5), then 0.5 of the 7.5 left (6.25), then 0.75 of 3.75 (9.0625), then all
  // of the rest. The path is therefore not linear, and the last frame lands on the target whatever
  // came before.
  const Case cases[] = {
      {0.5f, 1.0f, {5.0f, 10.0f}},
      {0.25f, 1.0f, {2.5f, 6.25f, 9.0625f, 10.0f}},
      {0.25f, 2.0f, {5.0f, 10.0f}},  // the scaled frame time counts
  };
  for (const Case& c : cases) {
    // The engine and camera are shared by the cases, so time scale and pose are set anew for each
    // one.
    engine_.GetTime().SetTimeScale(c.timeScale);
    Eye().SetLocalPosition({0, 0, 0});
    const Quaternion turned = Quaternion::Euler(10, 20, 0);
    Eye().SetLocalRotation(turned);
    SmoothCamera glide(camera_);
    auto point = MakePoint({0, 0, 10}, 1.0f);
    glide.AddPoint(point);
    for (std::size_t i = 0; i < c.z.size(); ++i) {
      Frame(glide, c.frame);
      EXPECT_FLOAT_EQ(Eye().LocalPosition().z, c.z[i]) << "frame " << c.frame << " #" << i;
      EXPECT_EQ(Eye().LocalPosition().x, 0.0f);
      EXPECT_EQ(Eye().LocalRotation(), turned) << "a zero Rotate leaves the rotation alone";
      EXPECT_EQ(glide.CurPoint() == nullptr, i + 1 == c.z.size()) << "finished on the last frame";
    }
    // The driver counts the time in the caller's own point, not in a copy.
    EXPECT_FLOAT_EQ(point->Time, 1.0f);
    Frame(glide, c.frame);  // idle: nothing moves
    EXPECT_FLOAT_EQ(Eye().LocalPosition().z, 10.0f);
  }
}

TEST_F(SmoothCameraTest, ARotationPointTurnsAndLeavesThePositionAlone) {
  Eye().SetLocalPosition({1, 2, 3});
  SmoothCamera glide(camera_);
  auto point = std::make_shared<Point>();
  point->SetEuler({0, 90, 0});
  point->Duration = 1.0f;
  glide.AddPoint(point);
  Frame(glide, 0.5f);
  // The camera starts at identity, so half of the way at Time 0.5 is 45 degrees of the 90.
  EXPECT_EQ(Eye().LocalRotation(), Quaternion::Lerp(Quaternion::Identity, point->Rotate, 0.5f));
  EXPECT_NEAR(Eye().LocalEulerAngles().y, 45.0f, 1e-3f);
  Frame(glide, 0.5f);
  EXPECT_EQ(Eye().LocalRotation(), point->Rotate);
  // The point's Pos is zero, which means "do not move" and not "glide to the origin".
  EXPECT_EQ(Eye().LocalPosition(), (Vector3{1, 2, 3}));
  EXPECT_EQ(glide.CurPoint(), nullptr);
}

TEST_F(SmoothCameraTest, PointsRunOneAfterAnotherEachFromTimeZero) {
  SmoothCamera glide(camera_);
  auto first = MakePoint({0, 0, 4}, 0.5f);
  auto second = MakePoint({0, 8, 4}, 1.0f);
  glide.AddPoint(first);
  glide.AddPoint(second);
  EXPECT_EQ(glide.List().size(), 2u);
  // AddPoint only queues; Update takes the front point out of the list and makes it current.
  EXPECT_EQ(glide.CurPoint(), nullptr) << "nothing runs before the first Update";
  Frame(glide, 0.25f);
  EXPECT_EQ(glide.CurPoint(), first);
  ASSERT_EQ(glide.List().size(), 1u);
  EXPECT_EQ(glide.List().front(), second);
  EXPECT_FLOAT_EQ(Eye().LocalPosition().y, 0.0f) << "the waiting point has no effect";
  Frame(glide, 0.25f);
  // 0.25 + 0.25 reaches the Duration of 0.5, which clears the current point. The next one is taken
  // up by the following Update, so there is a moment with no current point although one still
  // waits.
  EXPECT_EQ(glide.CurPoint(), nullptr);
  EXPECT_EQ(Eye().LocalPosition(), (Vector3{0, 0, 4}));
  EXPECT_FLOAT_EQ(second->Time, 0.0f) << "not started yet";
  Frame(glide, 0.25f);
  EXPECT_EQ(glide.CurPoint(), second);
  EXPECT_TRUE(glide.List().empty());
  EXPECT_FLOAT_EQ(second->Time, 0.25f);
  // A quarter of the way from 0 to 8.
  EXPECT_FLOAT_EQ(Eye().LocalPosition().y, 2.0f);
}

TEST_F(SmoothCameraTest, AJumpDuringAGlideIsFollowedByTheRestOfIt) {
  SmoothCamera glide(camera_);
  auto point = MakePoint({0, 0, 10}, 1.0f);
  glide.AddPoint(point);
  Frame(glide, 0.25f);
  ASSERT_FLOAT_EQ(Eye().LocalPosition().z, 2.5f);
  glide.SetTransform({0, 0, -10}, {30, 0, 0});
  EXPECT_EQ(Eye().LocalPosition(), (Vector3{0, 0, -10}));
  EXPECT_EQ(Eye().LocalRotation(), Quaternion::Euler(30, 0, 0));
  EXPECT_EQ(glide.CurPoint(), point) << "the glide goes on";
  // No start position is remembered: the fraction applies to wherever the camera is now. Time goes
  // on to 0.5, so the frame covers half of the 20 units from -10 to 10 and ends at 0.
  Frame(glide, 0.25f);
  EXPECT_FLOAT_EQ(Eye().LocalPosition().z, 0.0f) << "half of the way from -10 to 10";
  EXPECT_EQ(Eye().LocalRotation(), Quaternion::Euler(30, 0, 0));
}

TEST_F(SmoothCameraTest, EulerReadsBackAndPointsStartAtZero) {
  Point p;
  EXPECT_EQ(p.Pos, Vector3::Zero);
  // The all-zero quaternion marks a point without a turn; it is not the identity rotation.
  EXPECT_FALSE(p.Turns()) << "all four components zero";
  EXPECT_FALSE(p.MovesPosition());
  EXPECT_EQ(p.Duration, 0.0f);
  EXPECT_EQ(p.Time, 0.0f);
  EXPECT_EQ(p.Euler(), Vector3::Zero) << "read as no turn, never NaN";
  p.SetEuler({30, 0, 0});
  EXPECT_TRUE(p.Turns());
  const Vector3 e = p.Euler();
  EXPECT_NEAR(e.x, 30.0f, 1e-4f);
  EXPECT_NEAR(e.y, 0.0f, 1e-4f);
  EXPECT_NEAR(e.z, 0.0f, 1e-4f);
}

TEST_F(SmoothCameraTest, BadPointsAndAMissingCameraAreRefusedWithNothingMoved) {
  SmoothCamera glide(camera_);
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // NaN compares false with every number, so a check written as `Duration <= 0` would let it into
  // the queue.
  for (float duration : {0.0f, -1.0f, nan}) {
    EXPECT_THROW(glide.AddPoint(MakePoint({0, 0, 1}, duration)), ArgumentOutOfRangeError)
        << duration;
  }
  EXPECT_THROW(glide.AddPoint(nullptr), NullReferenceError);
  EXPECT_TRUE(glide.List().empty());

  // A Duration spoilt after the point was queued fails the frame and keeps the point.
  auto point = MakePoint({0, 0, 10}, 1.0f);
  glide.AddPoint(point);
  // The queue shares the point with the caller, so this change gets past the check in AddPoint and
  // has to be caught by Update.
  point->Duration = 0.0f;
  engine_.Step(0.25f);
  EXPECT_THROW(glide.Update(), ArgumentOutOfRangeError);
  EXPECT_EQ(glide.List().size(), 1u);
  EXPECT_EQ(glide.CurPoint(), nullptr);
  EXPECT_EQ(Eye().LocalPosition(), Vector3::Zero);
  point->Duration = 1.0f;
  // No new engine step: the same 0.25 is used again. Reaching 2.5 shows that the refused frame
  // added nothing to Time; otherwise the fraction would be 0.5 and z would be 5.
  glide.Update();
  EXPECT_FLOAT_EQ(Eye().LocalPosition().z, 2.5f);

  // Without a camera there is nothing to move: a running glide fails, an idle one does not.
  SmoothCamera blind(nullptr);
  blind.Update();
  EXPECT_THROW(blind.SetTransform({1, 1, 1}, {0, 0, 0}), NullReferenceError);
  blind.AddPoint(MakePoint({0, 0, 1}, 1.0f));
  EXPECT_THROW(blind.Update(), NullReferenceError);
  EXPECT_EQ(blind.List().size(), 1u) << "the point still waits";

  // A camera destroyed behind the driver's back reads null.
  engine::Object::DestroyImmediate(&camera_->GetGameObject());
  EXPECT_EQ(glide.Camera(), nullptr);
  EXPECT_THROW(glide.Update(), NullReferenceError);
}

TEST_F(SmoothCameraTest, DestroyForgetsTheCameraAndEveryPoint) {
  SmoothCamera glide(camera_);
  // Two points, so that after one frame one is current and the other waits; Destroy has to drop
  // both.
  glide.AddPoint(MakePoint({0, 0, 10}, 1.0f));
  glide.AddPoint(MakePoint({0, 0, 20}, 1.0f));
  Frame(glide, 0.25f);
  glide.Destroy();
  EXPECT_EQ(glide.Camera(), nullptr);
  EXPECT_EQ(glide.CurPoint(), nullptr);
  EXPECT_TRUE(glide.List().empty());
  Frame(glide, 0.25f);  // idle without a camera: no error
  EXPECT_FLOAT_EQ(Eye().LocalPosition().z, 2.5f);
  // Destroy leaves the camera object itself alive and the driver reusable once it is given a
  // camera again.
  glide.SetCamera(camera_);
  glide.SetTransform({1, 0, 0}, {0, 0, 0});
  EXPECT_EQ(Eye().LocalPosition(), (Vector3{1, 0, 0}));
}

}  // namespace
}  // namespace ruvo::testing
