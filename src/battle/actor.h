#pragma once
// One side of a battle: its roster (troop and hero entries from the reference pool), its
// formations (the first is the base formation, the only one used) and the armies standing on
// the base formation's occupied cells. While the player edits, armies move, swap and merge
// through ChangeRank and DestroyArmy; in the fight the side lists its armies, ticks them, drops
// those with no fighter left and is defeated when none is left. The battle (CombatSides) says
// which side is the player's and which is the opposite.
//
//   Actor side(&combat);
//   side.Init(actorTable);           // roster, formations, one army per occupied cell
//   side.StartFight();               // every army in map order starts and joins the fight
//   side.Update();                   // once a frame; BeDefeated() once no army is left
//   side.ExitFight();
//   side.Destroy();
//
// An army is in the fight list at most once: starting again while the fight runs starts its
// fighters anew without listing it twice, and an army destroyed during a fight leaves the list.
// After Destroy the side is empty. Main thread only.
#include <memory>
#include <vector>

#include "battle/army.h"
#include "battle/army_map.h"
#include "battle/formation_owner.h"
#include "common/trackable.h"
#include "engine/math/vector3.h"
#include "script/bind/lua_value.h"

namespace Ruvo::CombatLogic {

class Block;
class CombatSides;
class Fighter;
class Formation;
class Hero;
class Troops;

class Actor : public ruvo::Trackable, public FormationOwner {
 public:
  /// A side of `combat` (not null: NullReferenceError); the lists are made by Init.
  explicit Actor(CombatSides* combat);
  ~Actor() override;
  Actor(const Actor&) = delete;
  Actor& operator=(const Actor&) = delete;

  /// Builds roster, formations and armies from the actor table `data` (null: the global table).
  void Init(const ruvo::bind::LuaTable& data);
  /// Tears the side down: fight list, armies, formations, then the roster entries.
  void Destroy();
  /// Troop entry `id`, or null when `id` is not a position of the list.
  Troops* GetTroops(int id) const;
  /// Hero entry `id`, or null when `id` is not a position of the list.
  Hero* GetHero(int id) const;
  /// Formation `index`, or null when there is no such formation.
  Formation* GetBaseFormation(int index = 0) const;
  /// Lists every army in map order for the fight (once) with its fighters, starting none.
  void EnlistArmies();
  /// Lists the armies if they are not yet, then starts every army in map order.
  void StartFight();
  /// Stops every army in map order and empties the fight list.
  void ExitFight();
  /// Ticks the fight list from the last army to the first, dropping armies left without fighters.
  void Update();
  /// True when no army is left in the fight.
  bool BeDefeated() const { return mBattleArmies.empty(); }
  /// The armies still fighting.
  const std::vector<Army*>& GetBattleArmyArray() const { return mBattleArmies; }
  /// Changes every fighter of the fighting armies to Victory.
  void GoVictory();
  /// True when this is the battle's player side.
  bool IsPlayer() const override;
  /// True once the base formation and every army in map order are shown.
  bool LoadFinished() const;
  /// World position of row `i`, column `j` of the base formation.
  ruvo::engine::Vector3 GetArmyBasePosition(int i, int j) const;
  /// The army on `block`, or null.
  Army* GetArmyInDict(const Block* block) const { return mArmyDic.Find(block); }
  /// Empties the army's cell, drops its map entry (and its place in the fight) and destroys it.
  void DestroyArmy(Army* army);
  /// The base formation's cell at `row`, `col`; logs "out of range:[{0}][{1}]" and gives null
  /// beyond the grid; a negative row or column is an ArgumentOutOfRangeError.
  Block* GetBlock(int row, int col) const;
  /// Moves `src` to `dstBlock`, swapping with the army there if any; logs an error and changes
  /// nothing for a null cell.
  void ChangeRank(Block* dstBlock, Army* src);
  /// The nearest current leader of the fighting armies, the earlier army's on a tie; null when
  /// no army has a living fighter.
  Fighter* GetFighterByNearest(ruvo::engine::Vector3 pos) const;

  /// The battle, or null after Destroy.
  CombatSides* Combat() const { return combat_; }
  /// The other side of the battle, or null.
  Actor* Opposite() const;

  // FormationOwner
  const FormationBoard* CurrentBoard() const override;
  int TroopsCount() const override { return static_cast<int>(mTroops.size()); }
  int HeroCount() const override { return static_cast<int>(mHeros.size()); }

  std::vector<Troops*> mTroops;
  std::vector<Hero*> mHeros;
  std::vector<std::unique_ptr<Formation>> mFormations;
  std::vector<Army*> mBattleArmies;
  ArmyMap mArmyDic;

 private:
  Formation& Base(const char* operation) const;
  void ReleaseRoster() noexcept;

  CombatSides* combat_ = nullptr;
};

}  // namespace Ruvo::CombatLogic
