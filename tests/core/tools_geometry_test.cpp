// The plane-geometry helpers of Tools: angles, ellipse points, line intersection and the point
// layouts for groups of characters.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "common/errors.h"
#include "core/tools.h"
#include "engine/math/mathf.h"

namespace Ruvo {
namespace {

using ruvo::engine::Mathf;
using ruvo::engine::Vector2;
using ruvo::engine::Vector3;

// Absolute tolerance, in degrees for the angles and in plain units for the points.
constexpr float kTol = 1e-4f;

TEST(ToolsGeometry, AnglesFollowTheTableOfCases) {
  struct Case {
    float in;
    float out;
  };
  // Whole turns are added or removed until the angle lies in [0, 360): -450 + 720 = 270.
  for (const Case c : {Case{-90, 270}, Case{720, 0}, Case{360, 0}, Case{-360, 0}, Case{45, 45},
                       Case{-450, 270}, Case{359.5f, 359.5f}}) {
    EXPECT_NEAR(Tools::GetNormalizedAngle(c.in), c.out, kTol) << c.in;
  }
  // A remainder just below zero would round up to 360 itself.
  const float tiny = Tools::GetNormalizedAngle(-1e-6f);
  // Floats just below 360 are about 3e-5 apart, so 360 - 1e-6 rounds to 360. The upper bound has
  // to stay exclusive even then.
  EXPECT_GE(tiny, 0.0f);
  EXPECT_LT(tiny, 360.0f);
  // -0.0 equals 0.0 in a comparison, so the sign bit is checked directly.
  EXPECT_FALSE(std::signbit(Tools::GetNormalizedAngle(-0.0f)));

  // Counter-clockwise turns are negative here, the opposite of Angle below, which gives 90 for the
  // same turn from (1, 0) to (0, 1).
  EXPECT_NEAR(Tools::AngleSignedInPlane(1, 0, 0, 1), -90, kTol);
  EXPECT_NEAR(Tools::AngleSignedInPlane(0, 1, 1, 0), 90, kTol);
  EXPECT_NEAR(Tools::AngleSignedInPlane(2, 0, 5, 0), 0, kTol);

  struct Turn {
    Vector2 from, to;
    float degrees;
  };
  // Angle measures counter-clockwise and does not go negative: from +x to -y is 270, not -90.
  // Lengths do not matter, and a zero vector gives 0.
  for (const Turn t :
       {Turn{{1, 0}, {0, 1}, 90}, Turn{{1, 0}, {0, -3}, 270}, Turn{{2, 0}, {-1, 0}, 180},
        Turn{{1, 1}, {1, 1}, 0}, Turn{{0, 0}, {1, 0}, 0}}) {
    EXPECT_NEAR(Tools::Angle(t.from, t.to), t.degrees, kTol)
        << t.from.x << "," << t.from.y << " -> " << t.to.x << "," << t.to.y;
  }

  // The point is (2 cos a, 1 sin a), so the first two arguments are half axes and 90 degrees lands
  // on (0, 1).
  const Vector2 e = Tools::GetRelativePositionOfEllipse(2, 1, 90);
  EXPECT_NEAR(e.x, 0, kTol);
  EXPECT_NEAR(e.y, 1, kTol);
  const Vector2 e0 = Tools::GetRelativePositionOfEllipse(2, 1, 0);
  EXPECT_NEAR(e0.x, 2, kTol);
  EXPECT_NEAR(e0.y, 0, kTol);
}

TEST(ToolsGeometry, LinesIntersectBeyondTheirSegmentsAndParallelOnesDoNot) {
  struct Case {
    Vector2 ps1, pe1, ps2, pe2;
    bool ok;
    Vector2 point;
  };
  // The ends only give each line its direction. Where the two directions have a zero cross
  // product, as for parallel lines or a line whose two points coincide, there is no single
  // crossing point.
  const Case cases[] = {
      {{0, 0}, {2, 2}, {0, 2}, {2, 0}, true, {1, 1}},
      {{0, 0}, {1, 0}, {5, -1}, {5, 1}, true, {5, 0}},  // beyond both segments' ends
      {{0, 0}, {1, 1}, {0, 1}, {1, 2}, false, {0, 0}},  // parallel
      {{0, 0}, {1, 1}, {2, 2}, {3, 3}, false, {0, 0}},  // the same line
      {{1, 1}, {1, 1}, {0, 0}, {2, 0}, false, {0, 0}},  // a degenerate "line" of one point
  };
  for (const Case& c : cases) {
    // Starts at (9, 9) to show that a failed call overwrites the output with (0, 0) instead of
    // leaving it as it was.
    Vector2 point{9, 9};
    EXPECT_EQ(Tools::LineIntersectionPoint(point, c.ps1, c.pe1, c.ps2, c.pe2), c.ok);
    EXPECT_NEAR(point.x, c.point.x, kTol);
    EXPECT_NEAR(point.y, c.point.y, kTol);
  }
}

// The angle of each point about the anchor, in units of the fan's angle.
std::vector<float> FanOrder(int n) {
  const float step = 10.0f;
  // Away from the origin, so that points laid out about the origin instead of the anchor would be
  // noticed.
  const Vector3 anchor{5, 0, 0};
  std::vector<float> order;
  for (const Vector3& p : Tools::GetSmartNpcPoints({1, 0, 0}, n, anchor, step, 2.0f)) {
    EXPECT_NEAR((p - anchor).Magnitude(), 2.0f, kTol);
    EXPECT_NEAR(p.z, 0.0f, kTol);
    // The direction passed in is +x, which is angle 0 for atan2, so dividing by the step gives the
    // position in the fan directly. The largest case reaches 25 degrees, far from the jump of
    // atan2 at 180.
    order.push_back(std::atan2(p.y - anchor.y, p.x - anchor.x) * Mathf::Rad2Deg / step);
  }
  return order;
}

TEST(ToolsGeometry, PointLayoutsFollowTheirOrders) {
  struct Case {
    int n;
    std::vector<float> order;
  };
  // Places are in units of the spacing and listed in the order returned, which is not sorted by
  // angle. An odd count puts one point on the direction itself; an even count straddles it by
  // halves, so 4 points 10 degrees apart stand at -15, -5, 15 and 5.
  const Case cases[] = {
      {1, {0}},
      {3, {-1, 0, 1}},
      {5, {-1, -2, 0, 1, 2}},
      {4, {-1.5f, -0.5f, 1.5f, 0.5f}},
      {6, {-1.5f, -2.5f, -0.5f, 1.5f, 2.5f, 0.5f}},
  };
  for (const Case& c : cases) {
    const std::vector<float> fan = FanOrder(c.n);
    ASSERT_EQ(fan.size(), c.order.size()) << c.n;
    for (std::size_t i = 0; i < fan.size(); ++i) EXPECT_NEAR(fan[i], c.order[i], kTol) << c.n;

    // The row turns the direction a quarter about +z: (1, 0, 0) spreads along y.
    const auto row = Tools::GetParallelPoints({1, 2, 3}, {1, 0, 0}, c.n, 2.0f);
    ASSERT_EQ(row.size(), c.order.size());
    for (std::size_t i = 0; i < row.size(); ++i) {
      EXPECT_NEAR(row[i].x, 1, kTol);
      EXPECT_NEAR(row[i].y, 2 + 2.0f * c.order[i], kTol) << c.n << " #" << i;
      EXPECT_NEAR(row[i].z, 3, kTol);
    }
  }
  // Zero and negative counts give an empty layout, while counts above kMaxLayoutPoints throw.
  EXPECT_TRUE(Tools::GetSmartNpcPoints({1, 0, 0}, 0, {}, 10, 1).empty());
  EXPECT_TRUE(Tools::GetSmartNpcPoints({1, 0, 0}, -4, {}, 10, 1).empty());
  EXPECT_TRUE(Tools::GetParallelPoints({}, {1, 0, 0}, 0, 1).empty());
  EXPECT_THROW(Tools::GetSmartNpcPoints({1, 0, 0}, std::numeric_limits<int>::max(), {}, 1, 1),
               ruvo::ArgumentOutOfRangeError);
  EXPECT_THROW(Tools::GetParallelPoints({}, {1, 0, 0}, Tools::kMaxLayoutPoints + 1, 1),
               ruvo::ArgumentOutOfRangeError);
}

TEST(ToolsGeometry, PointsMoveTowardATargetByAtMostTheStep) {
  float fx = 0, fy = 0, fz = 0;
  // The target is 5 away, so a step of 1 covers a fifth of the way: (0.6, 0.8, 0).
  EXPECT_FALSE(Tools::V3_MoveTowards(0, 0, 0, 1, 3, 4, 0, fx, fy, fz, 0.01f));
  EXPECT_NEAR(fx, 0.6f, kTol);
  EXPECT_NEAR(fy, 0.8f, kTol);
  EXPECT_NEAR(fz, 0.0f, kTol);
  // A step of 10 is longer than the 5 that are left and stops on the target instead of passing it.
  EXPECT_TRUE(Tools::V3_MoveTowards(0, 0, 0, 10, 3, 4, 0, fx, fy, fz, 0.01f));
  EXPECT_NEAR(fx, 3, kTol);
  EXPECT_NEAR(fy, 4, kTol);
  // Arrived but asked for no precision at all: "below 0" never holds.
  EXPECT_FALSE(Tools::V3_MoveTowards(1, 1, 1, 1, 1, 1, 1, fx, fy, fz, 0.0f));
}

}  // namespace
}  // namespace Ruvo
