// The fight as scripts reach it: a side's battle armies, an army's fighters, a fighter's state,
// target, hit points and projectile; strikes through AttackState.OnHurt and through the
// projectile's Start and Update with a script callback; refusals the scripts see.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "battle/fighter.h"
#include "fight_test_host.h"

namespace ruvo::testing {
namespace {

using Ruvo::CombatLogic::Fighter;
using Ruvo::CombatLogic::FighterState;

// Drives a fight from Lua over the same actors the C++ side holds, then checks the outcome from
// both. The test builds two sides, starts them and publishes the actors as globals, after which
// scripts strike and shoot by hand. No side is ticked, so hit points change only through the calls
// the scripts make. The last script goes through calls that are ignored, return false or nil, or
// raise an error.
class FightLuaTest : public FightHostFixture {
 protected:
  void SetUp() override { StartFightHost(); }
};

TEST_F(FightLuaTest, ScriptsStrikeThroughTheAttackStateAndTheProjectile) {
  // A swordsman one unit from an archer; both start in Attack.
  Build(Side("{1, 1}", "", "1"), Side("{5, 1}", "", "1"), 1);
  Start();
  Lua().Env().SetGlobal("player", combat_.player.get());
  Lua().Env().SetGlobal("enemy", combat_.enemy.get());
  // Script arrays count from 1 while GetFighter counts from 0, so GetFighter(0) and mFighters[1]
  // name the same fighter. The second Start comes while the arrow is in flight and is ignored, so
  // its callback must not replace the first.
  const auto result = Run(R"(
    local CL = Ruvo.CombatLogic
    local sword = player:GetBattleArmyArray()[1]:GetFighter(0)
    local archer = enemy:GetBattleArmyArray()[1].mFighters[1]
    assert(sword:IsCurrentState(CL.FighterState.Attack), "the swordsman attacks")
    assert(sword.mTarget == archer and archer.mTarget == sword)
    local pos = archer:GetFighterPos()
    assert(type(pos) == "table" and pos.z == 1, "a position reaches scripts as {x=, y=, z=}")
    local state = sword.mState
    assert(state.EnumState == CL.FighterState.Attack and state.mCD == -1)
    state:OnHurt()                              -- 10 off the archer's 30
    local hpAfterStrike = archer.mHP
    local bullet = archer.mBullet
    assert(bullet ~= nil and not sword.mBullet, "only the archer shoots")
    local hits = 0
    bullet:Start(archer.mTarget, function() hits = hits + 1; sword:Hurt(archer.mData) end)
    bullet:Start(archer.mTarget, function() hits = hits + 100 end)
    return hpAfterStrike, hits, sword.mHP, bullet:IsActive(), archer.IsPlayer, sword.IsPlayer
  )");
  EXPECT_FLOAT_EQ(result.at(0).As<float>(), 20);
  // Start only launches the arrow. Nothing has updated it yet, so no callback has run and the
  // swordsman still has his full 25.
  EXPECT_EQ(result.at(1).As<int>(), 0);
  EXPECT_FLOAT_EQ(result.at(2).As<float>(), 25);
  EXPECT_TRUE(result.at(3).As<bool>());
  EXPECT_FALSE(result.at(4).As<bool>());
  EXPECT_TRUE(result.at(5).As<bool>());

  Fighter* sword = FighterAt(*combat_.player, 0, 0);
  // The frames supply the time and the script updates only the projectile. The callback strikes
  // once, 25 - 10 = 15, and the updates after arrival add nothing.
  for (int i = 0; i < 40; ++i) {
    Frames(1);
    Run("enemy:GetBattleArmyArray()[1]:GetFighter(0).mBullet:Update()");
  }
  EXPECT_FLOAT_EQ(sword->mHP, 15) << "one arrow of 10 on arrival";
  // hits was a local of the first script, kept by the callback's closure; a later script looks up
  // a global of that name and finds nil.
  EXPECT_EQ(Run("return hits").at(0).IsNil(), true) << "the callback's count is its own";

  // The errors are caught with pcall so that one script can report every case. A negative row
  // raises an error, while column 9, past the 3 x 3 grid, gives nil.
  const auto refused = Run(R"(
    local CL = Ruvo.CombatLogic
    local sword = player:GetBattleArmyArray()[1]:GetFighter(0)
    sword:Hurt(nil)                                 -- no caster: nothing
    sword:Hurt("a string")                          -- not an entry: nothing
    local ok1, e1 = pcall(function() sword:Init(player:GetTroops(0), nil, 0) end)
    local changed = sword:ChangeState(CL.FighterState.Attack)
    local ok2, e2 = pcall(function() return enemy:GetBlock(-1, 0) end)
    return sword.mHP, ok1, tostring(e1), changed, ok2, tostring(e2), enemy:GetBlock(0, 9)
  )");
  // Still 15, so neither the nil nor the string caster did damage.
  EXPECT_FLOAT_EQ(refused.at(0).As<float>(), 15);
  EXPECT_FALSE(refused.at(1).As<bool>());
  EXPECT_THAT(refused.at(2).As<std::string>(), ::testing::HasSubstr("Unit.Init: the army is nil"));
  EXPECT_FALSE(refused.at(3).As<bool>()) << "Attack is current";
  EXPECT_FALSE(refused.at(4).As<bool>());
  EXPECT_THAT(refused.at(5).As<std::string>(), ::testing::HasSubstr("outside the bounds"));
  EXPECT_TRUE(refused.at(6).IsNil());
  StopFight();
}

}  // namespace
}  // namespace ruvo::testing
