/*
 * Checks rotations by what they do to known vectors and by the angles between them, rather than by
 * raw components, because a quaternion and its negative stand for the same turn. SameAngle and
 * Near supply the tolerances. Conversions to and from Euler angles get the closest look, above all
 * around x = 90 and x = -90, where the three angles are no longer unique. Inputs without a
 * direction, such as a zero axis or zero quaternion, are expected to give the identity.
 */
#include "engine/math/quaternion.h"

#include <gtest/gtest.h>

#include <cmath>

namespace ruvo::engine {
namespace {

// Equal angles modulo 360.
::testing::AssertionResult SameAngle(float a, float b, float tol = 1e-2f) {
  // The remainder lies between -180 and 180, so angles on either side of the wrap compare as
  // close: 359.995 and 0 differ by 0.005 and match.
  float d = std::fabs(std::remainder(a - b, 360.0f));
  if (d <= tol) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << a << " vs " << b;
}

::testing::AssertionResult Near(Vector3 a, Vector3 b, float tol = 1e-4f) {
  if (Vector3::Distance(a, b) <= tol) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ") vs ("
                                       << b.x << ", " << b.y << ", " << b.z << ")";
}

TEST(Quaternion, DefaultIsIdentity) {
  Quaternion q;
  EXPECT_EQ(q.w, 1.0f);
  EXPECT_TRUE(Near(q * Vector3{1, 2, 3}, Vector3{1, 2, 3}));
}

TEST(Quaternion, AxisTurnsFollowTheLeftHandedConvention) {
  struct Case {
    Vector3 axis;
    Vector3 from, to;
  } cases[] = {
      {Vector3::Up, Vector3::Forward, Vector3::Right},
      {Vector3::Right, Vector3::Up, Vector3::Forward},
      {Vector3::Forward, Vector3::Right, Vector3::Up},
  };
  for (const Case& c : cases) {
    // Each row is a quarter turn that carries one basis vector onto another, so a flipped
    // handedness would give the opposite vector and fail.
    EXPECT_TRUE(Near(Quaternion::AngleAxis(90.0f, c.axis) * c.from, c.to));
    EXPECT_TRUE(Near(Quaternion::AngleAxis(-90.0f, c.axis) * c.to, c.from));
  }
  // A zero axis cannot be normalised; the result is the identity, not NaN.
  EXPECT_EQ(Quaternion::AngleAxis(30.0f, Vector3::Zero), Quaternion::Identity);
}

TEST(Quaternion, EulerAppliesZThenXThenY) {
  Vector3 e{30, 60, 45};
  Quaternion expected = Quaternion::AngleAxis(e.y, Vector3::Up) *
                        Quaternion::AngleAxis(e.x, Vector3::Right) *
                        Quaternion::AngleAxis(e.z, Vector3::Forward);
  EXPECT_EQ(Quaternion::Euler(e), expected);
  // Composition order: (a * b) applies b first.
  Vector3 v{0.3f, -1, 2};
  EXPECT_TRUE(Near(expected * v, Quaternion::AngleAxis(e.y, Vector3::Up) *
                                     (Quaternion::AngleAxis(e.x, Vector3::Right) *
                                      (Quaternion::AngleAxis(e.z, Vector3::Forward) * v))));
}

TEST(Quaternion, EulerRoundTrips) {
  // Angles in the canonical range come back as given; others as the same rotation.
  Vector3 canonical[] = {{0, 0, 0},      {30, 0, 0},   {0, 270, 0},   {10, 20, 30},
                         {300, 45, 170}, {89, 10, 20}, {271, 359, 1}, {45, 180, 90}};
  // In these rows x stays within 90 degrees of zero and off the poles, where a rotation has just
  // one such set of angles, so they can be compared one by one.
  for (Vector3 e : canonical) {
    Vector3 back = Quaternion::Euler(e).EulerAngles();
    EXPECT_TRUE(SameAngle(back.x, e.x)) << e.x << "," << e.y << "," << e.z;
    EXPECT_TRUE(SameAngle(back.y, e.y)) << e.x << "," << e.y << "," << e.z;
    EXPECT_TRUE(SameAngle(back.z, e.z)) << e.x << "," << e.y << "," << e.z;
    for (float a : {back.x, back.y, back.z}) {
      EXPECT_GE(a, 0.0f);
      EXPECT_LT(a, 360.0f);
    }
  }
  Vector3 other[] = {{120, 10, 20}, {-30, -45, -60}, {720, 0, 0}, {180, 0, 0}};
  for (Vector3 e : other) {
    Quaternion q = Quaternion::Euler(e);
    // Angles outside that range may return in another form: (120, 10, 20) is the same rotation as
    // (60, 190, 200). Only the rotations are compared here.
    EXPECT_LT(Quaternion::Angle(Quaternion::Euler(q.EulerAngles()), q), 0.01f);
  }
  Vector3 neg = Quaternion::Euler({0, -90, 0}).EulerAngles();
  EXPECT_TRUE(SameAngle(neg.y, 270.0f));
}

TEST(Quaternion, EulerAtTheGimbalPolesKeepsTheRotation) {
  // At a pole the y and z turns share one axis, so only their combination survives. With y = 30
  // and z = 40, x = 90 leaves a y turn of 30 - 40 = -10, and x = -90 leaves 30 + 40 = 70. The
  // values -90 and 270 name the same pole.
  for (float x : {90.0f, -90.0f, 270.0f}) {
    for (Vector3 yz :
         {Vector3{0, 0, 0}, Vector3{0, 30, 0}, Vector3{0, 30, 40}, Vector3{0, 0, 75}}) {
      Vector3 e{x, yz.y, yz.z};
      Quaternion q = Quaternion::Euler(e);
      Vector3 back = q.EulerAngles();
      EXPECT_TRUE(SameAngle(back.x, x)) << x;
      EXPECT_EQ(back.z, 0.0f);  // the shared turn is reported in y
      EXPECT_LT(Quaternion::Angle(Quaternion::Euler(back), q), 0.05f) << x << " " << yz.y;
    }
  }
  // Just off the pole the angles still describe the rotation closely: compare rotated axes,
  // which resolve far finer than Angle.
  for (float x : {89.9f, 89.99f, 89.999f, 89.9999f, -89.99f, -89.9995f}) {
    for (Vector3 yz : {Vector3{0, 20, 30}, Vector3{0, 200, 300}}) {
      Quaternion q = Quaternion::Euler({x, yz.y, yz.z});
      Quaternion back = Quaternion::Euler(q.EulerAngles());
      for (Vector3 axis : {Vector3::Right, Vector3::Up, Vector3::Forward}) {
        EXPECT_TRUE(Near(back * axis, q * axis, 1e-4f)) << x << " " << yz.y << " " << yz.z;
      }
    }
  }
  // The sign bit is read because -0 == 0 holds, so an ordinary comparison would miss it.
  EXPECT_FALSE(std::signbit(Quaternion::Euler(-90, 0, 0).EulerAngles().y));  // no -0
}

TEST(Quaternion, LookRotation) {
  EXPECT_EQ(Quaternion::LookRotation(Vector3::Forward), Quaternion::Identity);
  EXPECT_EQ(Quaternion::LookRotation(Vector3::Zero), Quaternion::Identity);
  Quaternion right = Quaternion::LookRotation(Vector3::Right);
  EXPECT_TRUE(Near(right * Vector3::Forward, Vector3::Right));
  EXPECT_TRUE(Near(right * Vector3::Up, Vector3::Up));
  EXPECT_TRUE(SameAngle(right.EulerAngles().y, 90.0f));
  Vector3 dir = Vector3{1, 2, -3}.Normalized();
  // The direction is made five times longer to show that its length does not matter.
  Quaternion q = Quaternion::LookRotation(dir * 5.0f, Vector3::Up);
  EXPECT_TRUE(Near(q * Vector3::Forward, dir));
  EXPECT_NEAR(Vector3::Dot(q * Vector3::Right, Vector3::Up), 0.0f, 1e-5f);  // no roll
  // Forward along up: still a valid rotation taking +z there.
  Quaternion up = Quaternion::LookRotation(Vector3::Up, Vector3::Up);
  EXPECT_TRUE(Near(up * Vector3::Forward, Vector3::Up));
  // A custom up rolls the result.
  Quaternion rolled = Quaternion::LookRotation(Vector3::Forward, Vector3::Right);
  EXPECT_TRUE(Near(rolled * Vector3::Up, Vector3::Right));
}

TEST(Quaternion, InverseAndEquality) {
  Quaternion q = Quaternion::Euler(10, 70, -20);
  EXPECT_EQ(q * Quaternion::Inverse(q), Quaternion::Identity);
  Vector3 v{1, 2, 3};
  EXPECT_TRUE(Near(Quaternion::Inverse(q) * (q * v), v));
  // Every component has its sign flipped, yet == must call the two equal.
  Quaternion neg{-q.x, -q.y, -q.z, -q.w};
  EXPECT_EQ(q, neg);  // same rotation
  EXPECT_NE(q, Quaternion::Euler(10, 71, -20));
  // A zero quaternion has no length to divide by; both the inverse and the normalised form fall
  // back to the identity.
  EXPECT_EQ(Quaternion::Inverse(Quaternion{0, 0, 0, 0}), Quaternion::Identity);
  EXPECT_EQ((Quaternion{0, 0, 0, 0}).Normalized(), Quaternion::Identity);
}

TEST(Quaternion, AngleLerpSlerpAndRotateTowards) {
  Quaternion a = Quaternion::Identity;
  Quaternion b = Quaternion::AngleAxis(90.0f, Vector3::Up);
  EXPECT_NEAR(Quaternion::Angle(a, b), 90.0f, 1e-3f);
  EXPECT_NEAR(Quaternion::Angle(a, Quaternion::Slerp(a, b, 0.5f)), 45.0f, 1e-3f);
  EXPECT_NEAR(Quaternion::Angle(a, Quaternion::Slerp(a, b, 3.0f)), 90.0f, 1e-3f);  // clamped
  // Going on past the target: 1.5 times 90 degrees.
  EXPECT_NEAR(Quaternion::Angle(a, Quaternion::SlerpUnclamped(a, b, 1.5f)), 135.0f, 1e-2f);
  // Halfway, a blend of components lies in the middle by symmetry, so Lerp matches Slerp's 45
  // degrees here.
  EXPECT_NEAR(Quaternion::Angle(a, Quaternion::Lerp(a, b, 0.5f)), 45.0f, 1e-3f);
  // Shortest way: with -b as target the result is the same rotation.
  Quaternion negB{-b.x, -b.y, -b.z, -b.w};
  // Blending straight towards -b would go the long way round, 270 degrees, and end 135 degrees
  // from a at the halfway point instead of 45.
  EXPECT_EQ(Quaternion::Slerp(a, negB, 0.5f), Quaternion::Slerp(a, b, 0.5f));
  EXPECT_EQ(Quaternion::Lerp(a, negB, 0.5f), Quaternion::Lerp(a, b, 0.5f));
  Quaternion step = Quaternion::RotateTowards(a, b, 30.0f);
  EXPECT_NEAR(Quaternion::Angle(a, step), 30.0f, 1e-2f);
  EXPECT_EQ(Quaternion::RotateTowards(a, b, 500.0f), b);  // no overshoot
}

TEST(Quaternion, FromToRotationAndAngleAxis) {
  EXPECT_TRUE(
      Near(Quaternion::FromToRotation(Vector3::Up, Vector3::Right) * Vector3::Up, Vector3::Right));
  // Opposite vectors have a zero cross product and so no single turning axis; any half turn that
  // brings Up to Down will do.
  EXPECT_TRUE(
      Near(Quaternion::FromToRotation(Vector3::Up, Vector3::Down) * Vector3::Up, Vector3::Down));
  float deg = 0;
  Vector3 axis;
  // The axis goes in with length 2 and must come back with length 1.
  Quaternion::AngleAxis(75.0f, Vector3{0, 2, 0}).ToAngleAxis(deg, axis);
  EXPECT_NEAR(deg, 75.0f, 1e-3f);
  EXPECT_TRUE(Near(axis, Vector3::Up));
}

}  // namespace
}  // namespace ruvo::engine
