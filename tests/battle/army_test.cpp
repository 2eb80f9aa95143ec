// Sides and armies: one army per occupied cell, the army map's order through moves, swaps and
// merges, the fight list (at most once per army, removals in the tick, defeat), nearest
// leaders, the grid lookups and their failures.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <vector>

#include "battle/block.h"
#include "battle/fighter.h"
#include "battle/formation.h"
#include "battle/leader.h"
#include "battle/unit.h"
#include "common/errors.h"
#include "fight_test_host.h"

namespace ruvo::testing {
namespace {

using engine::Vector3;
using Ruvo::CombatLogic::Actor;
using Ruvo::CombatLogic::Army;
using Ruvo::CombatLogic::Block;
using Ruvo::CombatLogic::Fighter;
using Ruvo::CombatLogic::FighterProto;

// Each test builds two sides from text, a roster of {troop id, star} pairs and a layout of cells,
// then edits or ticks the player's Actor directly and compares armies by pointer. In a layout,
// commas part columns and \n parts rows; a number picks a roster entry counted from 1, and "2@1"
// adds hero 1 to troop 2. An army keeps its address through moves and swaps, so a pointer taken
// before an edit shows which army ended up where. SetUp starts the host, and each test ends with
// its own StopFight.
class ArmyTest : public FightHostFixture {
 protected:
  void SetUp() override { StartFightHost(); }

  Actor& Player() { return *combat_.player; }
  // Resolves the cell to its Block first, so the answer is whichever army holds the cell now, or
  // null for an empty one.
  Army* At(int row, int col) { return Player().GetArmyInDict(Player().GetBlock(row, col)); }
  std::vector<Army*> MapOrder() {
    std::vector<Army*> order;
    for (const auto& e : Player().mArmyDic.Entries()) order.push_back(e.second.get());
    return order;
  }
  // Sets hit points only; the fighters stay listed until the side's next Update, so the count does
  // not shrink under this loop.
  static void Kill(Army* army) {
    for (int i = 0; i < army->GetFighterCount(); ++i) army->GetFighter(i)->mHP = 0;
  }
};

TEST_F(ArmyTest, EveryOccupiedCellGetsAnArmyAndAHeroAloneGetsNone) {
  // Four cells are filled but only three hold a troop. Entry 1 is used twice, at [0,0] and [1,2],
  // and each use gets its own army.
  Build(Side("{1, 1}, {3, 1}", "{1, 1}", "1,0@1,2@1\\n,,1"), Side("{1, 1}", "", "1"), 4);
  ASSERT_EQ(Player().mArmyDic.Size(), 3u);
  EXPECT_EQ(At(0, 1), nullptr) << "0@1: a hero without a troop";
  Army* square = At(0, 2);
  ASSERT_NE(square, nullptr);
  // Layout numbers count from 1 and roster indices from 0, so troop 2 is GetTroops(1) and hero 1
  // is GetHero(0).
  EXPECT_EQ(square->mTroops, Player().GetTroops(1)) << "the roster's own entry";
  EXPECT_EQ(square->mHero, Player().GetHero(0));
  ASSERT_EQ(square->mUnits.size(), 4u);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(square->mUnits[i]->Index, i);
  EXPECT_EQ(square->mLeaders.size(), 1u);
  EXPECT_EQ(square->GetCurrentLeader(), nullptr) << "outside a fight";
  EXPECT_EQ(MapOrder(), (std::vector<Army*>{At(0, 0), At(0, 2), At(1, 2)})) << "row by row";
  // The roster has two entries, so 2 is just past the end; both bad indices give null instead of
  // throwing.
  EXPECT_EQ(Player().GetTroops(2), nullptr);
  EXPECT_EQ(Player().GetTroops(-1), nullptr);
  EXPECT_EQ(Player().GetBaseFormation(1), nullptr);
  StopFight();
}

TEST_F(ArmyTest, MovesAndSwapsKeepTheMapInCreationOrder) {
  // Only the army on [0,0] has a hero, which lets the swap below show that the hero travels with
  // its army.
  Build(Side("{1, 1}, {1, 1}, {1, 1}", "{1, 1}", "1@1,2,3"), Side("{1, 1}", "", "1"), 4);
  Army* a = At(0, 0);
  Army* b = At(0, 1);
  Army* c = At(0, 2);
  Block* b10 = Player().GetBlock(1, 0);

  // The vacated cell is emptied, and the new one takes over the 0-based troop index 1 with -1 for
  // no hero.
  Player().ChangeRank(b10, b);  // to an empty cell
  EXPECT_TRUE(Player().GetBlock(0, 1)->IsEmpty());
  EXPECT_EQ(b10->TroopsId, 1);
  EXPECT_EQ(b10->HeroID, -1);
  EXPECT_EQ(b->GetBlock(), b10);
  EXPECT_EQ(b->mUnits[0]->GetFighterPos(), (Vector3{0, 0, -2})) << "standing on its new cell";
  EXPECT_EQ(MapOrder(), (std::vector<Army*>{a, b, c}));

  // Army a goes from [0,0] to [0,2] and c takes the cell a left, each with its own troop and hero
  // ids.
  Player().ChangeRank(Player().GetBlock(0, 2), a);  // onto an occupied cell: a swap
  EXPECT_EQ(At(0, 2), a);
  EXPECT_EQ(At(0, 0), c);
  EXPECT_EQ(Player().GetBlock(0, 2)->TroopsId, 0);
  EXPECT_EQ(Player().GetBlock(0, 2)->HeroID, 0);
  EXPECT_EQ(Player().GetBlock(0, 0)->TroopsId, 2);
  EXPECT_EQ(Player().GetBlock(0, 0)->HeroID, -1);
  EXPECT_EQ(a->mLeaders[0]->GetFighterPos(), (Vector3{4, 0, 0}));
  EXPECT_EQ(c->mUnits[0]->GetFighterPos(), (Vector3{0, 0, 0}));
  EXPECT_EQ(MapOrder(), (std::vector<Army*>{c, b, a})) << "swapped armies exchange places";

  Player().StartFight();
  Player().StartFight();  // again while fighting: listed once
  EXPECT_EQ(Player().GetBattleArmyArray(), (std::vector<Army*>{c, b, a}));
  Player().ExitFight();
  EXPECT_TRUE(Player().GetBattleArmyArray().empty());

  // A null destination is logged and the army keeps its cell.
  Player().ChangeRank(nullptr, a);
  EXPECT_TRUE(log_.Has(framework::LogLevel::Error, "ChangeRank dest Slot is null."));
  EXPECT_EQ(At(0, 2), a);
  StopFight();
}

TEST_F(ArmyTest, MergingEqualArmiesRaisesTheStayingOneAndDropsTheOther) {
  // Troop 2 (two units) rises to troop 3 (four units) at star 2.
  Build(Side("{2, 1}, {2, 1}, {2, 9}, {2, 9}, {1, 1}", "", "1,2,3\\n4,5"),
        Side("{1, 1}", "", "1"), 4);
  Army* stays = At(0, 0);
  Army* dropped = At(0, 1);
  // Kept to prove that levelling up adds units to the existing ones rather than rebuilding them
  // all.
  const std::vector<Fighter*> before{stays->mUnits[0], stays->mUnits[1]};
  ASSERT_TRUE(stays->CanLevelUp(dropped));
  EXPECT_FALSE(stays->CanLevelUp(At(1, 1))) << "another troop";
  EXPECT_FALSE(At(0, 2)->CanLevelUp(At(1, 0))) << "star 9 rises no more";

  // A merge takes two calls: LevelUp raises the staying army, then DestroyArmy takes the other off
  // the map and clears its cell.
  stays->LevelUp(dropped);
  Player().DestroyArmy(dropped);
  EXPECT_EQ(stays->mTroops->Star, 2);
  EXPECT_EQ(stays->mTroops->Id, 3);
  EXPECT_FLOAT_EQ(stays->mTroops->HP, 50);
  ASSERT_EQ(stays->mUnits.size(), 4u);
  EXPECT_EQ(stays->mUnits[0], before[0]) << "existing units stay";
  EXPECT_EQ(stays->mUnits[3]->Index, 3);
  EXPECT_EQ(stays->mUnits[0]->GetFighterPos(), (Vector3{-0.125f, 0, -0.125f}))
      << "re-placed for four";
  EXPECT_EQ(At(0, 1), nullptr);
  EXPECT_TRUE(Player().GetBlock(0, 1)->IsEmpty());
  EXPECT_NE(Player().GetTroops(1), nullptr) << "the dropped army's entry stays in the roster";
  // Five armies less the dropped one; the others keep their relative order.
  EXPECT_EQ(Player().mArmyDic.Size(), 4u);
  EXPECT_EQ(MapOrder(), (std::vector<Army*>{stays, At(0, 2), At(1, 0), At(1, 1)}));
  Frames(2);
  EXPECT_TRUE(stays->LoadFinished()) << "the new units are shown";
  EXPECT_THROW(stays->CanLevelUp(nullptr), NullReferenceError);
  StopFight();
}

TEST_F(ArmyTest, TheFightListShrinksInTheTickAndEmptyIsDefeat) {
  Build(Side("{1, 1}, {2, 1}", "", "1,2"), Side("{1, 1}", "", "1"), 8);
  Start();
  Army* lone = At(0, 0);
  Army* pair = At(0, 1);
  ASSERT_EQ(Player().GetBattleArmyArray(), (std::vector<Army*>{lone, pair}));
  // One of the pair's two fighters dies, so the army shrinks to one but stays on the fight list.
  pair->GetFighter(0)->mHP = 0;
  Player().Update();
  EXPECT_EQ(pair->GetFighterCount(), 1);
  Kill(lone);
  EXPECT_EQ(lone->GetFighterCount(), 1) << "dropped in the tick";
  Player().Update();
  EXPECT_EQ(Player().GetBattleArmyArray(), (std::vector<Army*>{pair}));
  EXPECT_FALSE(Player().BeDefeated());

  // An army destroyed during the fight leaves the list with its place.
  Player().DestroyArmy(pair);
  EXPECT_TRUE(Player().BeDefeated());
  // Ticking a side whose fight list is already empty must still return normally.
  Player().Update();
  StopFight();
}

TEST_F(ArmyTest, TheNearestLeaderGoesToTheEarlierArmyOnATie) {
  // Two enemy armies on columns 0 and 2, the same distance from a point on column 1.
  Build(Side("{1, 1}", "", "1"), Side("{1, 1}, {1, 1}", "", "1,,2"), 4);
  Start();
  Actor& enemy = *combat_.enemy;
  Army* left = enemy.GetArmyInDict(enemy.GetBlock(0, 0));
  Army* right = enemy.GetArmyInDict(enemy.GetBlock(0, 2));
  // The armies stand at x = 0 and x = 4, so x = 2 is a tie. At 2.01 the distances along x are 2.01
  // and 1.99, and the right one wins.
  EXPECT_EQ(enemy.GetFighterByNearest({2, 0, 4}), left->GetFighter(0));
  EXPECT_EQ(enemy.GetFighterByNearest({2.01f, 0, 4}), right->GetFighter(0));
  Kill(left);
  // No Update has run since Kill, so the search itself has to pass over the dead fighter, although
  // it stands nearer.
  EXPECT_EQ(enemy.GetFighterByNearest({0, 0, 4}), right->GetFighter(0));
  Kill(right);
  EXPECT_EQ(enemy.GetFighterByNearest({0, 0, 4}), nullptr);
  StopFight();
}

TEST_F(ArmyTest, GridLookupsOutsideTheGridAndSidesWithoutAFormation) {
  Build(Side("{1, 1}", "", "1"), Side("{1, 1}", "", "1"), 4);
  // Rows and columns run from 0 to 2. An index past the end logs and gives null, while a negative
  // one throws.
  EXPECT_EQ(Player().GetBlock(3, 0), nullptr);
  EXPECT_TRUE(log_.Has(framework::LogLevel::Error, "out of range:[3][0]"));
  EXPECT_EQ(Player().GetBlock(0, 3), nullptr);
  EXPECT_THROW(Player().GetBlock(-1, 0), ArgumentOutOfRangeError);
  // Cells are 2 apart: column 2 gives x = 4 and row 1 gives z = -2.
  EXPECT_EQ(Player().GetArmyBasePosition(1, 2), (Vector3{4, 0, -2}));

  EXPECT_THAT([&] { Player().Init(Run("return { troops = {{1, 1}} }").at(0).AsTable()); },
              ::testing::ThrowsMessage<InvalidOperationError>(::testing::HasSubstr("no formation")));
  EXPECT_THROW(Army(nullptr, nullptr, nullptr, nullptr), NullReferenceError);

  // A null table reads the lists from the global table.
  Run("troops = {{1, 1}, {2, 1}}; heros = {}; formations = {{array = ',2'}}");
  // Layout ',2' leaves [0,0] empty and puts entry 2, a troop of two units, on [0,1]. The side from
  // Build had its only army on [0,0], so this result can only come from the globals.
  Player().Init(bind::LuaTable{});
  ASSERT_NE(At(0, 1), nullptr);
  EXPECT_EQ(At(0, 1)->mUnits.size(), 2u);
  StopFight();
}

}  // namespace
}  // namespace ruvo::testing
