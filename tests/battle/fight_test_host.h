#pragma once
// The headless host set up for fights: small unit, hero, arrow and tile models, a data table
// of troops and heroes, and a battle of two sides whose grids lie on one board. Each side is
// built from its own actor table; a tick updates the player's side, then the enemy's, then
// runs one frame.
#include <memory>
#include <optional>
#include <string>

#include "battle/actor.h"
#include "battle/army.h"
#include "battle/combat_sides.h"
#include "battle/fighter.h"
#include "battle/formation_owner.h"
#include "entity/entity_test_host.h"

namespace ruvo::testing {

// Troops: 1 a lone swordsman (HP 25, range 1.5), 2 -> 3 a pair growing to four, 4 a mounted
// archer (arm type 4), 5 a lone archer (arm type 2, flight 0.5 s), 6 a block of nine. Heroes: 1
// a knight (attack 30, HP 100), 2 an archer hero.
inline constexpr const char* kFightData = R"(
  local function row(arm, units, nextLevel, hp, range)
    return { Asset = "Units/Soldier", ArmType = arm, Speed = 2, Attack = 10, AttackRange = range,
             AttackSpeed = 1, HP = hp, AttackTime = 0.5, UnitNum = units, NextLevel = nextLevel }
  end
  local team = {
    [1] = row(1, 1, -1, 25, 1.5), [2] = row(1, 2, 3, 40, 1.5), [3] = row(1, 4, -1, 50, 1.5),
    [4] = row(4, 1, -1, 30, 1.5), [5] = row(2, 1, -1, 30, 6), [6] = row(1, 9, -1, 60, 1.5),
  }
  local hero = {
    [1] = { Asset = "Heroes/Knight", ArmType = 1, Speed = 2, Attack = 30, AttackRange = 1.5,
            AttackSpeed = 1, HP = 100, AttackTime = 0 },
    [2] = { Asset = "Heroes/Knight", ArmType = 2, Speed = 2, Attack = 20, AttackRange = 6,
            AttackSpeed = 1, HP = 80, AttackTime = 0.75 },
  }
  DATA = { Get = function(name, i) return ({ team = team, hero = hero })[name][i] end }
)";

// The battle as the sides see it: which side is the player's and the level's board.
class TestCombat : public Ruvo::CombatLogic::CombatSides {
 public:
  using Actor = Ruvo::CombatLogic::Actor;

  TestCombat() : player(std::make_unique<Actor>(this)), enemy(std::make_unique<Actor>(this)) {}

  bool IsPlayer(const Actor* actor) const override { return actor == player.get(); }
  Actor* GetOpposite(const Actor* actor) const override {
    return actor == player.get() ? enemy.get() : player.get();
  }
  const Ruvo::CombatLogic::FormationBoard* CurrentBoard() const override { return &board; }

  // 3 x 3 cells 2 apart; the player's row 0 at z 0 (rows toward -z), the enemy's at z `gap`.
  Ruvo::CombatLogic::FormationBoard board{{3, 3}, {2, 2}, {0, 0, 0}, {0, 0, 4}};
  std::unique_ptr<Actor> player;
  std::unique_ptr<Actor> enemy;
};

class FightHostFixture : public EntityHostFixture {
 protected:
  void StartFightHost() {
    constexpr const char* kUnit = R"({"name": "%s",
      "components": [{"type": "NavMeshAgent", "speed": 2},
                     {"type": "GPUInstancedAnimationPlayer",
                      "animations": "Idle 1 loop; Run 0.6 loop; Attack 0.8; Victory 1.5; Dead 1"}]})";
    WritePackaged("Assets/BundleResources/Prefabs/Units/Soldier.prefab", Named(kUnit, "Soldier"));
    WritePackaged("Assets/BundleResources/Prefabs/Units/Soldier_Enemy.prefab",
                  Named(kUnit, "Soldier_Enemy"));
    WritePackaged("Assets/BundleResources/Prefabs/Heroes/Knight.prefab", R"({"name": "Knight",
      "components": [{"type": "NavMeshAgent", "speed": 2},
                     {"type": "Animator", "states": "Idle 1 loop; Run 0.5 loop; Attack 1; Victory 1; Dead 1"}]})");
    WritePackaged("Assets/BundleResources/Prefabs/Effects/ArcherArrow.prefab",
                  R"({"name": "ArcherArrow", "components": [{"type": "TrailRenderer"}]})");
    WritePackaged("Assets/BundleResources/Prefabs/grid.prefab",
                  R"({"name": "grid", "children": [{"name": "Tile"}]})");
    StartEntityHost();
    Run(kFightData);
  }

  /// Level 3, the model "Arena" with a camera: a 3 x 3 grid of 2-unit cells per side; and the
  /// battle camera's two poses in GameCfg, as a battle's configuration gives them.
  void UseArenaLevel() {
    WritePackaged("Assets/BundleResources/Prefabs/Arena.prefab", R"({"name": "Arena",
      "children": [{"name": "Eye", "components": [{"type": "Camera", "fieldOfView": 60}]}]})");
    Run(R"(
      local teamGet = DATA.Get
      levels = { [3] = { Asset = "Arena", BoardSize = { x = 2, y = 2 },
                         LeftPos = { x = -2, y = 0, z = -1 }, RightPos = { x = -2, y = 0, z = 1 },
                         ChessSize = { x = 3, y = 3 } } }
      DATA.Get = function(name, i)
        if name == "passlevel" then return levels[i] end
        return teamGet(name, i)
      end
      GameCfg = {
        CombatCameraPos = { Top = { { x = 0, y = 14, z = -3 }, { x = 90, y = 0, z = 0 } },
                            Battle = { { x = 0, y = 9, z = -9 }, { x = 45, y = 0, z = 0 } } },
      }
    )");
  }

  /// An actor table: troop and hero entries ("{1, 1}, {2, 1}") and the layout text.
  bind::LuaTable Side(const std::string& troops, const std::string& heroes,
                      const std::string& layout) {
    return Run("return { troops = {" + troops + "}, heros = {" + heroes +
               "}, formations = { { array = \"" + layout + "\" } } }")
        .at(0)
        .AsTable();
  }

  /// Builds both sides, with the enemy's row 0 at z `gap`, and shows their models.
  void Build(const bind::LuaTable& player, const bind::LuaTable& enemy, float gap) {
    combat_.board.RightPos = {0, 0, gap};
    combat_.player->Init(player);
    combat_.enemy->Init(enemy);
    Frames(2);
    ASSERT_TRUE(combat_.player->LoadFinished());
    ASSERT_TRUE(combat_.enemy->LoadFinished());
  }

  /// Starts the fight with both sides listed before any fighter's state starts.
  void Start() {
    combat_.player->EnlistArmies();
    combat_.enemy->EnlistArmies();
    combat_.player->StartFight();
    combat_.enemy->StartFight();
  }

  /// One battle tick and one frame of `seconds` (default: the fixed step).
  void Tick(int n = 1, float seconds = 0) {
    for (int i = 0; i < n; ++i) {
      combat_.player->Update();
      combat_.enemy->Update();
      Frames(1, seconds);
    }
  }

  /// Fighter `i` of the army on cell `row`, `col` of `side`.
  static Ruvo::CombatLogic::Fighter* FighterAt(Ruvo::CombatLogic::Actor& side, int row, int col,
                                              int i = 0) {
    Ruvo::CombatLogic::Army* army = side.GetArmyInDict(side.GetBlock(row, col));
    return army ? army->GetFighter(i) : nullptr;
  }

  /// Destroys both sides, then stops the host.
  void StopFight() {
    combat_.player->Destroy();
    combat_.enemy->Destroy();
    StopHost();
  }

  TestCombat combat_;

 private:
  static std::string Named(const char* format, const char* name) {
    std::string s(format);
    s.replace(s.find("%s"), 2, name);
    return s;
  }
};

}  // namespace ruvo::testing
