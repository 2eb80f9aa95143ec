// The fighter's state machine in real fights between two sides: the start in and out of range,
// the strict and the inclusive range tests, re-targeting after a death, waiting for the enemy's
// tick and victory, hits and death, refused changes, facing, models and projectiles.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "battle/bullet.h"
#include "battle/entity_3d_instance.h"
#include "battle/fighter_states.h"
#include "battle/leader.h"
#include "battle/unit.h"
#include "common/errors.h"
#include "engine/animation/gpu_instanced_animation_player.h"
#include "engine/navigation/nav_mesh_agent.h"
#include "engine/transform.h"
#include "fight_test_host.h"

namespace ruvo::testing {
namespace {

using engine::Vector3;
using Ruvo::CombatLogic::Army;
using Ruvo::CombatLogic::Bullet;
using Ruvo::CombatLogic::Fighter;
using Ruvo::CombatLogic::FighterProto;
using Ruvo::CombatLogic::FighterState;
using Ruvo::CombatLogic::Leader;
using Ruvo::CombatLogic::Unit;

// Runs real fights between two small sides and looks at the fighters' states, targets, animations,
// hit points and models. A typical test builds both sides from actor tables, calls Start so that
// each side can find the other, then advances with Tick or updates single fighters to hold the
// rest still. Damage is often dealt directly through Hurt with a hero or troop entry, which makes
// a death land at a chosen point between ticks. Tests that need no fight skip Start and work on
// the armies as built.
class FighterTest : public FightHostFixture {
 protected:
  void SetUp() override { StartFightHost(); }

  static std::string Anim(const Fighter* f) {
    return f->Model()->mCurAnim.value_or("<none>");
  }
  static float Distance(Fighter* a, Fighter* b) {
    return Vector3::Distance(a->GetFighterPos(), b->GetFighterPos());
  }
};

TEST_F(FighterTest, StartFightAttacksATargetInRangeAndRunsTowardOneOutOfRange) {
  struct Case {
    float gap;
    FighterState state;
    const char* anim;
  };
  // Range 1.5: one unit apart is in range, four are not.
  for (const Case c : {Case{1, FighterState::Attack, "<none>"}, Case{4, FighterState::Walk, "Run"}}) {
    SCOPED_TRACE(c.gap);
    // The same two actors are built again for each gap, so the fighters must be looked up anew
    // after every Start.
    Build(Side("{1, 1}", "", "1"), Side("{1, 1}", "", "1"), c.gap);
    Start();
    Fighter* mine = FighterAt(*combat_.player, 0, 0);
    Fighter* theirs = FighterAt(*combat_.enemy, 0, 0);
    ASSERT_NE(mine, nullptr);
    EXPECT_TRUE(mine->IsCurrentState(c.state));
    EXPECT_EQ(mine->GetTarget(), theirs);
    // The enemy has its target too because Start lists the armies of both sides before either
    // begins to fight.
    EXPECT_EQ(theirs->GetTarget(), mine);
    // No tick has run yet: the attack state has set no animation at this point, while the walk
    // state sets Run on entry.
    EXPECT_EQ(Anim(mine), c.anim);
    EXPECT_FLOAT_EQ(mine->mHP, 25);
    EXPECT_NE(mine->mAttack, nullptr) << "the default attack skill";
  }

  // Walking, the two close in until they are strictly within range.
  Build(Side("{1, 1}", "", "1"), Side("{1, 1}", "", "1"), 4);
  Start();
  Fighter* mine = FighterAt(*combat_.player, 0, 0);
  Fighter* theirs = FighterAt(*combat_.enemy, 0, 0);
  int ticks = 0;
  // The tick limit ends the loop if the two never meet; the check below then fails instead of the
  // test hanging.
  while (mine->IsCurrentState(FighterState::Walk) && ticks < 300) {
    Tick();
    ++ticks;
  }
  EXPECT_TRUE(mine->IsCurrentState(FighterState::Attack)) << "after " << ticks << " ticks";
  // The pair has to close from 4 to under 1.5, so a switch within the first few ticks would mean
  // the distance was not respected.
  EXPECT_GT(ticks, 10);
  EXPECT_LT(Distance(mine, theirs), 1.5f);
  EXPECT_EQ(mine->GetTarget(), theirs);
  StopFight();
}

TEST_F(FighterTest, ARangeEqualToTheDistanceIsInRangeForTheSearchButNotForWalking) {
  Build(Side("{1, 1}", "", "1"), Side("{1, 1}", "", "1"), 1.5f);
  Start();
  Fighter* mine = FighterAt(*combat_.player, 0, 0);
  // The whole test rests on the distance being exactly the range. Any other gap would pass or fail
  // both comparisons alike.
  ASSERT_FLOAT_EQ(Distance(mine, mine->GetTarget()), 1.5f);
  EXPECT_TRUE(mine->IsCurrentState(FighterState::Attack));
  EXPECT_TRUE(mine->FindTarget());

  // The fighter is put into Walk by hand, since the inclusive search has already sent it to
  // Attack. Its update then applies the strict comparison, and 1.5 < 1.5 is false.
  EXPECT_TRUE(mine->ChangeState(FighterState::Walk));
  Frames(1);
  mine->Update();
  EXPECT_TRUE(mine->IsCurrentState(FighterState::Walk)) << "equal is not strictly nearer";
  EXPECT_EQ(Anim(mine), "Run");
  StopFight();
}

TEST_F(FighterTest, AfterItsTargetDiesAFighterAimsAtTheSameArmyThenAtTheNearestOtherArmy) {
  // The enemy: a pair on (0,0) and a lone unit on (0,2), four units further along x.
  Build(Side("{1, 1}", "{1, 1}", "1"), Side("{2, 1}, {1, 1}", "", "1,,2"), 4);
  Start();
  Fighter* mine = FighterAt(*combat_.player, 0, 0);
  Army* pair = combat_.enemy->GetArmyInDict(combat_.enemy->GetBlock(0, 0));
  Army* lone = combat_.enemy->GetArmyInDict(combat_.enemy->GetBlock(0, 2));
  ASSERT_EQ(pair->GetFighterCount(), 2);
  // The pair has no hero, so its last living unit, index 1, stands in as leader and is what a
  // distant fighter aims at.
  EXPECT_EQ(mine->GetTarget(), pair->GetFighter(1)) << "an army's current leader: its last";
  EXPECT_TRUE(mine->IsCurrentState(FighterState::Walk));

  // This hero is listed in the actor table but not placed by the layout "1", so it never fights.
  // Its entry only supplies an attack of 30: two hits take a unit of the pair from 40 to -20.
  const FighterProto knight(combat_.player->GetHero(0));
  pair->GetFighter(1)->Hurt(knight);
  pair->GetFighter(1)->Hurt(knight);
  ASSERT_TRUE(pair->GetFighter(1)->IsDead());
  EXPECT_EQ(pair->SearchTarget(mine->GetFighterPos()), pair->GetFighter(0))
      << "the dead are skipped before the army's tick drops them";
  // The player's side updates first, so the new target is chosen while the dead unit's army has
  // not yet had its tick.
  Tick();
  EXPECT_EQ(mine->GetTarget(), pair->GetFighter(0));
  EXPECT_TRUE(mine->IsCurrentState(FighterState::Walk));

  pair->GetFighter(0)->Hurt(knight);
  pair->GetFighter(0)->Hurt(knight);
  // Both units of the pair are dead but their army is still listed when the player's side updates.
  // The search has to pass over it and go on to the lone unit.
  Tick();
  EXPECT_EQ(mine->GetTarget(), lone->GetFighter(0));
  EXPECT_TRUE(mine->IsCurrentState(FighterState::Walk));
  StopFight();
}

TEST_F(FighterTest, WithoutAnEnemyLeftAFighterWaitsForTheEnemyTickThenWins) {
  Build(Side("{1, 1}", "", "1,1"), Side("{1, 1}", "{1, 1}", "1"), 4);
  Start();
  Fighter* first = FighterAt(*combat_.player, 0, 0);
  Fighter* second = FighterAt(*combat_.player, 0, 1);
  Fighter* enemy = FighterAt(*combat_.enemy, 0, 0);
  ASSERT_TRUE(first->IsCurrentState(FighterState::Walk));
  // Hurt takes just an entry, so the enemy's own hero can serve as the caster: 25 - 30 = -5 kills
  // in one hit.
  enemy->Hurt(FighterProto(combat_.enemy->GetHero(0)));
  ASSERT_TRUE(enemy->IsDead());

  // The enemy's army is still listed, but no fighter of it lives: nothing to aim at.
  first->Update();
  // A walker that finds nobody to aim at goes to Attack without a target and waits there. Victory
  // has to hold off until the enemy's side counts as defeated, which takes that side's own tick.
  EXPECT_TRUE(first->IsCurrentState(FighterState::Attack));
  EXPECT_EQ(first->GetTarget(), nullptr);
  first->Update();
  EXPECT_TRUE(first->IsCurrentState(FighterState::Attack)) << "still waiting";

  combat_.enemy->Update();
  ASSERT_TRUE(combat_.enemy->BeDefeated());
  // Only first was updated before, so second is still walking. The two calls cover both ways into
  // Victory.
  second->Update();  // walking
  first->Update();   // waiting in Attack
  for (Fighter* f : {first, second}) {
    EXPECT_TRUE(f->IsCurrentState(FighterState::Victory));
    EXPECT_EQ(Anim(f), "Victory");
    // Victory also stops the agent, so a fighter that was walking does not slide on while it
    // celebrates.
    EXPECT_FLOAT_EQ(f->Model()->Nav()->Speed(), 0);
  }
  StopFight();
}

TEST_F(FighterTest, HitsLowerTheHitPointsAndAFighterAtZeroDiesHidden) {
  Build(Side("{1, 1}", "{1, 1}", "1"), Side("{1, 1}", "", "1"), 4);
  Start();
  Fighter* enemy = FighterAt(*combat_.enemy, 0, 0);
  const FighterProto knight(combat_.player->GetHero(0));  // attack 30

  // An empty entry carries no attack value, so the hit is ignored.
  enemy->Hurt(FighterProto());  // neither a hero nor a troop entry
  EXPECT_FLOAT_EQ(enemy->mHP, 25);
  enemy->Hurt(FighterProto(combat_.player->GetTroops(0)));  // attack 10
  EXPECT_FLOAT_EQ(enemy->mHP, 15);
  // The sides are built afresh so that the next hit meets the full 25 hit points; the fighter and
  // the hero entry are then taken from the new build.
  Build(Side("{1, 1}", "{1, 1}", "1"), Side("{1, 1}", "", "1"), 4);
  Start();
  enemy = FighterAt(*combat_.enemy, 0, 0);
  const FighterProto hero(combat_.player->GetHero(0));

  enemy->Hurt(hero);
  // 25 - 30 gives -5: the hit points are not clamped at zero.
  EXPECT_FLOAT_EQ(enemy->mHP, -5);
  EXPECT_TRUE(enemy->IsDead());
  EXPECT_TRUE(enemy->IsCurrentState(FighterState::Dead));
  EXPECT_FALSE(enemy->Model()->IsActive()) << "the dead fighter's model is hidden";
  EXPECT_EQ(Anim(enemy), "");
  // A hit on a dead fighter still subtracts, -5 - 30 = -35, but it does not enter Dead a second
  // time.
  enemy->Hurt(hero);
  EXPECT_FLOAT_EQ(enemy->mHP, -35);
  EXPECT_TRUE(enemy->IsCurrentState(FighterState::Dead));
  EXPECT_FALSE(enemy->ChangeState(FighterState::Dead));

  // The army drops the dead in its tick; the side drops the empty army.
  Tick();
  EXPECT_TRUE(combat_.enemy->BeDefeated());
  StopFight();
}

TEST_F(FighterTest, ARefusedChangeRestartsNothingAndAMissingStateIsRefused) {
  Build(Side("{1, 1}", "", "1"), Side("{1, 1}", "", "1"), 6);
  Start();
  Fighter* mine = FighterAt(*combat_.player, 0, 0);
  Tick(3);
  auto* walk = static_cast<Fighter::WalkState*>(mine->GetState(FighterState::Walk));
  auto* player =
      static_cast<Ruvo::CombatLogic::Entity3DInstance*>(mine->Model())->AnimatorInstance();
  ASSERT_NE(player, nullptr);
  // The walk's time and the play count are kept so that a restart would show: starting the state
  // again would disturb them even though the state's name stayed the same.
  const float time = walk->mTime;
  const int plays = player->PlayCount();
  EXPECT_LT(time, 0);

  EXPECT_FALSE(mine->ChangeState(FighterState::Walk));
  EXPECT_EQ(walk->mTime, time);
  EXPECT_EQ(player->PlayCount(), plays);
  EXPECT_EQ(mine->CurrentState(), walk);

  // These two enum values have no state behind them. The change is refused before the current
  // state is left, so the fighter goes on walking.
  for (FighterState missing : {FighterState::AttackMove, FighterState::Hurt}) {
    EXPECT_FALSE(mine->ChangeState(missing));
    EXPECT_FALSE(mine->IsCurrentState(missing));
  }
  EXPECT_EQ(mine->CurrentState(), walk);
  StopFight();
}

TEST_F(FighterTest, EnemiesFaceTheOtherWayAndExitFightPutsEveryoneBack) {
  Build(Side("{1, 1}", "{1, 1}", "1@1"), Side("{1, 1}", "{1, 1}", "1@1"), 4);
  for (Ruvo::CombatLogic::Actor* side : {combat_.player.get(), combat_.enemy.get()}) {
    // The enemy's side is turned half way round about y so that the two sides face each other.
    const Vector3 expected = side == combat_.enemy.get() ? Vector3{0, 180, 0} : Vector3{0, 0, 0};
    Army* army = side->GetArmyInDict(side->GetBlock(0, 0));
    for (int i = 0; i < 2; ++i) {
      // The layout "1@1" puts troop 1 and hero 1 on one cell, so the army has a unit and a leader
      // to check.
      Fighter* f = i == 0 ? static_cast<Fighter*>(army->mUnits[0]) : army->mLeaders[0];
      EXPECT_EQ(f->GetBaseEuler(), expected);
      const Vector3 euler = f->Model()->Instance()->GetTransform().LocalEulerAngles();
      // The angle is read back from the model's transform, hence a tolerance instead of an exact
      // match.
      EXPECT_NEAR(euler.y, expected.y, 1e-3) << i;
    }
  }

  Start();
  Tick(20);
  Fighter* unit = FighterAt(*combat_.enemy, 0, 0, 0);
  const Vector3 moved = unit->GetFighterPos();
  EXPECT_NE(moved, unit->GetBasePosition(false)) << "the fight moved it";
  // 30 damage against at most 25 hit points kills the unit, so ExitFight has to bring back a dead
  // and hidden fighter as well as one that has moved.
  unit->Hurt(FighterProto(combat_.player->GetHero(0)));
  combat_.enemy->ExitFight();
  EXPECT_EQ(unit->GetFighterPos(), unit->GetBasePosition(false));
  EXPECT_TRUE(unit->Model()->IsActive());
  EXPECT_FALSE(unit->IsDead());
  // Leaving the fight clears what the fight set up: the state, the target and the attack skill.
  // The model returns to Idle with its agent switched off.
  EXPECT_EQ(unit->CurrentState(), nullptr);
  EXPECT_EQ(unit->GetTarget(), nullptr);
  EXPECT_EQ(unit->mAttack, nullptr);
  EXPECT_EQ(Anim(unit), "Idle");
  EXPECT_FALSE(unit->Model()->Nav()->Enabled());
  EXPECT_NEAR(unit->Model()->Instance()->GetTransform().LocalEulerAngles().y, 180, 1e-3);
  StopFight();
}

TEST_F(FighterTest, ModelsByKindAndSideAndOnlyArmTypeTwoShoots) {
  // Troop 5 shoots (arm type 2), troop 4 rides and is melee (arm type 4); hero 2 shoots.
  Build(Side("{5, 1}, {4, 1}", "{1, 1}, {2, 1}", "1@1,2@2"),
        Side("{5, 1}, {4, 1}", "{1, 1}", "1@1,2"), 4);
  struct Case {
    Ruvo::CombatLogic::Actor* side;
    int col;
    bool leader;
    const char* asset;
    bool ranged;
  };
  // Each row names a fighter on row 0 by side and column. The enemy's troops use a model with the
  // suffix _Enemy while heroes look the same on both sides, and the enemy's second cell has no
  // hero.
  const Case cases[] = {
      {combat_.player.get(), 0, false, "Units/Soldier", true},
      {combat_.player.get(), 0, true, "Heroes/Knight", false},
      {combat_.player.get(), 1, false, "Units/Soldier", false},
      {combat_.player.get(), 1, true, "Heroes/Knight", true},
      {combat_.enemy.get(), 0, false, "Units/Soldier_Enemy", true},
      {combat_.enemy.get(), 0, true, "Heroes/Knight", false},
      {combat_.enemy.get(), 1, false, "Units/Soldier_Enemy", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.asset) + " col " + std::to_string(c.col));
    Army* army = c.side->GetArmyInDict(c.side->GetBlock(0, c.col));
    Fighter* f = c.leader ? static_cast<Fighter*>(army->mLeaders.at(0)) : army->mUnits.at(0);
    EXPECT_EQ(f->Model()->mCfg->Asset, c.asset);
    EXPECT_EQ(f->Model()->GetGroup(), "Unit");
    EXPECT_EQ(f->IsRangeAttack(), c.ranged);
    EXPECT_EQ(f->mBullet != nullptr, c.ranged);
    if (f->mBullet != nullptr) {
      EXPECT_EQ(f->mBullet->mEntity->mCfg->Asset, "Effects/ArcherArrow");
      EXPECT_EQ(f->mBullet->mEntity->GetGroup(), "Effect");
      // The flight time comes from the entry's AttackTime: 0.75 for hero 2, the only shooting
      // leader here, and 0.5 for troop 5.
      EXPECT_FLOAT_EQ(f->mBullet->mDuration, c.leader ? 0.75f : 0.5f);
      EXPECT_EQ(f->mBullet->mCaster.Get(), f);
      EXPECT_FALSE(f->mBullet->mEntity->IsActive()) << "hidden while idle";
    }
  }
  StopFight();
}

TEST_F(FighterTest, UnitLayoutOffsets) {
  struct Case {
    int unitNum, index;
    Vector3 offset;
  };
  // Neighbours in a line or grid stand 0.25 apart, centred on the cell. Six units fill rows of
  // three, so index 5 is column 2 of row 1: x 0.25, z 0.125. Five units take the corners with
  // index 2 in the middle. Counts of 0 and 10 give no offset.
  const Case cases[] = {
      {2, 0, {-0.125f, 0, 0}},      {2, 1, {0.125f, 0, 0}},      {3, 0, {-0.25f, 0, 0}},
      {3, 2, {0.25f, 0, 0}},        {4, 0, {-0.125f, 0, -0.125f}}, {4, 1, {0.125f, 0, -0.125f}},
      {4, 2, {-0.125f, 0, 0.125f}}, {4, 3, {0.125f, 0, 0.125f}},  {5, 0, {-0.25f, 0, -0.25f}},
      {5, 1, {0.25f, 0, -0.25f}},   {5, 2, {0, 0, 0}},            {5, 3, {-0.25f, 0, 0.25f}},
      {5, 4, {0.25f, 0, 0.25f}},    {6, 0, {-0.25f, 0, -0.125f}}, {6, 5, {0.25f, 0, 0.125f}},
      {7, 6, {-0.25f, 0, 0.25f}},   {9, 4, {0, 0, 0}},            {9, 8, {0.25f, 0, 0.25f}},
      {9, 0, {-0.25f, 0, -0.25f}},  {1, 0, {0, 0, 0}},            {0, 3, {0, 0, 0}},
      {10, 7, {0, 0, 0}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Unit::LayoutOffset(c.unitNum, c.index), c.offset) << c.unitNum << "/" << c.index;

  // A real army of four stands in its square around its cell, the leader on the cell itself.
  Build(Side("{3, 1}", "{1, 1}", "\\n1@1"), Side("{1, 1}", "", "1"), 4);
  // The layout text starts with a line break, so row 0 is empty and the army stands on row 1,
  // column 0.
  Army* army = combat_.player->GetArmyInDict(combat_.player->GetBlock(1, 0));
  ASSERT_EQ(army->mUnits.size(), 4u);
  // The player's rows run toward -z and cells are 2 apart, so row 1 lies at z = -2.
  const Vector3 cell{0, 0, -2};
  EXPECT_EQ(army->mUnits[0]->GetFighterPos(), cell + Vector3(-0.125f, 0, -0.125f));
  EXPECT_EQ(army->mUnits[3]->GetFighterPos(), cell + Vector3(0.125f, 0, 0.125f));
  EXPECT_EQ(army->mLeaders.at(0)->GetFighterPos(), cell);
  EXPECT_EQ(army->mLeaders.at(0)->Index, -1);
  // Starting the fight fills the army's fighter list: four units and the leader make five.
  combat_.player->StartFight();
  EXPECT_EQ(army->GetFighterCount(), 5);
  EXPECT_EQ(army->GetFighter(4), army->mLeaders[0]) << "units first, then the leader";
  EXPECT_EQ(army->GetCurrentLeader(), army->mLeaders[0]);
  // The knight has 100 hit points and each hit takes 30, so three hits leave him 10 and the fourth
  // brings him to -20.
  army->mLeaders[0]->Hurt(FighterProto(combat_.player->GetHero(0)));
  army->mLeaders[0]->Hurt(FighterProto(combat_.player->GetHero(0)));
  army->mLeaders[0]->Hurt(FighterProto(combat_.player->GetHero(0)));
  army->mLeaders[0]->Hurt(FighterProto(combat_.player->GetHero(0)));
  EXPECT_EQ(army->GetCurrentLeader(), army->mUnits[3]) << "the last living unit";
  StopFight();
}

TEST_F(FighterTest, BadInitArgumentsAreRefusedClearly) {
  Build(Side("{1, 1}", "{1, 1}", "1"), Side("{1, 1}", "", "1"), 4);
  Army* army = combat_.player->GetArmyInDict(combat_.player->GetBlock(0, 0));
  // These two come straight from the pool and belong to no army, so the test itself must release
  // them at the end.
  auto* leader = framework::ReferencePool::Acquire<Leader>();
  auto* unit = framework::ReferencePool::Acquire<Unit>();
  Ruvo::CombatLogic::Troops* troops = combat_.player->GetTroops(0);
  Ruvo::CombatLogic::Hero* hero = combat_.player->GetHero(0);

  EXPECT_THAT([&] { leader->Init(troops, army, -1); },
              ::testing::ThrowsMessage<InvalidCastError>(::testing::HasSubstr("must be a Hero")));
  EXPECT_THAT([&] { unit->Init(hero, army, 0); },
              ::testing::ThrowsMessage<InvalidCastError>(::testing::HasSubstr("must be a Troops")));
  EXPECT_THAT([&] { leader->Init(hero, nullptr, -1); },
              ::testing::ThrowsMessage<NullReferenceError>(::testing::HasSubstr("army is nil")));
  // A missing entry counts as a wrong kind of entry, whereas a missing army is a null reference.
  EXPECT_THAT([&] { unit->Init(FighterProto(), army, 0); },
              ::testing::ThrowsMessage<InvalidCastError>(::testing::HasSubstr("nil")));
  // The refusals come before anything is created, so a failed Init leaves no model or army behind.
  EXPECT_EQ(leader->Model(), nullptr) << "nothing made";
  EXPECT_EQ(leader->GetArmy(), nullptr);
  EXPECT_THAT([&] { leader->GetOpposite(); },
              ::testing::ThrowsMessage<InvalidOperationError>(::testing::HasSubstr("not in an army")));
  // An army needs a troop entry; a hero alone is refused even on a free cell.
  EXPECT_THROW(Army(combat_.player.get(), nullptr, hero, combat_.player->GetBlock(1, 1)),
               NullReferenceError);
  framework::ReferencePool::Release(leader);
  framework::ReferencePool::Release(unit);
  StopFight();
}

TEST_F(FighterTest, ReleasedFightersReadAsGoneToTheirHolders) {
  Build(Side("{1, 1}", "", "1"), Side("{1, 1}", "", "1"), 4);
  Start();
  Fighter* mine = FighterAt(*combat_.player, 0, 0);
  Fighter* theirs = FighterAt(*combat_.enemy, 0, 0);
  ASSERT_EQ(mine->GetTarget(), theirs);
  Lua().Env().SetGlobal("fighter", theirs);
  Lua().Env().SetGlobal("state", theirs->CurrentState());
  // The script reads the fighter while it is alive first, which shows that the later error comes
  // from the release and not from the binding.
  EXPECT_EQ(Run("return fighter.mHP, fighter:IsCurrentState(Ruvo.CombatLogic.FighterState.Walk)")
                .at(0)
                .As<float>(),
            25);

  // Only the enemy's side is destroyed, so the player's fighter outlives its target. Its reference
  // must then read as null instead of pointing at a released object.
  combat_.enemy->Destroy();
  EXPECT_EQ(mine->GetTarget(), nullptr) << "the target was released";
  EXPECT_FALSE(mine->HasTarget());
  const auto result = Run("local ok, e = pcall(function() return fighter:IsDead() end); "
                          "return ok, tostring(e)");
  EXPECT_FALSE(result.at(0).As<bool>());
  EXPECT_THAT(result.at(1).As<std::string>(), ::testing::HasSubstr("destroyed"));
  // This destroys the enemy's side a second time, so Destroy has to accept a side that is already
  // gone.
  StopFight();
}

TEST_F(FighterTest, AProjectileFliesInItsFixedTimeAndHitsOnArrival) {
  Build(Side("{5, 1}", "", "1"), Side("{1, 1}", "", "1"), 10);
  Fighter* archer = combat_.player->GetArmyInDict(combat_.player->GetBlock(0, 0))->mUnits.at(0);
  Army* enemyArmy = combat_.enemy->GetArmyInDict(combat_.enemy->GetBlock(0, 0));
  Fighter* target = enemyArmy->mUnits.at(0);
  Bullet* bullet = archer->mBullet;
  ASSERT_NE(bullet, nullptr);
  // The caster must have hit points above zero or the projectile will not start, as the end of
  // this test shows.
  archer->mHP = 30;  // alive without a fight: nothing else moves
  ASSERT_EQ(target->GetFighterPos(), (Vector3{0, 0, 10}));

  int hits = 0, others = 0;
  bullet->Start(target, [&] { ++hits; });
  bullet->Start(target, [&] { ++others; });  // ignored: in flight
  EXPECT_TRUE(bullet->IsActive());
  EXPECT_TRUE(bullet->mEntity->IsActive());
  // Two frames of 0.125 s make 0.25 of the 0.5 s flight, so the arrow is at z = 10 * 0.5 = 5.
  // Eighths of a second are exact in floating point, which allows exact comparisons.
  for (int i = 0; i < 2; ++i) {
    Frames(1, 0.125f);
    bullet->Update();
  }
  EXPECT_EQ(bullet->mEntity->GetPosition(false), (Vector3{0, 0, 5})) << "halfway at 0.25 s";
  EXPECT_EQ(hits, 0);

  target->Model()->SetPosition({2, 0, 10}, false);  // the target moves; the flight follows
  // This brings the flight to 0.375 s; the next frame reaches exactly 0.5 s and the hit.
  Frames(1, 0.125f);
  bullet->Update();
  EXPECT_EQ(hits, 0);
  Frames(1, 0.125f);
  bullet->Update();
  EXPECT_EQ(hits, 1) << "in the tick that reaches 0.5 s";
  EXPECT_EQ(others, 0);
  // The arrow ends at the target's new place, x = 2, not where the target stood at launch.
  EXPECT_EQ(bullet->mEntity->GetPosition(false), (Vector3{2, 0, 10}));
  EXPECT_FALSE(bullet->IsActive());
  EXPECT_FALSE(bullet->mEntity->IsActive());
  EXPECT_EQ(bullet->mTarget.Get(), nullptr);
  // The flight is over and the target cleared, so another update must not call back again.
  bullet->Update();
  EXPECT_EQ(hits, 1);

  // A caster that dies in flight ends it without a hit.
  bullet->Start(target, [&] { ++hits; });
  // The caster dies after launch, so the next update ends the flight and drops the callback; the
  // count stays at 1.
  archer->mHP = 0;
  Frames(1, 0.125f);
  bullet->Update();
  EXPECT_FALSE(bullet->IsActive());
  bullet->Start(target, [&] { ++hits; });
  EXPECT_FALSE(bullet->IsActive()) << "a dead caster does not shoot";
  EXPECT_EQ(hits, 1);
  StopFight();
}

TEST_F(FighterTest, AProjectileActivatedBeforeItsModelLoadsShowsOnLoad) {
  Build(Side("{5, 1}", "", "1"), Side("{1, 1}", "", "1"), 10);
  Fighter* archer = combat_.player->GetArmyInDict(combat_.player->GetBlock(0, 0))->mUnits.at(0);
  // A second projectile is made by hand because the archer's own was already loaded by Build.
  auto* bullet = framework::ReferencePool::Acquire<Bullet>();
  bullet->Init(archer, "Effects/ArcherArrow", 1);
  // The request to show comes before there is a model. It has to be remembered and applied once
  // the frames below finish loading.
  bullet->SetActive(true);
  EXPECT_TRUE(bullet->IsActive());
  EXPECT_FALSE(bullet->mEntity->IsLoaded());
  Frames(2);
  ASSERT_TRUE(bullet->mEntity->IsLoaded());
  EXPECT_TRUE(bullet->mEntity->IsActive());
  EXPECT_NE(bullet->Renderer(), nullptr) << "the trail was found";
  // The test acquired this projectile, so it gives it back while the host is still running.
  framework::ReferencePool::Release(bullet);
  StopFight();
}

}  // namespace
}  // namespace ruvo::testing
