#pragma once
// One army: the units of one troop entry and, when its cell names a hero, one leader, standing
// on one cell of its side's base formation. The army creates its fighters (each showing its
// model at its place) at construction, hands them to the fight between StartFight and
// ExitFight, drops the dead ones in its tick, and answers the fighters' target searches.
//
//   Army army(&side, troops, hero, &cell);   // units 0 .. UnitNum - 1, then the leader
//   army.StartFight();                        // mFighters: the units in order, then the leader
//   army.Update();                            // ticks from the last fighter, drops the dead
//   if (other.CanLevelUp(&army)) other.LevelUp(&army);   // a merge; the caller destroys army
//
// Fighters come from the reference pool and go back to it in Destroy (which the destructor
// runs when it has not been). After Destroy the army is empty and refuses what needs its side,
// entries or cell with an InvalidOperationError. Main thread only.
#include <vector>

#include "battle/hero.h"
#include "battle/troops.h"
#include "common/trackable.h"
#include "engine/math/vector3.h"

namespace Ruvo::CombatLogic {

class Actor;
class Block;
class Fighter;
class Leader;
class Unit;

class Army : public ruvo::Trackable {
 public:
  /// The army of `troops` (and `hero`, or null) on `block` of `owner`; `owner`, `troops` and
  /// `block` must not be null (NullReferenceError).
  Army(Actor* owner, Troops* troops, Hero* hero, Block* block);
  ~Army() override;
  Army(const Army&) = delete;
  Army& operator=(const Army&) = delete;

  /// Forgets cell, entries and side and releases every fighter to the pool.
  void Destroy();
  /// Lists the fighters for the fight without starting them (hit points full, no target), so
  /// that both sides can be searched before any fighter's state starts.
  void EnlistFighters();
  /// Lists the units in order, then the leader, starting each as it is listed.
  void StartFight();
  /// Empties the fight list and stops every leader, then every unit.
  void ExitFight();
  /// Ticks the fighters from the last to the first, dropping each that is dead.
  void Update();
  /// True when no fighter is left in the fight.
  bool IsAllDead() const { return mFighters.empty(); }
  /// Fighters left in the fight.
  int GetFighterCount() const { return static_cast<int>(mFighters.size()); }
  /// Fighter `i` of the fight, or null when `i` is not one.
  Fighter* GetFighter(int i) const;
  /// The living fighter nearest to `pos`, the earlier one on a tie; null when none lives.
  Fighter* SearchTarget(ruvo::engine::Vector3 pos) const;
  /// Changes every fighter of the fight to Victory.
  void GoVictory();
  /// The side opposite the army's, or null.
  Actor* GetOpposite() const;
  /// True once every unit, then every leader, has its model shown.
  bool LoadFinished() const;
  /// The cell's position.
  ruvo::engine::Vector3 GetBasePosition() const;
  /// The army's reference point.
  ruvo::engine::Vector3 GetPosition() const { return mPos; }
  /// Moves the reference point to `pos` and re-places the fighters, keeping their offsets.
  void DragPosition(ruvo::engine::Vector3 pos);
  /// Moves the reference point back to the cell and re-places the fighters, offsets anew.
  void ResetBasePosition();
  /// The troop entry's planned unit count.
  int GetTroopsUnitCount() const;
  /// The last fighter of the fight that is not dead; null when none (always outside a fight).
  Fighter* GetCurrentLeader() const;
  /// True when both entries have the same id and star and this one can still rise.
  bool CanLevelUp(const Army* replace) const;
  /// Merges `replace` into this army: the entry rises and the units follow its new count.
  void LevelUp(Army* replace);

  /// The cell the army stands on; null after Destroy.
  Block* GetBlock() const { return block_; }
  /// Moves the army's record to `block` (not null); the fighters are not re-placed.
  void SetBlock(Block* block);
  /// True when the army's side is the player's.
  bool IsPlayer() const;
  /// The side, or null after Destroy.
  Actor* Owner() const { return mOwner; }

  std::vector<Fighter*> mFighters;
  Actor* mOwner = nullptr;
  Troops* mTroops = nullptr;
  Hero* mHero = nullptr;
  std::vector<Unit*> mUnits;
  std::vector<Leader*> mLeaders;
  ruvo::engine::Vector3 mPos{0, 0, 0};

 private:
  Troops& Entry(const char* operation) const;
  Unit* MakeUnit(int index);

  Block* block_ = nullptr;
};

}  // namespace Ruvo::CombatLogic
