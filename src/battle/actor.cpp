/*
 * Holds one side of a battle: its troops, heroes, formations and the armies standing on the cells
 * of the first formation. Init builds these from a Lua table, and the fight then goes through
 * StartFight, repeated Update calls and ExitFight. The army map owns the armies and is keyed by
 * cell address, while the list of fighting armies only borrows them. Troops and heroes come from a
 * reference pool and go back to it when the side is destroyed.
 */
#include "battle/actor.h"

#include <algorithm>
#include <limits>
#include <string>
#include <utility>

#include "battle/block.h"
#include "battle/combat_sides.h"
#include "battle/fighter.h"
#include "battle/formation.h"
#include "battle/hero.h"
#include "battle/lua_data.h"
#include "battle/troops.h"
#include "common/errors.h"
#include "framework/log/log.h"
#include "framework/pool/reference_pool.h"

namespace Ruvo::CombatLogic {

namespace fw = ruvo::framework;
using ruvo::bind::LuaTable;
using ruvo::bind::LuaValue;
using ruvo::engine::Vector3;

namespace {

// Calls `each(element, k - 1)` for every element k of the list at `path` that is a table.
template <class F>
void ForEachTable(const LuaTable& data, const char* path, F each) {
  // A missing list means no calls. Elements that are not tables are skipped but still use up an
  // index: {a, 5, b} gives a with 0 and b with 2.
  const LuaTable list = LuaData::Table(path, data);
  if (list.IsNil()) return;
  const std::size_t n = list.Length();
  for (std::size_t k = 1; k <= n; ++k) {
    const LuaValue element = list.Get<LuaValue>(static_cast<std::int64_t>(k));
    if (element.Type() != LUA_TTABLE) continue;
    each(element.AsTable(), static_cast<int>(k - 1));
  }
}

template <class T, class F>
T* Pooled(F init) {
  // If `init` throws, the entry goes back to the pool before the exception travels on; otherwise
  // the caller has to release it.
  T* entry = fw::ReferencePool::Acquire<T>();
  try {
    init(*entry);
  } catch (...) {
    fw::ReferencePool::TryRelease(entry);
    throw;
  }
  return entry;
}

}  // namespace

Actor::Actor(CombatSides* combat) : combat_(combat) {
  if (combat == nullptr) throw ruvo::NullReferenceError("an Actor needs its battle (Combat).");
}

Actor::~Actor() { Destroy(); }

bool Actor::IsPlayer() const { return combat_ != nullptr && combat_->IsPlayer(this); }

Actor* Actor::Opposite() const { return combat_ ? combat_->GetOpposite(this) : nullptr; }

const FormationBoard* Actor::CurrentBoard() const {
  return combat_ ? combat_->CurrentBoard() : nullptr;
}

void Actor::Init(const LuaTable& data) {
  if (combat_ == nullptr) throw ruvo::InvalidOperationError("Actor.Init: the side is destroyed.");
  // A second Init starts from nothing.
  CombatSides* combat = combat_;
  // Destroy clears combat_, hence the copy saved before and put back after.
  Destroy();
  combat_ = combat;

  ForEachTable(data, "troops", [&](const LuaTable& element, int index) {
    mTroops.push_back(Pooled<Troops>([&](Troops& t) { t.Init(element, index); }));
  });
  ForEachTable(data, "heros", [&](const LuaTable& element, int) {
    mHeros.push_back(Pooled<Hero>([&](Hero& h) { h.Init(element); }));
  });
  ForEachTable(data, "formations", [&](const LuaTable& element, int) {
    mFormations.push_back(std::make_unique<Formation>(this, element));
  });

  // Troops and heroes must be loaded by now, since cells refer to them by list position. Only the
  // first formation gets armies.
  Formation& base = Base("Init");
  for (int row = 0; row < base.MaxRow(); ++row) {
    for (int col = 0; col < base.MaxCol(); ++col) {
      Block& cell = base.At(row, col);
      // A negative troop id marks a cell without an army, and a negative hero id below an army
      // without a hero. An id past the end throws: with 3 troops, id 3 is already out of range.
      if (cell.TroopsId < 0) continue;
      Troops* troops = GetTroops(cell.TroopsId);
      if (troops == nullptr)
        throw ruvo::ArgumentOutOfRangeError(
            "Actor.Init: cell [" + std::to_string(row) + "][" + std::to_string(col) +
            "] names troop " + std::to_string(cell.TroopsId) + " of " +
            std::to_string(mTroops.size()) + ".");
      Hero* hero = nullptr;
      if (cell.HeroID >= 0) {
        hero = GetHero(cell.HeroID);
        if (hero == nullptr)
          throw ruvo::ArgumentOutOfRangeError(
              "Actor.Init: cell [" + std::to_string(row) + "][" + std::to_string(col) +
              "] names hero " + std::to_string(cell.HeroID) + " of " +
              std::to_string(mHeros.size()) + ".");
      }
      mArmyDic.Add(&cell, std::make_unique<Army>(this, troops, hero, &cell));
    }
  }
}

void Actor::Destroy() {
  // The order follows who points to whom: first the borrowed list, then the armies, then the
  // formations whose cells they stand on, and last the troops and heroes they were built with.
  // Every container ends empty, so a second call, such as the destructor's, finds nothing left to
  // free.
  mBattleArmies.clear();
  for (auto& entry : mArmyDic.TakeAll()) entry.second.reset();  // in map order
  for (auto& formation : mFormations)
    if (formation) formation->Destroy();
  mFormations.clear();
  combat_ = nullptr;
  ReleaseRoster();
}

void Actor::ReleaseRoster() noexcept {
  for (Troops*& t : mTroops)
    if (t != nullptr) fw::ReferencePool::TryRelease(std::exchange(t, nullptr));
  mTroops.clear();
  for (Hero*& h : mHeros)
    if (h != nullptr) fw::ReferencePool::TryRelease(std::exchange(h, nullptr));
  mHeros.clear();
}

// `operation` is the caller's name, used only in the error text.
Formation& Actor::Base(const char* operation) const {
  if (mFormations.empty() || !mFormations.front())
    throw ruvo::InvalidOperationError(std::string("Actor.") + operation +
                                      ": the side has no formation.");
  return *mFormations.front();
}

Troops* Actor::GetTroops(int id) const {
  return id >= 0 && static_cast<std::size_t>(id) < mTroops.size() ? mTroops[id] : nullptr;
}

Hero* Actor::GetHero(int id) const {
  return id >= 0 && static_cast<std::size_t>(id) < mHeros.size() ? mHeros[id] : nullptr;
}

Formation* Actor::GetBaseFormation(int index) const {
  return index >= 0 && static_cast<std::size_t>(index) < mFormations.size()
             ? mFormations[index].get()
             : nullptr;
}

void Actor::EnlistArmies() {
  for (const auto& entry : mArmyDic.Entries()) {
    Army* army = entry.second.get();
    // The search keeps an army from being listed twice when this is called again; EnlistFighters
    // runs on each army either way.
    if (std::find(mBattleArmies.begin(), mBattleArmies.end(), army) == mBattleArmies.end())
      mBattleArmies.push_back(army);
    army->EnlistFighters();
  }
}

void Actor::StartFight() {
  // All armies are enlisted before the first one starts, so none starts while another of this side
  // is still missing from the list.
  EnlistArmies();
  for (const auto& entry : mArmyDic.Entries()) entry.second->StartFight();
}

void Actor::ExitFight() {
  for (const auto& entry : mArmyDic.Entries()) entry.second->ExitFight();
  mBattleArmies.clear();
}

void Actor::Update() {
  // Walks backwards by index because an army's update may shrink the list. If the update at index
  // 2 of 3 leaves one entry, index 1 is skipped by the check below and index 0 still gets its
  // turn.
  for (std::size_t i = mBattleArmies.size(); i-- > 0;) {
    if (i >= mBattleArmies.size()) continue;
    Army* army = mBattleArmies[i];
    army->Update();
    // An army without fighters leaves the fight but stays in the map. The slot is compared again
    // so that an entry which moved there during the update isn't erased by mistake.
    if (army->GetFighterCount() == 0 && i < mBattleArmies.size() && mBattleArmies[i] == army)
      mBattleArmies.erase(mBattleArmies.begin() + static_cast<std::ptrdiff_t>(i));
  }
}

void Actor::GoVictory() {
  for (Army* army : mBattleArmies) army->GoVictory();
}

bool Actor::LoadFinished() const {
  // Only the first formation is asked, then each army in the map; a side with no armies is ready
  // as soon as that formation is.
  if (!Base("LoadFinished").LoadFinished()) return false;
  for (const auto& entry : mArmyDic.Entries())
    if (!entry.second->LoadFinished()) return false;
  return true;
}

Vector3 Actor::GetArmyBasePosition(int i, int j) const {
  return Base("GetArmyBasePosition").GetPosition(i, j);
}

void Actor::DestroyArmy(Army* army) {
  if (army == nullptr) throw ruvo::NullReferenceError("Actor.DestroyArmy: the army is nil.");
  // The cell is cleared while the army can still name it.
  if (Block* block = army->GetBlock()) Base("DestroyArmy").RemoveBlockArmy(block);
  // A destroyed army must not stay in the fight, where its side's tick would reach it.
  mBattleArmies.erase(std::remove(mBattleArmies.begin(), mBattleArmies.end(), army),
                      mBattleArmies.end());
  const ArmyMap::Entry* entry = mArmyDic.EntryOf(army);
  if (entry != nullptr) {
    mArmyDic.Take(entry->first);  // deletes the army, which destroys it
  } else {
    // An army that isn't in this side's map is not owned here, so it is destroyed but not deleted.
    army->Destroy();
  }
}

Block* Actor::GetBlock(int row, int col) const {
  const Formation& base = Base("GetBlock");
  // The two ends are treated differently: on a 3 by 3 grid, row -1 throws, while row 3 logs an
  // error and returns null.
  if (row < 0 || col < 0)
    throw ruvo::ArgumentOutOfRangeError("Actor.GetBlock: index was outside the bounds of the "
                                        "grid: [" +
                                        std::to_string(row) + "][" + std::to_string(col) + "].");
  if (row >= base.MaxRow() || col >= base.MaxCol()) {
    fw::Log::Error("out of range:[{0}][{1}]", row, col);
    return nullptr;
  }
  return &base.At(row, col);
}

void Actor::ChangeRank(Block* dstBlock, Army* src) {
  if (dstBlock == nullptr) {
    fw::Log::Error("ChangeRank dest Slot is null.");
    return;
  }
  if (src == nullptr) throw ruvo::NullReferenceError("Actor.ChangeRank: the army is nil.");
  Formation& base = Base("ChangeRank");
  Block* srcBlock = src->GetBlock();
  // The map and the army must agree on the cell; otherwise the moves below would rekey an entry
  // belonging to something else.
  if (srcBlock == nullptr || mArmyDic.Find(srcBlock) != src)
    throw ruvo::InvalidOperationError("Actor.ChangeRank: the army does not stand on this side.");
  Army* other = mArmyDic.Find(dstBlock);
  // An occupied target trades places with the mover, and a free one just takes over the mover's
  // map entry. In both cases the map and the armies' own cell pointers change together.
  if (other != nullptr) {
    mArmyDic.Swap(dstBlock, srcBlock);
    other->SetBlock(srcBlock);
  } else {
    mArmyDic.Rekey(srcBlock, dstBlock);
  }
  src->SetBlock(dstBlock);
  base.ChangeRank(dstBlock, srcBlock);
  // Positions are reset only after the map, the armies and the formation all reflect the move.
  // When source and target are the same cell, `other` is `src`, and the test below avoids a second
  // reset.
  src->ResetBasePosition();
  if (other != nullptr && other != src) other->ResetBasePosition();
}

Fighter* Actor::GetFighterByNearest(Vector3 pos) const {
  float best = std::numeric_limits<float>::max();
  Fighter* found = nullptr;
  for (Army* army : mBattleArmies) {
    Fighter* leader = army->GetCurrentLeader();
    if (leader == nullptr) continue;
    const float d = Vector3::Distance(leader->GetFighterPos(), pos);
    // The strict comparison keeps the earlier army on a tie. The result is null when no fighting
    // army has a leader.
    if (d < best) {
      best = d;
      found = leader;
    }
  }
  return found;
}

}  // namespace Ruvo::CombatLogic
