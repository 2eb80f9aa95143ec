// Troop and hero entries: loading from the data tables, the star rise through a level chain,
// failures part way through a load, and the round trip through the reference pool.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "battle/arm_type.h"
#include "battle/hero.h"
#include "battle/troops.h"
#include "framework/pool/reference_pool.h"
#include "support/host_fixture.h"

namespace ruvo::testing {
namespace {

using bind::LuaTable;
using Ruvo::CombatLogic::Hero;
using Ruvo::CombatLogic::IsRangedArmType;
using Ruvo::CombatLogic::Troops;

// Rows: 5 stands alone; 11 -> 12 -> end is a chain; 20 -> 21 grows the army; 30 lacks a number.
constexpr const char* kData = R"(
  local function row(asset, arm, base, units, next)
    return { Asset = asset, ArmType = arm, Speed = base, Attack = base + 1, AttackRange = base + 2,
             AttackSpeed = base + 3, HP = base * 100, AttackTime = base / 10, UnitNum = units,
             NextLevel = next }
  end
  local team = {
    [5] = row("Soldier_Five", 1, 5, 4, -1),
    [11] = row("Soldier_A", 2, 1, 2, 12),
    [12] = row("Soldier_B", 2, 2, 3, -1),
    [20] = row("Rider", 3, 3, 2, 21),
    [21] = row("Rider", 3, 4, 5, -1),
    [30] = { Asset = "Broken", ArmType = 1, Speed = 1 },
    [40] = row(nil, 4, 1, 1, -1),
  }
  local hero = {
    [2] = { Asset = "Hero_Gongjian", ArmType = 2, Speed = 2, Attack = 24, AttackRange = 7,
            AttackSpeed = 0.5, HP = 420, AttackTime = 0.75 },
  }
  DATA = { Get = function(name, i) return ({ team = team, hero = hero })[name][i] end }
)";

// Loads the rows above into a new host for each test, so a test cannot see changes another one
// made to them.
class RosterTest : public HostFixture {
 protected:
  void SetUp() override {
    StartHost();
    Run(kData);
  }
  // Builds the list an entry is loaded from: "5, 3" becomes {5, 3}, row id first and star second.
  LuaTable List(const std::string& items) { return Run("return {" + items + "}").at(0).AsTable(); }
};

// The statistics an entry shows, as one comparable text.
std::string Stats(const Troops& t) {
  // Id, Star and Index are left out on purpose, so the text stays equal when only the star rises.
  return t.Asset.value_or("<null>") + " arm " + std::to_string(t.ArmType) + " speed " +
         std::to_string(t.Speed) + " attack " + std::to_string(t.Attack) + " range " +
         std::to_string(t.AttackRange) + " aspeed " + std::to_string(t.AttackSpeed) + " hp " +
         std::to_string(t.HP) + " time " + std::to_string(t.AttackTime) + " units " +
         std::to_string(t.UnitNum) + " next " + std::to_string(t.NextLevel);
}

TEST_F(RosterTest, InitLoadsTheRowOfElementOneAndTheStarOfElementTwo) {
  Troops t;
  // Row 5 is built with base 5, which gives speed 5, attack 6, range 7, attack speed 8, HP 500 and
  // attack time 0.5. The index comes from the second argument, not from the list.
  t.Init(List("5, 3"), 4);
  EXPECT_EQ(t.Id, 5);
  EXPECT_EQ(t.Star, 3);
  EXPECT_EQ(t.Index, 4);
  EXPECT_EQ(t.Asset, "Soldier_Five");
  EXPECT_EQ(t.ArmType, 1);
  EXPECT_EQ(t.Speed, 5);
  EXPECT_EQ(t.Attack, 6);
  EXPECT_EQ(t.AttackRange, 7);
  EXPECT_EQ(t.AttackSpeed, 8);
  EXPECT_EQ(t.HP, 500);
  EXPECT_EQ(t.AttackTime, 0.5f);
  EXPECT_EQ(t.UnitNum, 4);
  EXPECT_EQ(t.NextLevel, -1);

  // The same entry is loaded again, so the null must replace the earlier "Soldier_Five".
  t.Init(List("40, 1"), 0);  // a row without Asset reads it as null
  EXPECT_EQ(t.Asset, std::nullopt);
  EXPECT_EQ(t.Id, 40);
}

TEST_F(RosterTest, TheStarRisesThroughTheLevelChainUpToNine) {
  Troops t;
  t.Init(List("11, 1"), 0);
  // The one rise that changes the row: NextLevel of 11 is 12, so star 1 becomes 2 and the
  // statistics of row 12 are loaded. Row 12 has NextLevel -1, so the rises in the loop touch the
  // star alone.
  ASSERT_TRUE(t.LevelUp());
  EXPECT_EQ(t.Star, 2);
  EXPECT_EQ(t.Id, 12);
  EXPECT_EQ(t.Asset, "Soldier_B");
  const std::string atTwelve = Stats(t);
  for (int star = 3; star <= 9; ++star) {
    EXPECT_TRUE(t.CanLevelUp()) << star;
    ASSERT_TRUE(t.LevelUp()) << star;
    EXPECT_EQ(t.Star, star);
    EXPECT_EQ(t.Id, 12);  // the chain has ended: statistics stay
    EXPECT_EQ(Stats(t), atTwelve);
  }
  EXPECT_FALSE(t.CanLevelUp());
  // At the limit LevelUp reports false and leaves the entry untouched; it does not throw.
  EXPECT_FALSE(t.LevelUp());
  EXPECT_EQ(t.Star, 9);
  EXPECT_EQ(t.Id, 12);
  EXPECT_EQ(Stats(t), atTwelve);
}

TEST_F(RosterTest, CanLevelUpBelowNineOnly) {
  struct Case {
    int star;
    bool can;
  };
  // 8 is the last star that can rise and 9 the first that cannot. Init takes 12 as it is, without
  // clamping it to nine, and LevelUp leaves it there.
  for (const Case c : {Case{0, true}, Case{8, true}, Case{9, false}, Case{12, false}}) {
    Troops t;
    t.Init(List("5, " + std::to_string(c.star)), 0);
    EXPECT_EQ(t.CanLevelUp(), c.can) << c.star;
    const std::string before = Stats(t);
    EXPECT_EQ(t.LevelUp(), c.can) << c.star;
    EXPECT_EQ(t.Star, c.can ? c.star + 1 : c.star) << c.star;
    EXPECT_EQ(Stats(t), before) << c.star;  // row 5 ends its chain
    Hero h;
    h.Init(List("2, " + std::to_string(c.star)));
    EXPECT_EQ(h.CanLevelUp(), c.can) << c.star;
    EXPECT_EQ(h.LevelUp(), c.can) << c.star;
    EXPECT_EQ(h.Star, c.can ? c.star + 1 : c.star) << c.star;
  }
}

TEST_F(RosterTest, ALevelUpIntoALargerArmyTakesTheNewUnitCount) {
  Troops t;
  t.Init(List("20, 4"), 1);
  EXPECT_EQ(t.UnitNum, 2);
  ASSERT_TRUE(t.LevelUp());
  // Row 21 replaces the statistics of row 20, so units go from 2 to 5 and speed from 3 to 4, while
  // Index belongs to the entry and not to the row.
  EXPECT_EQ(t.UnitNum, 5);
  EXPECT_EQ(t.Speed, 4);
  EXPECT_EQ(t.NextLevel, -1);
  EXPECT_EQ(t.Index, 1);
}

TEST_F(RosterTest, AFailedLoadLeavesTheEntryAsFarAsItWasFilled) {
  Troops t;
  try {
    t.Init(List("99, 2"), 3);
    ADD_FAILURE() << "no error";
  } catch (const std::exception& e) {
    EXPECT_STREQ(e.what(), "Value failed, table is nil.Asset");
  }
  // Index is stored before the row is read, Id and Star after it, so a missing row leaves only the
  // index behind.
  EXPECT_EQ(t.Index, 3);
  EXPECT_EQ(t.Id, 0);
  EXPECT_EQ(t.Star, 0);

  // A row lacking a number: the fields before it are set, Id and Star are not.
  EXPECT_THROW(t.Init(List("30, 2"), 3), bind::ConversionError);
  // Row 30 ends after Speed. Asset and Speed were therefore set before the read of Attack failed,
  // and the entry holds a mix of new and old values.
  EXPECT_EQ(t.Asset, "Broken");
  EXPECT_EQ(t.Speed, 1);
  EXPECT_EQ(t.Attack, 0);
  EXPECT_EQ(t.Id, 0);

  // A roster entry without its star fails as an int read of the list.
  Troops u;
  // The row itself loads and Id is set; the error comes from the missing second element, so Id is
  // written before Star.
  EXPECT_THROW(u.Init(List("5"), 0), bind::ConversionError);
  EXPECT_EQ(u.Id, 5);
  EXPECT_THROW(u.Init(LuaTable{}, 0), NullReferenceError);

  // A LevelUp into a missing row: the star has risen, the statistics are the old ones.
  Troops v;
  v.Init(List("11, 1"), 0);
  // Set by hand to force the failure: LevelUp raises the star first and reads the row second, so
  // the error leaves star 2 on the statistics of row 11.
  v.NextLevel = 77;  // no such row
  EXPECT_THROW(v.LevelUp(), NullReferenceError);
  EXPECT_EQ(v.Star, 2);
  EXPECT_EQ(v.Id, 11);
  EXPECT_EQ(v.Asset, "Soldier_A");
}

TEST_F(RosterTest, HeroesLoadTheirRowAndRiseWithoutChange) {
  Hero h;
  h.Init(List("2, 8"));
  EXPECT_EQ(h.Id, 2);
  EXPECT_EQ(h.Star, 8);
  EXPECT_EQ(h.Asset, "Hero_Gongjian");
  EXPECT_EQ(h.ArmType, 2);
  EXPECT_EQ(h.AttackRange, 7);
  EXPECT_EQ(h.AttackSpeed, 0.5f);
  EXPECT_EQ(h.HP, 420);
  EXPECT_EQ(h.AttackTime, 0.75f);
  EXPECT_TRUE(h.LevelUp());
  EXPECT_EQ(h.Star, 9);
  // The hero row has no NextLevel, and a rise changes the star alone.
  EXPECT_EQ(h.HP, 420);
  EXPECT_FALSE(h.LevelUp());
  EXPECT_EQ(h.Star, 9);
  Hero missing;
  EXPECT_EQ(
      [&] {
        try {
          missing.Init(List("9, 1"));
        } catch (const std::exception& e) {
          return std::string(e.what());
        }
        return std::string("no error");
      }(),
      "Value failed, table is nil.Asset");
}

TEST_F(RosterTest, ReleasedEntriesComeBackWithTheirDefaults) {
  using framework::ReferencePool;
  auto* t = ReferencePool::Acquire<Troops>();
  t->Init(List("20, 4"), 6);
  // The checks below read the entry after its release. They rely on the pool resetting it at
  // release, not at the next Acquire, and keeping the object alive.
  ReferencePool::Release(t);
  // Every field, the attack range included, is back at its default.
  EXPECT_EQ(Stats(*t), Stats(Troops{}));
  EXPECT_EQ(t->Index, 0);
  EXPECT_EQ(t->Star, 0);
  EXPECT_EQ(t->Id, 0);
  auto* again = ReferencePool::Acquire<Troops>();
  EXPECT_EQ(Stats(*again), Stats(Troops{}));
  ReferencePool::Release(again);

  auto* h = ReferencePool::Acquire<Hero>();
  h->Init(List("2, 3"));
  ReferencePool::Release(h);
  EXPECT_EQ(h->Star, 0);
  EXPECT_EQ(h->Id, 0);
  EXPECT_EQ(h->Asset, std::nullopt);
  EXPECT_EQ(h->ArmType, 0);
  // One sum can stand for six fields because the values loaded from row 2 are all positive, so
  // leftovers could not cancel each other out.
  EXPECT_EQ(h->Speed + h->Attack + h->AttackRange + h->AttackSpeed + h->HP + h->AttackTime, 0);
}

TEST(ArmTypeTest, OnlyCodeTwoIsRanged) {
  // Both enumerations must keep their ranged member at 2, since the check works on the plain
  // number.
  EXPECT_TRUE(IsRangedArmType(static_cast<int>(Troops::TroopsType::Gong)));
  EXPECT_TRUE(IsRangedArmType(static_cast<int>(Hero::HeroType::Gongjian)));
  // -2 is included so that a check ignoring the sign would fail.
  for (int code : {0, 1, 3, 4, -2}) EXPECT_FALSE(IsRangedArmType(code)) << code;
}

}  // namespace
}  // namespace ruvo::testing
