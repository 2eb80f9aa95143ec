// The battle state hash and the registry the run command reads it through: the hash follows
// hit points, positions, states and targets, equal battles start alike, and a destroyed battle
// reads as none.
#include "battle/combat_state_hash.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>

#include "battle/actor.h"
#include "battle/army.h"
#include "battle/combat.h"
#include "battle/combat_registry.h"
#include "battle/fighter.h"
#include "fight_test_host.h"

namespace ruvo::testing {
namespace {

using Ruvo::CombatLogic::Combat;
using Ruvo::CombatLogic::CombatState;
using Ruvo::CombatLogic::CombatStateHash;
using Ruvo::CombatLogic::CurrentCombat;

class CombatStateHashTest : public FightHostFixture {
 protected:
  void SetUp() override {
    StartFightHost();
    UseArenaLevel();
    Run(R"(
      UI = { Open = function() end, Close = function() end, CloseAll = function() end }
      GameCfg.CombatInfo = { passlevel = 3, Actors = { { troops = { {1, 1}, {5, 1} }, heros = {},
                                                         formations = { { array = "1,2" } } } } }
    )");
  }

  std::unique_ptr<Combat> Started() {
    auto combat = std::make_unique<Combat>();
    combat->Init();
    for (int i = 0; i < 20 && !combat->LoadFinished(); ++i) Frames(1);
    EXPECT_EQ(combat->State(), CombatState::Loaded);
    EXPECT_TRUE(combat->CombatStart());
    return combat;
  }

  void Step(Combat& combat) {
    Frames(1);
    combat.Update();
  }

  void TearDown() override { StopHost(); }
};

TEST_F(CombatStateHashTest, FollowsTheFightAndEqualBattlesStartAlike) {
  auto combat = Started();
  EXPECT_EQ(CurrentCombat(), combat.get());
  const auto atStart = CombatStateHash(*combat);
  EXPECT_EQ(CombatStateHash(*combat), atStart) << "reading the hash changes nothing";

  // Fighters walk and pick targets: the hash moves with them.
  std::set<std::uint64_t> seen{atStart};
  for (int i = 0; i < 30; ++i) {
    Step(*combat);
    seen.insert(CombatStateHash(*combat));
  }
  EXPECT_GT(seen.size(), 5u);

  // One strike changes only hit points, and the hash with it.
  auto* fighter = combat->Enemy()->GetBattleArmyArray().at(0)->mFighters.at(0);
  const auto before = CombatStateHash(*combat);
  fighter->mHP -= 1;
  EXPECT_NE(CombatStateHash(*combat), before);
  fighter->mHP += 1;
  EXPECT_EQ(CombatStateHash(*combat), before);
  fighter->mHP += 0.00001f;
  EXPECT_EQ(CombatStateHash(*combat), before) << "below the quantum is rounding";
  fighter->mHP -= 0.00001f;

  // A second battle from the same configuration starts from the same hash.
  combat->Destroy();
  combat.reset();
  EXPECT_EQ(CurrentCombat(), nullptr) << "a destroyed battle reads as none";
  auto again = Started();
  EXPECT_EQ(CombatStateHash(*again), atStart);
  again->Destroy();
}

}  // namespace
}  // namespace ruvo::testing
