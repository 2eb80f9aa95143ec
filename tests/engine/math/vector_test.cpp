/*
 * Pins down the arithmetic of the scalar helpers, vectors and colours with small cases that can be
 * worked by hand. Much of it concerns the edges: zero vectors, blend factors outside 0 to 1, steps
 * longer than the way left, and integer overflow. Vector3's == allows a small difference, so
 * EXPECT_EQ on whole vectors is not an exact check; where exactness matters, a single component is
 * compared.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "common/errors.h"
#include "engine/math/color.h"
#include "engine/math/mathf.h"
#include "engine/math/vector2.h"
#include "engine/math/vector2_int.h"
#include "engine/math/vector3.h"

namespace ruvo::engine {
namespace {

TEST(Mathf, ClampLerpAndMoveTowards) {
  EXPECT_EQ(Mathf::Clamp(5.0f, 0.0f, 3.0f), 3.0f);
  EXPECT_EQ(Mathf::Clamp(-1, 0, 3), 0);
  EXPECT_EQ(Mathf::Lerp(0.0f, 10.0f, 1.5f), 10.0f);
  EXPECT_EQ(Mathf::LerpUnclamped(0.0f, 10.0f, 1.5f), 15.0f);
  // Both ends are equal, so the usual division by their difference would be by zero; the answer is
  // 0.
  EXPECT_EQ(Mathf::InverseLerp(2.0f, 2.0f, 5.0f), 0.0f);
  EXPECT_EQ(Mathf::MoveTowards(0.0f, 1.0f, 5.0f), 1.0f);  // no overshoot
  EXPECT_EQ(Mathf::MoveTowards(0.0f, -1.0f, 0.25f), -0.25f);
  // The plain difference is 10 - 350 = -340; adding a full turn gives the shorter way, 20. The
  // next check therefore steps up from 350 to 355, not down to 345.
  EXPECT_FLOAT_EQ(Mathf::DeltaAngle(350.0f, 10.0f), 20.0f);
  EXPECT_FLOAT_EQ(Mathf::MoveTowardsAngle(350.0f, 10.0f, 5.0f), 355.0f);
  // Adding 1e-7 to 1 rounds to the very next float, the smallest difference possible there.
  EXPECT_TRUE(Mathf::Approximately(1.0f, 1.0f + 1e-7f));
  EXPECT_FALSE(Mathf::Approximately(1.0f, 1.001f));
}

TEST(Mathf, FloatToIntSaturatesInsteadOfOverflowing) {
  EXPECT_EQ(Mathf::RoundToInt(2.5f), 2);  // halves to even
  EXPECT_EQ(Mathf::RoundToInt(-1.6f), -2);
  EXPECT_EQ(Mathf::FloorToInt(-0.5f), -1);
  // Converting a float that does not fit an int is undefined in C++, so the value has to be
  // limited beforehand. NaN has no nearest int and gives 0.
  EXPECT_EQ(Mathf::CeilToInt(1e20f), std::numeric_limits<int>::max());
  EXPECT_EQ(Mathf::FloorToInt(-1e20f), std::numeric_limits<int>::min());
  EXPECT_EQ(Mathf::RoundToInt(std::numeric_limits<float>::quiet_NaN()), 0);
}

TEST(Vector3, BasicAlgebra) {
  Vector3 a{1, 2, 3}, b{4, 5, 6};
  EXPECT_EQ(a + b, (Vector3{5, 7, 9}));
  EXPECT_EQ(b - a, (Vector3{3, 3, 3}));
  EXPECT_EQ(a * 2.0f, (Vector3{2, 4, 6}));
  EXPECT_EQ(2.0f * a, a * 2.0f);
  EXPECT_EQ(b / 2.0f, (Vector3{2, 2.5f, 3}));
  EXPECT_EQ(Vector3::Scale(a, b), (Vector3{4, 10, 18}));
  EXPECT_FLOAT_EQ(Vector3::Dot(a, b), 32.0f);
  // Left-handed basis: Up x Forward = Right, Forward x Right = Up.
  EXPECT_EQ(Vector3::Cross(Vector3::Up, Vector3::Forward), Vector3::Right);
  EXPECT_EQ(Vector3::Cross(Vector3::Forward, Vector3::Right), Vector3::Up);
  EXPECT_FLOAT_EQ((Vector3{3, 4, 0}).Magnitude(), 5.0f);
  EXPECT_FLOAT_EQ(Vector3::Distance(a, b), std::sqrt(27.0f));
  EXPECT_FLOAT_EQ(Vector3::Angle(Vector3::Forward, Vector3::Right), 90.0f);
  // The sign depends on the axis: seen with Up as the axis, a turn from forward to the right is
  // positive and one to the left negative.
  EXPECT_FLOAT_EQ(Vector3::SignedAngle(Vector3::Forward, Vector3::Right, Vector3::Up), 90.0f);
  EXPECT_FLOAT_EQ(Vector3::SignedAngle(Vector3::Forward, Vector3::Left, Vector3::Up), -90.0f);
}

TEST(Vector3, NormalizedKeepsZeroAndEqualityIsApproximate) {
  EXPECT_EQ(Vector3::Zero.Normalized(), Vector3::Zero);
  // A length of 1e-7 counts as zero, so the result is the zero vector and not a unit vector made
  // out of rounding noise.
  EXPECT_FLOAT_EQ((Vector3{0, 0, 1e-7f}).Normalized().SqrMagnitude(), 0.0f);
  EXPECT_FLOAT_EQ((Vector3{0, 3, 4}).Normalized().Magnitude(), 1.0f);
  // The tolerance lies between these two cases: a difference of about 1e-6 is still equal, 1e-4 is
  // not.
  EXPECT_EQ((Vector3{1, 1, 1}), (Vector3{1, 1, 1.000001f}));
  EXPECT_NE((Vector3{1, 1, 1}), (Vector3{1, 1, 1.0001f}));
  EXPECT_EQ(Vector3::Angle(Vector3::Zero, Vector3::Up), 0.0f);
}

TEST(Vector3, LerpClampsAndMoveTowardsNeverOvershoots) {
  Vector3 a{0, 0, 0}, b{10, 0, 0};
  EXPECT_EQ(Vector3::Lerp(a, b, 2.0f), b);
  EXPECT_EQ(Vector3::Lerp(a, b, -1.0f), a);
  EXPECT_EQ(Vector3::LerpUnclamped(a, b, 2.0f), (Vector3{20, 0, 0}));
  EXPECT_EQ(Vector3::MoveTowards(a, b, 3.0f), (Vector3{3, 0, 0}));
  EXPECT_EQ(Vector3::MoveTowards(a, b, 100.0f), b);
  EXPECT_EQ(Vector3::MoveTowards(b, b, 1.0f), b);
  // Step by step the target is reached exactly, then held.
  Vector3 p = a;
  // The steps go 3, 6, 9 and then 10, since the fourth has only 1 unit left and lands on the
  // target itself.
  for (int i = 0; i < 4; ++i) p = Vector3::MoveTowards(p, b, 3.0f);
  EXPECT_EQ(p.x, 10.0f);
}

TEST(Vector3, RotateTowardsTurnsByAtMostTheStep) {
  float halfPi = Mathf::PI / 2.0f;
  // The step is in radians while Angle reports degrees, so a quarter of pi shows up as 45.
  Vector3 r = Vector3::RotateTowards(Vector3::Forward * 2.0f, Vector3::Right, halfPi / 2.0f, 0.0f);
  EXPECT_NEAR(Vector3::Angle(r, Vector3::Forward), 45.0f, 1e-3f);
  EXPECT_NEAR(r.Magnitude(), 2.0f, 1e-5f);  // length kept with maxMagnitudeDelta 0
  // Both limits exceed what is needed, so direction and length stop at the target's.
  Vector3 done = Vector3::RotateTowards(Vector3::Forward, Vector3::Right * 3.0f, 10.0f, 10.0f);
  EXPECT_EQ(done, Vector3::Right * 3.0f);
  // Opposite directions define no single plane to turn in, so only the size of the turn is
  // checked.
  Vector3 back = Vector3::RotateTowards(Vector3::Forward, Vector3::Back, halfPi, 0.0f);
  EXPECT_NEAR(Vector3::Angle(back, Vector3::Forward), 90.0f, 1e-3f);
}

TEST(Vector3, ProjectionsAndReflection) {
  Vector3 v{3, 4, 5};
  // The length of the vector projected onto cancels out: 28 / 49 * 7 = 4.
  EXPECT_EQ(Vector3::Project(v, Vector3::Up * 7.0f), (Vector3{0, 4, 0}));
  EXPECT_EQ(Vector3::ProjectOnPlane(v, Vector3::Up), (Vector3{3, 0, 5}));
  EXPECT_EQ(Vector3::Project(v, Vector3::Zero), Vector3::Zero);
  EXPECT_EQ(Vector3::Reflect(Vector3{1, -1, 0}, Vector3::Up), (Vector3{1, 1, 0}));
  EXPECT_FLOAT_EQ(Vector3::ClampMagnitude(v, 1.0f).Magnitude(), 1.0f);
}

TEST(Vector2, AnglesAndMoveTowards) {
  EXPECT_FLOAT_EQ(Vector2::Angle(Vector2::Right, Vector2::Up), 90.0f);
  // In the plane, counterclockwise is positive.
  EXPECT_FLOAT_EQ(Vector2::SignedAngle(Vector2::Right, Vector2::Up), 90.0f);
  EXPECT_FLOAT_EQ(Vector2::SignedAngle(Vector2::Up, Vector2::Right), -90.0f);
  EXPECT_EQ(Vector2::Perpendicular(Vector2::Right), Vector2::Up);
  EXPECT_EQ(Vector2::MoveTowards(Vector2::Zero, Vector2{0, 2}, 5.0f), (Vector2{0, 2}));
  EXPECT_EQ(Vector2::Zero.Normalized(), Vector2::Zero);
  Vector3 v3 = Vector3::FromVector2(Vector2{1, 2}, 3);
  EXPECT_EQ(v3, (Vector3{1, 2, 3}));
  EXPECT_EQ(v3.ToVector2(), (Vector2{1, 2}));
}

TEST(Vector2Int, ArithmeticIsExactAndOverflowWraps) {
  Vector2Int a{3, -4};
  EXPECT_EQ(a + Vector2Int::One, (Vector2Int{4, -3}));
  EXPECT_EQ(a * 3, (Vector2Int{9, -12}));
  EXPECT_EQ(a.SqrMagnitude(), 25);
  EXPECT_FLOAT_EQ(a.Magnitude(), 5.0f);
  EXPECT_EQ(a / 2, (Vector2Int{1, -2}));  // truncating
  Vector2Int big{std::numeric_limits<std::int32_t>::max(), 0};
  // Signed overflow is undefined for plain ints, but here it is defined to wrap, so the maximum
  // plus 1 is the minimum.
  EXPECT_EQ((big + Vector2Int::One).x, std::numeric_limits<std::int32_t>::min());
  // The square of 46341 is 2147488281, just above the 32-bit limit of 2147483647, so the products
  // already need 64 bits.
  EXPECT_EQ((Vector2Int{46341, 46341}).SqrMagnitude(), 2LL * 46341 * 46341);  // no overflow
  Vector2Int min{std::numeric_limits<std::int32_t>::min(), 1};
  // The true quotient, 2147483648, does not fit in 32 bits; it wraps back to the minimum.
  EXPECT_EQ((min / -1).x, std::numeric_limits<std::int32_t>::min());
  EXPECT_THROW(a / 0, ArgumentOutOfRangeError);
  EXPECT_EQ(Vector2Int::RoundToInt(Vector2{1.4f, -2.6f}), (Vector2Int{1, -3}));
  EXPECT_EQ(Vector2Int::FloorToInt(Vector2{1e30f, -0.5f}),
            (Vector2Int{std::numeric_limits<std::int32_t>::max(), -1}));
}

TEST(Color, ConstantsLerpAndEquality) {
  EXPECT_EQ(Color{}, Color::Clear);
  EXPECT_EQ(Color::Lerp(Color::Black, Color::White, 0.5f), (Color{0.5f, 0.5f, 0.5f, 1.0f}));
  EXPECT_EQ(Color::Lerp(Color::Black, Color::White, 7.0f), Color::White);
  // Colours multiply channel by channel, alpha included: 1 * 0.5 for red and 1 * 1 for alpha.
  EXPECT_EQ(Color::Red * Color::Gray, (Color{0.5f, 0.0f, 0.0f, 1.0f}));
  EXPECT_EQ(Color::White.WithAlpha(0.25f).a, 0.25f);
  EXPECT_NE(Color::Red, Color::Green);
}

}  // namespace
}  // namespace ruvo::engine
