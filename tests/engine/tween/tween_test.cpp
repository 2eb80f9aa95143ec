/*
 * Checks easing curves and the tweens that the engine advances once per frame of 1/60 s. A tween
 * reads its start value at its first advance, which comes in the frame after it was made, then
 * writes eased values and sets the exact end value in its last frame before it reports completion.
 * Tweens tied to a transform end with it. Killing one stops it where it is or, on request, moves
 * it to its end first. Expected values come from counting frames against the duration and applying
 * the curve.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

#include "common/errors.h"
#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/tween/ease.h"
#include "engine/tween/tween_runner.h"

namespace ruvo::engine {
namespace {

class TweenTest : public ::testing::Test {
 protected:
  void Frames(int n) {
    for (int i = 0; i < n; ++i) engine.Step(1.0f / 60.0f);
  }
  Engine engine;
  TweenRunner& tweens = engine.GetTweens();
  Transform& transform = engine.GetScene().CreateGameObject("target").GetTransform();
};

TEST(EaseTest, CurvesStartAtZeroEndAtOneAndShapeTheMiddle) {
  // The loop walks the enumerators by number up to InOutSine, so a curve added after that one is
  // not covered until this bound is moved.
  for (int e = 0; e <= static_cast<int>(Ease::InOutSine); ++e) {
    EXPECT_FLOAT_EQ(Evaluate(static_cast<Ease>(e), 0.0f), 0.0f) << e;
    EXPECT_FLOAT_EQ(Evaluate(static_cast<Ease>(e), 1.0f), 1.0f) << e;
    EXPECT_FLOAT_EQ(Evaluate(static_cast<Ease>(e), 2.0f), 1.0f) << e;  // clamped
  }
  EXPECT_EQ(kDefaultEase, Ease::OutQuad);
  // OutQuad is 1 - (1 - t)^2, so t = 0.5 gives 1 - 0.25. InQuad is t^2, and the first half of
  // InOutQuad is 2t^2, which makes 0.125 at t = 0.25.
  EXPECT_FLOAT_EQ(Evaluate(Ease::OutQuad, 0.5f), 0.75f);
  EXPECT_FLOAT_EQ(Evaluate(Ease::InQuad, 0.5f), 0.25f);
  EXPECT_FLOAT_EQ(Evaluate(Ease::InOutQuad, 0.25f), 0.125f);
  EXPECT_FLOAT_EQ(Evaluate(Ease::Linear, 0.3f), 0.3f);
  // OutSine is the sine of t times 90 degrees, so the middle is the sine of 45 degrees.
  EXPECT_NEAR(Evaluate(Ease::OutSine, 0.5f), std::sqrt(0.5f), 1e-6f);
}

TEST_F(TweenTest, AValueTweenEasesAndEndsExactlyInItsLastFrame) {
  float value = 2.0f;
  int completed = 0;
  auto tween = tweens.Value([&] { return value; }, [&](float v) { value = v; }, 12.0f, 0.5f);
  tween->OnComplete([&] { ++completed; });
  value = 0.0f;  // the start value is read at the first advance, in the next frame
  Frames(15);
  // Starting from 0 gives 9. Had the tween kept the 2 from its creation, the value would be 2 + 10
  // * 0.75 = 9.5.
  EXPECT_NEAR(value, 12.0f * 0.75f, 1e-4f);  // half the time, OutQuad
  Frames(14);
  EXPECT_LT(value, 12.0f);
  EXPECT_EQ(completed, 0);
  Frames(1);  // the 30th frame: 0.5 s
  EXPECT_EQ(value, 12.0f);
  EXPECT_EQ(completed, 1);
  EXPECT_TRUE(tween->IsComplete());
  EXPECT_EQ(tweens.Count(), 0u);
  Frames(5);
  EXPECT_EQ(completed, 1);

  // With a linear ease, ignoring a time scale of 0.
  engine.GetTime().SetTimeScale(0.0f);
  auto linear = tweens.Value([&] { return value; }, [&](float v) { value = v; }, 0.0f, 1.0f);
  linear->SetEase(Ease::Linear).SetIgnoreTimeScale(true);
  Frames(15);
  // 15 frames are a quarter of the second, so the value has gone from 12 a quarter of the way to
  // 0. The tween counts unscaled time, otherwise it would still stand at 12.
  EXPECT_NEAR(value, 9.0f, 1e-4f);
}

TEST_F(TweenTest, ATweenMadeDuringAFrameTakesItsFirstStepInTheNext) {
  struct Starter : Component {
    void Update() override {
      // Created in the update of frame 2 with a duration of two frames, the tween must leave frame
      // 2 untouched, be halfway in frame 3 and finish in frame 4.
      if (GetEngine().GetTime().FrameCount() == 2) {
        GetEngine().GetTweens().Scale(GetTransform(), 0.0f, 2.0f / 60.0f)->SetEase(Ease::Linear);
      }
    }
  };
  transform.GetGameObject().AddComponent<Starter>();
  Frames(2);
  EXPECT_EQ(transform.LocalScale(), Vector3::One);
  Frames(1);
  EXPECT_NEAR(transform.LocalScale().x, 0.5f, 1e-5f);
  Frames(1);
  EXPECT_EQ(transform.LocalScale(), Vector3::Zero);
}

TEST_F(TweenTest, AScaleTweenReachesItsScaleAndEndsWithItsObject) {
  transform.SetLocalScale({2, 2, 2});
  auto shrink = tweens.Scale(transform, 0.94f, 0.1f);
  Frames(5);
  EXPECT_GT(transform.LocalScale().x, 0.94f);
  Frames(1);
  // 0.1 s is six frames. The comparison is exact because the last frame stores the target itself,
  // not a rounded interpolation.
  EXPECT_EQ(transform.LocalScale(), (Vector3{0.94f, 0.94f, 0.94f}));
  EXPECT_EQ(shrink->From(), (Vector3{2, 2, 2}));

  int completed = 0;
  GameObject& doomed = engine.GetScene().CreateGameObject("doomed");
  tweens.Scale(doomed.GetTransform(), 3.0f, 1.0f)->OnComplete([&] { ++completed; });
  Frames(2);
  // The object goes while its tween is still running. The tween is dropped without its completion
  // callback, and the 60 frames after that would have been enough to finish it.
  Object::DestroyImmediate(&doomed);
  Frames(60);
  EXPECT_EQ(completed, 0);
  EXPECT_EQ(tweens.Count(), 0u);
}

TEST_F(TweenTest, KillingEndsATweenWithOrWithoutItsEnd) {
  int completed = 0;
  auto a = tweens.Scale(transform, 5.0f, 1.0f);
  a->OnComplete([&] { ++completed; });
  auto b = tweens.Scale(transform, 5.0f, 1.0f);
  Frames(1);
  a->Kill();
  EXPECT_FALSE(a->IsActive());
  EXPECT_EQ(completed, 0);
  EXPECT_EQ(tweens.KillTweensOf(transform.GetGameObject()), 0u);  // tied to the transform
  // Only b is counted, because a was killed before. The true argument completes b, so the scale
  // jumps to 5 at once without waiting for a frame.
  EXPECT_EQ(tweens.KillTweensOf(transform, true), 1u);
  EXPECT_TRUE(b->IsComplete());
  EXPECT_EQ(transform.LocalScale(), (Vector3{5, 5, 5}));
  Frames(1);
  EXPECT_EQ(tweens.Count(), 0u);
  EXPECT_EQ(completed, 0);

  // A tween started from a completion callback waits for the next frame.
  float value = 0.0f;
  // A duration of 0 finishes at the first advance. The callback adds a tween while the runner is
  // advancing, and that one has to wait, so the value is 1 after this frame and 3 after the next.
  tweens.Value([&] { return value; }, [&](float v) { value = v; }, 1.0f, 0.0f)->OnComplete([&] {
    tweens.Value([&] { return value; }, [&](float v) { value = v; }, 3.0f, 0.0f);
  });
  Frames(1);
  EXPECT_EQ(value, 1.0f);
  Frames(1);
  EXPECT_EQ(value, 3.0f);
}

TEST_F(TweenTest, APathTweenWalksItsPointsAndLooksAhead) {
  transform.SetPosition({0, 0, 0});
  // The path begins at the current position, so its length is 10 + 10 = 20 and a quarter of it
  // ends at (5,0,0).
  auto path = tweens.Path(transform, {{10, 0, 0}, {10, 0, 10}}, 1.0f);
  path->SetLookAhead(0.1f).SetEase(Ease::Linear);
  Frames(15);  // a quarter of the length
  EXPECT_NEAR(Vector3::Distance(transform.Position(), {5, 0, 0}), 0.0f, 1e-3f);
  EXPECT_NEAR(Vector3::Distance(transform.Forward(), {1, 0, 0}), 0.0f, 1e-3f);
  Frames(12);  // 0.45: looking at 0.55, round the corner
  EXPECT_NEAR(Vector3::Distance(transform.Position(), {9, 0, 0}), 0.0f, 1e-3f);
  // Progress 0.45 is 9 units along, at (9,0,0), and 0.55 is 11 units, at (10,0,1). The direction
  // between them is (1,0,1).
  EXPECT_NEAR(Vector3::Distance(transform.Forward(), Vector3{1, 0, 1}.Normalized()), 0.0f, 1e-3f);
  Frames(33);
  EXPECT_TRUE(path->IsComplete());
  EXPECT_EQ(transform.Position(), (Vector3{10, 0, 10}));
  // Nothing lies ahead of the end: it keeps the last segment's direction.
  EXPECT_NEAR(Vector3::Distance(transform.Forward(), {0, 0, 1}), 0.0f, 1e-3f);
  EXPECT_NEAR(Vector3::Distance(path->PointAt(0.5f), {10, 0, 0}), 0.0f, 1e-4f);
}

TEST_F(TweenTest, BadArgumentsAreRefused) {
  float nan = std::numeric_limits<float>::quiet_NaN();
  auto get = [] { return 0.0f; };
  auto set = [](float) {};
  EXPECT_THROW(tweens.Value(get, set, 1.0f, -1.0f), ArgumentOutOfRangeError);
  // Comparisons with NaN are false, so a test for a negative duration alone would let it through.
  EXPECT_THROW(tweens.Value(get, set, 1.0f, nan), ArgumentOutOfRangeError);
  EXPECT_THROW(tweens.Value(get, set, nan, 1.0f), ArgumentOutOfRangeError);
  EXPECT_THROW(tweens.Value(nullptr, set, 1.0f, 1.0f), ArgumentError);
  EXPECT_THROW(tweens.Path(transform, {}, 1.0f), ArgumentError);
  EXPECT_THROW(tweens.Path(transform, {{nan, 0, 0}}, 1.0f), ArgumentError);
  auto path = tweens.Path(transform, {{1, 0, 0}}, 1.0f);
  EXPECT_THROW(path->SetLookAhead(1.5f), ArgumentOutOfRangeError);
  EXPECT_THROW(path->SetLookAhead(nan), ArgumentOutOfRangeError);
  EXPECT_THROW(path->OnComplete(nullptr), ArgumentError);
  EXPECT_THROW(tweens.Add(nullptr), NullReferenceError);
  // The one tween left is the path made above: refused calls add nothing, and a refused setting
  // does not remove the tween it was meant for.
  EXPECT_EQ(tweens.Count(), 1u);
}

}  // namespace
}  // namespace ruvo::engine
