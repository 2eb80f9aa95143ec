// The battle controller: it loads the level and both sides from GameCfg.CombatInfo and puts the
// camera at the Top pose, the player edits with the pointer fed through the engine's input (a
// ray cast against the grid's tiles picks the army up, a release drops it to merge, move, swap
// or return), the fight runs to an outcome whose form opens once, and bad configuration gets a
// clear error with the battle left Idle.
#include "battle/combat.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "battle/army.h"
#include "battle/block.h"
#include "battle/fighter.h"
#include "battle/unit.h"
#include "common/errors.h"
#include "engine/camera.h"
#include "engine/game_object.h"
#include "engine/input/input.h"
#include "engine/math/vector2.h"
#include "engine/transform.h"
#include "fight_test_host.h"

namespace ruvo::testing {
namespace {

using engine::Vector2;
using engine::Vector3;
using framework::LogLevel;
using Ruvo::CombatLogic::Actor;
using Ruvo::CombatLogic::Army;
using Ruvo::CombatLogic::Combat;
using Ruvo::CombatLogic::CombatState;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

class CombatTest : public FightHostFixture {
 protected:
  void SetUp() override {
    StartFightHost();
    // Tiles pickable by the ray on a child of the root, which the cell names "row_col".
    WritePackaged("Assets/BundleResources/Prefabs/grid.prefab", R"({"name": "grid",
      "children": [{"name": "Tile", "layer": 8,
                    "components": [{"type": "BoxCollider", "size": [1.8, 0.1, 1.8]}]}]})");
    UseArenaLevel();
    Run(R"(
      opened = {}
      UI = { Open = function(name) opened[#opened + 1] = name end,
             Close = function() end, CloseAll = function() end }
    )");
  }

  /// Sets the combat info: level `level`, a roster and a layout.
  void Info(int level, const std::string& troops, const std::string& layout) {
    Run("GameCfg.CombatInfo = { passlevel = " + std::to_string(level) +
        ", Actors = { { troops = {" + troops + "}, heros = {}, formations = { { array = \"" +
        layout + "\" } } } } }");
  }

  /// Inits the battle and runs frames until it has loaded.
  void Load(const std::string& troops, const std::string& layout) {
    Info(3, troops, layout);
    combat_->Init();
    for (int i = 0; i < 20 && !combat_->LoadFinished(); ++i) Frames(1);
    ASSERT_EQ(combat_->State(), CombatState::Loaded);
  }

  /// The screen point of the player's cell `row`, `col`.
  Vector2 Screen(int row, int col) {
    const Vector3 world = combat_->Player()->GetArmyBasePosition(row, col);
    const Vector3 s = combat_->Camera()->Camera()->WorldToScreenPoint(world);
    return {s.x, s.y};
  }

  /// One frame, then the controller's input and tick, as the scripts call them.
  void Step() {
    Frames(1);
    combat_->InputUpdate();
    combat_->Update();
  }

  /// Presses at `from`, drags over two frames and releases at `to`.
  void DragDrop(Vector2 from, Vector2 to) {
    engine::Input& input = engine_->GetInput();
    input.Press(from);
    Step();
    input.Move({(from.x + to.x) / 2, (from.y + to.y) / 2});
    Step();
    input.Move(to);
    Step();
    input.Release(to);
    Step();
  }

  Army* ArmyAt(int row, int col) {
    return combat_->Player()->GetArmyInDict(combat_->Player()->GetBlock(row, col));
  }

  /// Strikes every fighter of `side` down with its own entry's attack.
  static void KillAll(Actor& side) {
    for (Army* army : side.GetBattleArmyArray()) {
      for (Ruvo::CombatLogic::Fighter* f : army->mFighters) {
        while (!f->IsDead()) f->Hurt(army->mTroops);
      }
    }
  }

  std::vector<std::string> Opened() {
    return Split(Run("return table.concat(opened, ',')").at(0).As<std::string>());
  }

  static std::vector<std::string> Split(const std::string& s) {
    std::vector<std::string> out;
    std::string cur;
    for (char c : s) {
      if (c == ',') {
        out.push_back(cur);
        cur.clear();
      } else {
        cur += c;
      }
    }
    if (!cur.empty()) out.push_back(cur);
    return out;
  }

  void TearDown() override {
    combat_->Destroy();
    combat_.reset();
    StopHost();
  }

  std::unique_ptr<Combat> combat_ = std::make_unique<Combat>();
};

TEST_F(CombatTest, StartingTooEarlyIsRefusedAndBadConfigurationLeavesTheBattleIdle) {
  EXPECT_FALSE(combat_->CombatStart());
  EXPECT_TRUE(log_.Contains(LogLevel::Error, "Combat is not ready when Call CombatStart"));

  try {
    combat_->Init();
    ADD_FAILURE() << "no CombatInfo accepted";
  } catch (const std::exception& e) {
    EXPECT_THAT(e.what(), HasSubstr("CombatInfo"));
  }
  EXPECT_EQ(combat_->State(), CombatState::Idle);

  Info(99, "{1, 1}", "1");
  EXPECT_ANY_THROW(combat_->Init());
  EXPECT_TRUE(log_.Contains(LogLevel::Error, "passid:99 is null in config"));
  EXPECT_EQ(combat_->State(), CombatState::Idle);
  EXPECT_EQ(combat_->Player(), nullptr);

  Info(3, "{1, 1}", "1");
  combat_->Init();
  EXPECT_EQ(combat_->State(), CombatState::Loading);
  log_.Clear();
  EXPECT_FALSE(combat_->CombatStart()) << "still loading";
  EXPECT_TRUE(log_.Contains(LogLevel::Error, "Combat is not ready when Call CombatStart"));
  log_.Clear();
}

TEST_F(CombatTest, LoadsBothSidesAlikeAndPutsTheCameraAtTheTopPose) {
  Load("{2, 1}, {1, 1}, {6, 1}", "1,,2\\n,3");
  const Vector3 cam = combat_->Camera()->Camera()->GetGameObject().GetTransform().LocalPosition();
  EXPECT_EQ(cam, (Vector3{0, 14, -3}));
  for (Actor* side : {combat_->Player(), combat_->Enemy()}) {
    EXPECT_EQ(side->mArmyDic.Size(), 3u);
    for (auto [r, c] : {std::pair{0, 0}, {0, 2}, {1, 1}}) {
      EXPECT_NE(side->GetArmyInDict(side->GetBlock(r, c)), nullptr) << r << "," << c;
    }
  }
  EXPECT_TRUE(combat_->IsPlayer(combat_->Player()));
  EXPECT_EQ(combat_->GetOpposite(combat_->Player()), combat_->Enemy());
  EXPECT_EQ(combat_->GetOpposite(combat_->Enemy()), combat_->Player());
}

TEST_F(CombatTest, DraggingMergesMovesSwapsAndReturnsArmies) {
  // [0,0] and [0,1]: troop 2 star 1 twice; [0,2]: troop 1.
  Load("{2, 1}, {2, 1}, {1, 1}", "1,2,3");
  Army* first = ArmyAt(0, 0);
  Army* second = ArmyAt(0, 1);
  Army* third = ArmyAt(0, 2);

  // Outside editing the pointer is ignored.
  DragDrop(Screen(0, 0), Screen(0, 1));
  EXPECT_EQ(ArmyAt(0, 0), first);
  EXPECT_EQ(second->mTroops->Star, 1);

  combat_->EnterCombat();
  ASSERT_EQ(combat_->State(), CombatState::Editing);

  // A drop outside the grid returns the army to its cell.
  DragDrop(Screen(0, 2), {1, 1});
  EXPECT_EQ(ArmyAt(0, 2), third);
  EXPECT_EQ(third->GetPosition(), third->GetBasePosition());
  EXPECT_EQ(combat_->DragArmy(), nullptr);

  // A drop on its own cell puts it back.
  DragDrop(Screen(0, 2), Screen(0, 2));
  EXPECT_EQ(ArmyAt(0, 2), third);
  EXPECT_EQ(third->GetPosition(), third->GetBasePosition());

  // Equal armies merge: the target rises, the dragged one goes and its cell empties.
  DragDrop(Screen(0, 0), Screen(0, 1));
  EXPECT_EQ(ArmyAt(0, 0), nullptr);
  EXPECT_EQ(ArmyAt(0, 1), second);
  EXPECT_EQ(second->mTroops->Star, 2);
  EXPECT_EQ(combat_->Player()->mArmyDic.Size(), 2u);

  // To an empty cell: a move.
  DragDrop(Screen(0, 2), Screen(2, 0));
  EXPECT_EQ(ArmyAt(0, 2), nullptr);
  EXPECT_EQ(ArmyAt(2, 0), third);
  EXPECT_EQ(third->GetPosition(), combat_->Player()->GetArmyBasePosition(2, 0));

  // Onto an army that cannot merge with it: a swap.
  DragDrop(Screen(2, 0), Screen(0, 1));
  EXPECT_EQ(ArmyAt(0, 1), third);
  EXPECT_EQ(ArmyAt(2, 0), second);
  EXPECT_EQ(combat_->Enemy()->mArmyDic.Size(), 3u) << "the enemy's grid is not edited";
}

TEST_F(CombatTest, TheFightEndsInTheOutcomeFormOpenedOnce) {
  struct Case {
    const char* name;
    bool killPlayer;
    bool killEnemy;
    const char* form;
  };
  for (const Case& c : {Case{"enemy beaten", false, true, "CombatWin"},
                        Case{"player beaten", true, false, "CombatLose"},
                        Case{"both in one frame", true, true, "CombatWin"}}) {
    SCOPED_TRACE(c.name);
    combat_ = std::make_unique<Combat>();
    Run("opened = {}");
    Load("{1, 1}, {5, 1}", "1,2");
    ASSERT_TRUE(combat_->CombatStart());
    combat_->EnterCombat();
    EXPECT_EQ(combat_->State(), CombatState::Started) << "no editing during the fight";
    Step();
    EXPECT_EQ(combat_->Player()->GetBattleArmyArray().size(), 2u);
    EXPECT_EQ(combat_->Enemy()->GetBattleArmyArray().size(), 2u) << "neither side wins at start";
    if (c.killPlayer) KillAll(*combat_->Player());
    if (c.killEnemy) KillAll(*combat_->Enemy());
    Step();
    EXPECT_EQ(combat_->State(), CombatState::Finished);
    for (int i = 0; i < 70; ++i) Step();
    EXPECT_THAT(Opened(), ElementsAre(c.form));
    const Vector3 cam =
        combat_->Camera()->Camera()->GetGameObject().GetTransform().LocalPosition();
    EXPECT_EQ(cam, (Vector3{0, 9, -9})) << "the camera glides on to the Battle pose";
    combat_->EnterCombat();
    EXPECT_EQ(combat_->State(), CombatState::Editing);
    combat_->Destroy();
  }
}

TEST_F(CombatTest, LeavingTheFightPutsEveryArmyAndTheCameraBackAndADestroyedBattleRefuses) {
  Load("{1, 1}, {5, 1}", "1,2");
  ASSERT_TRUE(combat_->CombatStart());
  for (int i = 0; i < 40; ++i) Step();
  Army* sword = ArmyAt(0, 0);
  ASSERT_NE(sword->GetFighter(0)->GetFighterPos(), sword->GetBasePosition()) << "it walked";
  KillAll(*combat_->Player());
  Step();
  ASSERT_EQ(combat_->State(), CombatState::Finished);

  combat_->ExitCombat();
  EXPECT_EQ(combat_->State(), CombatState::Loaded);
  EXPECT_EQ(combat_->Camera()->Camera()->GetGameObject().GetTransform().LocalPosition(),
            (Vector3{0, 14, -3}));
  Frames(1);
  for (auto [r, c] : {std::pair{0, 0}, {0, 1}}) {
    Army* army = ArmyAt(r, c);
    ASSERT_NE(army, nullptr);
    EXPECT_EQ(army->mUnits.at(0)->GetFighterPos(), army->GetBasePosition()) << r << "," << c;
  }

  // Loading again after a start stops the per-frame fight.
  ASSERT_TRUE(combat_->CombatStart());
  EXPECT_TRUE(combat_->LoadFinished());
  EXPECT_EQ(combat_->State(), CombatState::Loaded);

  ASSERT_TRUE(combat_->CombatStart());
  combat_->Destroy();
  EXPECT_EQ(combat_->State(), CombatState::Started) << "Destroy leaves the state";
  EXPECT_THROW(combat_->CombatStart(), InvalidOperationError);
  combat_->Update();
  combat_->InputUpdate();
  combat_->ExitCombat();
  EXPECT_EQ(combat_->Player(), nullptr);
}

TEST_F(CombatTest, ScriptsDriveTheBattleAndHandlesOfADestroyedBattleFail) {
  Info(3, "{1, 1}", "1");
  const auto r = Run(R"(
    local CL = Ruvo.CombatLogic
    local combat = CL.Combat()
    assert(combat.State == CL.CombatState.Idle)
    combat:Init()
    local side = combat.mPlayer
    local made = CL.Actor(combat)
    return combat.State, combat:IsPlayer(side), combat:GetOpposite(side) == combat.mEnemy,
           side.Combat == combat, made.Combat == combat, combat:GetPassLevelControl() ~= nil
  )");
  EXPECT_EQ(r.at(0).As<int>(), static_cast<int>(CombatState::Loading));
  for (int i = 1; i <= 5; ++i) EXPECT_TRUE(r.at(i).As<bool>()) << i;

  Lua().Env().SetGlobal("combat", combat_.get());
  Load("{1, 1}", "1");
  Run("army = combat.mPlayer:GetArmyInDict(combat.mPlayer:GetBlock(0, 0)) side = combat.mPlayer");
  combat_->Destroy();
  const auto after = Run(R"(
    local ok1, e1 = pcall(function() return army:GetFighterCount() end)
    local ok2, e2 = pcall(function() return side:BeDefeated() end)
    return ok1, tostring(e1), ok2, tostring(e2)
  )");
  EXPECT_FALSE(after.at(0).As<bool>());
  EXPECT_THAT(after.at(1).As<std::string>(), HasSubstr("destroyed"));
  EXPECT_FALSE(after.at(2).As<bool>());
  EXPECT_THAT(after.at(3).As<std::string>(), HasSubstr("destroyed"));
}

}  // namespace
}  // namespace ruvo::testing
