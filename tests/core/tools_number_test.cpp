/*
 * Checks the integer, random and bit helpers of Tools, mostly with tables of inputs and expected
 * results. The tables lean on the edges of int, where a shift, a negation or a rounding step could
 * overflow. The random helpers are drawn many times: results that must hold for each draw are
 * asserted inside the loop, and the others are judged on the collected draws.
 */
#include <gtest/gtest.h>

#include <climits>
#include <list>
#include <set>
#include <vector>

#include "common/errors.h"
#include "core/tools.h"

namespace Ruvo {
namespace {

TEST(ToolsNumber, GetNearestPower2) {
  // Rounds up to the next power of two, not to the closest: 1025 gives 2048 although 1024 is
  // nearer. Above 2^30 no int power is left, so the result stays at INT_MAX; zero and negative
  // numbers give 0.
  const std::pair<int, int> cases[] = {
      {1, 1},
      {2, 2},
      {3, 4},
      {8, 8},
      {1025, 2048},
      {(1 << 24) + 1, 1 << 25},  // past single precision's exact integers
      {(1 << 29) + 1, 1 << 30},
      {1 << 30, 1 << 30},
      {(1 << 30) + 1, INT_MAX},
      {INT_MAX, INT_MAX},
      {0, 0},
      {-7, 0},
      {INT_MIN, 0},
  };
  for (const auto& [n, power] : cases) EXPECT_EQ(Tools::GetNearestPower2(n), power) << n;
}

TEST(ToolsNumber, CheckPow2) {
  for (int k = 0; k <= 30; ++k) EXPECT_TRUE(Tools::CheckPow2(1 << k)) << k;
  // 0 and INT_MIN both pass the common test n & (n - 1) == 0 in 32-bit arithmetic, so the sign and
  // zero have to be excluded separately.
  for (const int n : {0, -1, -2, 6, (1 << 30) + 1, INT_MIN, INT_MAX}) {
    EXPECT_FALSE(Tools::CheckPow2(n)) << n;
  }
}

TEST(ToolsNumber, GetGCDAndIntLerp) {
  const struct {
    int a, b, gcd;
  } cases[] = {
      {12, 18, 6}, {18, 12, 6}, {7, 0, 7},    {0, 7, 7},       {-4, 6, 6},
      {13, 17, 1}, {5, 5, 5},   {-4, -6, -4}, {INT_MIN, 4, 4},
  };
  for (const auto& c : cases) EXPECT_EQ(Tools::GetGCD(c.a, c.b), c.gcd) << c.a << "," << c.b;

  // Moves one unit toward the second number, whatever the distance, and stays put once there.
  EXPECT_EQ(Tools::IntLerp(3, 7), 4);
  EXPECT_EQ(Tools::IntLerp(3, -7), 2);
  EXPECT_EQ(Tools::IntLerp(3, 3), 3);
}

TEST(ToolsNumber, ProbabilityAtTheEnds) {
  for (int i = 0; i < 2000; ++i) {
    ASSERT_TRUE(Tools::Probability(100.0f));
    // The casts choose the byte overload; a plain int converts equally well to float and to
    // uint8_t, and the call would be ambiguous.
    ASSERT_TRUE(Tools::Probability(static_cast<std::uint8_t>(100)));
    // Bytes above 100 count as certain.
    ASSERT_TRUE(Tools::Probability(static_cast<std::uint8_t>(255)));
    ASSERT_FALSE(Tools::Probability(static_cast<std::uint8_t>(0)));
    ASSERT_FALSE(Tools::Probability(-0.001f));
  }
}

TEST(ToolsNumber, ProbabilityDrawsBothWays) {
  // 50 percent: the chance that 2000 draws all agree is 2^-1999.
  int hitsFloat = 0;
  int hitsByte = 0;
  for (int i = 0; i < 2000; ++i) {
    hitsFloat += Tools::Probability(50.0f) ? 1 : 0;
    hitsByte += Tools::Probability(static_cast<std::uint8_t>(50)) ? 1 : 0;
  }
  EXPECT_GT(hitsFloat, 0);
  EXPECT_LT(hitsFloat, 2000);
  EXPECT_GT(hitsByte, 0);
  EXPECT_LT(hitsByte, 2000);
}

TEST(ToolsNumber, GetRandomItemFromList) {
  const std::vector<int> empty;
  EXPECT_EQ(Tools::GetRandomItemFromList(empty), std::nullopt);
  EXPECT_EQ(Tools::GetRandomItemFromList(std::vector<int>{42}), 42);

  // A list has no random access, so the helper must not rely on indexing the container.
  const std::list<int> items = {1, 2, 3};
  std::set<int> seen;
  // With equal chances a given item stays undrawn with probability (2/3)^500, so a missing one
  // means that it cannot be reached.
  for (int i = 0; i < 500; ++i) seen.insert(Tools::GetRandomItemFromList(items).value());
  EXPECT_EQ(seen, (std::set<int>{1, 2, 3}));  // every index is reachable, none beyond

  const std::vector<int>* missing = nullptr;
  // A null pointer throws, unlike an empty list, which gives nullopt.
  EXPECT_THROW(Tools::GetRandomItemFromList(missing), ruvo::NullReferenceError);
}

TEST(ToolsNumber, WordsAndLongs) {
  // The first argument becomes the high half, in MakeDword and MakeLong alike.
  EXPECT_EQ(Tools::MakeDword(0x1234, 0xABCD), 0x1234ABCDu);
  EXPECT_EQ(Tools::LoWord(0x1234ABCDu), 0xABCD);
  EXPECT_EQ(Tools::HiWord(0x1234ABCDu), 0x1234);
  EXPECT_EQ(Tools::MakeLong(0xDEADBEEFu, 0x01234567u), 0xDEADBEEF01234567ull);
  EXPECT_EQ(Tools::HiInt(0xDEADBEEF01234567ull), 0xDEADBEEFu);
  EXPECT_EQ(Tools::LowInt(0xDEADBEEF01234567ull), 0x01234567u);
  // 0xFFFF shifted left by 16 does not fit a signed int, so this covers the top bit being set.
  EXPECT_EQ(Tools::MakeDword(0xFFFF, 0xFFFF), 0xFFFFFFFFu);
}

TEST(ToolsNumber, BitOperations) {
  EXPECT_EQ(Tools::BitNot(0), -1);
  EXPECT_EQ(Tools::BitAnd(0b1100, 0b1010), 0b1000);
  EXPECT_EQ(Tools::BitOr(0b1100, 0b1010), 0b1110);
  EXPECT_EQ(Tools::BitXor(0b1100, 0b1010), 0b0110);

  // Each row gives a, b and the expected a << b and a >> b. Bits shifted out on the left are lost,
  // so INT_MIN << 1 is 0, and a bit may move into the sign, as in 0x40000000 << 1.
  const struct {
    std::int32_t a, b, left, right;
  } shifts[] = {
      {1, 3, 8, 0},
      {1, 31, INT_MIN, 0},
      {1, 32, 1, 1},  // the count is taken mod 32
      {1, 33, 2, 0},
      {1, -1, INT_MIN, 0},  // -1 mod 32 is 31
      {-16, 2, -64, -4},    // the right shift copies the sign bit
      {INT_MIN, 1, 0, -1073741824},
      {0x40000000, 1, INT_MIN, 0x20000000},
  };
  for (const auto& s : shifts) {
    EXPECT_EQ(Tools::BitLShift(s.a, s.b), s.left) << s.a << " << " << s.b;
    EXPECT_EQ(Tools::BitRShift(s.a, s.b), s.right) << s.a << " >> " << s.b;
  }
}

}  // namespace
}  // namespace Ruvo
