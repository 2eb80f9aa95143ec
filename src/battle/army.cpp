/*
 * Acquires an army's fighters from the reference pool, runs them through a fight and gives them
 * back. mUnits and mLeaders hold the fighters from construction until Destroy, while mFighters
 * points only at those in the fight: EnlistFighters or StartFight fills it, Update thins it and
 * ExitFight empties it. Target searches read mFighters, whereas placing and load checks walk the
 * two holding lists. Destroy leaves null slots behind, so those walks test each pointer.
 */
#include "battle/army.h"

#include <limits>
#include <string>

#include "battle/actor.h"
#include "battle/block.h"
#include "battle/fighter.h"
#include "battle/leader.h"
#include "battle/unit.h"
#include "common/errors.h"
#include "framework/pool/reference_pool.h"

namespace Ruvo::CombatLogic {

namespace fw = ruvo::framework;
using ruvo::engine::Vector3;

namespace {

// When Init throws, the fighter goes back to the pool before the error travels on, so the caller
// gets either an initialised fighter or nothing to clean up.
template <class T>
T* Made(T* fighter, const FighterProto& proto, Army* army, int index) {
  try {
    fighter->Init(proto, army, index);
  } catch (...) {
    fw::ReferencePool::TryRelease(fighter);
    throw;
  }
  return fighter;
}

}  // namespace

Army::Army(Actor* owner, Troops* troops, Hero* hero, Block* block)
    : mOwner(owner), mTroops(troops), mHero(hero), block_(block) {
  if (owner == nullptr) throw ruvo::NullReferenceError("an Army needs its side (Actor).");
  if (troops == nullptr) throw ruvo::NullReferenceError("an Army needs its Troops entry.");
  if (block == nullptr) throw ruvo::NullReferenceError("an Army needs its cell (Block).");
  mPos = block->GetPosition();
  try {
    for (int i = 0; i < troops->UnitNum; ++i) mUnits.push_back(MakeUnit(i));
    if (hero != nullptr)
      mLeaders.push_back(Made(fw::ReferencePool::Acquire<Leader>(), hero, this, -1));
  } catch (...) {
    // The destructor does not run for a constructor that throws, so the fighters made so far are
    // released here. If unit 2 fails, units 0 and 1 are in mUnits and go back now, while Made has
    // already returned unit 2.
    Destroy();
    throw;
  }
}

Army::~Army() { Destroy(); }

Unit* Army::MakeUnit(int index) {
  return Made(fw::ReferencePool::Acquire<Unit>(), mTroops, this, index);
}

void Army::Destroy() {
  // Cleared first because its pointers refer to the fighters released below. Each slot is nulled
  // as its fighter is released, so the destructor's call after an explicit Destroy releases
  // nothing twice.
  mFighters.clear();
  block_ = nullptr;
  mTroops = nullptr;
  mHero = nullptr;
  mOwner = nullptr;
  for (Unit*& unit : mUnits)
    if (unit != nullptr) fw::ReferencePool::TryRelease(std::exchange(unit, nullptr));
  for (Leader*& leader : mLeaders)
    if (leader != nullptr) fw::ReferencePool::TryRelease(std::exchange(leader, nullptr));
}

Troops& Army::Entry(const char* operation) const {
  if (mTroops == nullptr)
    throw ruvo::InvalidOperationError(std::string("Army.") + operation +
                                      ": the army has been destroyed.");
  return *mTroops;
}

void Army::SetBlock(Block* block) {
  if (block == nullptr) throw ruvo::NullReferenceError("Army.Block: the cell is nil.");
  // mPos keeps the former cell's position until ResetBasePosition is called.
  block_ = block;
}

bool Army::IsPlayer() const { return mOwner != nullptr && mOwner->IsPlayer(); }

Actor* Army::GetOpposite() const { return mOwner ? mOwner->Opposite() : nullptr; }

void Army::EnlistFighters() {
  mFighters.clear();
  for (Unit* unit : mUnits)
    if (unit != nullptr) mFighters.push_back(unit);
  for (Leader* leader : mLeaders)
    if (leader != nullptr) mFighters.push_back(leader);
  // Readying waits until the whole army is listed, unlike StartFight, which lists and starts one
  // fighter at a time.
  for (Fighter* fighter : mFighters) fighter->ReadyForFight();
}

void Army::StartFight() {
  mFighters.clear();
  for (Unit* unit : mUnits) {
    if (unit == nullptr) continue;
    mFighters.push_back(unit);
    unit->StartFight();
  }
  for (Leader* leader : mLeaders) {
    if (leader == nullptr) continue;
    mFighters.push_back(leader);
    leader->StartFight();
  }
}

void Army::ExitFight() {
  mFighters.clear();
  for (Leader* leader : mLeaders)
    if (leader != nullptr) leader->ExitFight();
  for (Unit* unit : mUnits)
    if (unit != nullptr) unit->ExitFight();
}

void Army::Update() {
  // Going backwards keeps the lower indices valid when slot i is erased. The size and the slot are
  // tested again in case a tick changes the list: if the tick at i = 2 empties it, i = 1 and i = 0
  // are skipped.
  for (std::size_t i = mFighters.size(); i-- > 0;) {
    if (i >= mFighters.size()) continue;
    Fighter* fighter = mFighters[i];
    fighter->Update();
    if (fighter->IsDead() && i < mFighters.size() && mFighters[i] == fighter)
      mFighters.erase(mFighters.begin() + static_cast<std::ptrdiff_t>(i));
  }
}

Fighter* Army::GetFighter(int i) const {
  return i >= 0 && i < GetFighterCount() ? mFighters[static_cast<std::size_t>(i)] : nullptr;
}

Fighter* Army::SearchTarget(Vector3 pos) const {
  float best = std::numeric_limits<float>::max();
  Fighter* found = nullptr;
  for (Fighter* fighter : mFighters) {
    if (fighter->IsDead()) continue;
    const float d = Vector3::Distance(fighter->GetFighterPos(), pos);
    // The strict comparison keeps the earlier fighter on a tie: at distances 5, 3 and 3 the second
    // is returned.
    if (d < best) {
      best = d;
      found = fighter;
    }
  }
  return found;
}

void Army::GoVictory() {
  for (Fighter* fighter : mFighters) fighter->ChangeState(FighterState::Victory);
}

bool Army::LoadFinished() const {
  for (Unit* unit : mUnits)
    if (unit != nullptr && !unit->LoadFinished()) return false;
  for (Leader* leader : mLeaders)
    if (leader != nullptr && !leader->LoadFinished()) return false;
  return true;
}

Vector3 Army::GetBasePosition() const {
  if (block_ == nullptr)
    throw ruvo::InvalidOperationError("Army.GetBasePosition: the army has been destroyed.");
  return block_->GetPosition();
}

void Army::DragPosition(Vector3 pos) {
  mPos = pos;
  for (Leader* leader : mLeaders)
    if (leader != nullptr) leader->SyncPosition(false);
  for (Unit* unit : mUnits)
    if (unit != nullptr) unit->SyncPosition(false);
}

void Army::ResetBasePosition() {
  mPos = GetBasePosition();
  for (Unit* unit : mUnits)
    if (unit != nullptr) unit->SyncPosition(true);
  for (Leader* leader : mLeaders)
    if (leader != nullptr) leader->SyncPosition(true);
}

int Army::GetTroopsUnitCount() const { return Entry("GetTroopsUnitCount").UnitNum; }

Fighter* Army::GetCurrentLeader() const {
  // Leaders are listed after the units, so searching from the end finds a living leader first and
  // otherwise the last living unit.
  for (std::size_t i = mFighters.size(); i-- > 0;)
    if (!mFighters[i]->IsDead()) return mFighters[i];
  return nullptr;
}

bool Army::CanLevelUp(const Army* replace) const {
  if (replace == nullptr) throw ruvo::NullReferenceError("Army.CanLevelUp: the army is nil.");
  const Troops& mine = Entry("CanLevelUp");
  const Troops& other = replace->Entry("CanLevelUp");
  return mine.Id == other.Id && mine.Star == other.Star && mine.CanLevelUp();
}

void Army::LevelUp(Army* replace) {
  if (replace == nullptr) throw ruvo::NullReferenceError("Army.LevelUp: the army is nil.");
  Troops& entry = Entry("LevelUp");
  // Read before the entry rises, so it is still the former count even if both armies share one
  // entry.
  const int old = replace->Entry("LevelUp").UnitNum;
  if (!entry.LevelUp()) return;
  const int now = entry.UnitNum;
  // Going from 3 to 5 units makes indices 3 and 4; going from 5 to 3 releases 4, then 3, and cuts
  // the list to 3. A negative count is treated as 0.
  if (now > old) {
    for (Unit* unit : mUnits)
      if (unit != nullptr) unit->SyncPosition(true);
    for (int i = old; i < now; ++i) mUnits.push_back(MakeUnit(i));
  } else if (now < old) {
    const std::size_t keep = static_cast<std::size_t>(now < 0 ? 0 : now);
    for (std::size_t i = mUnits.size(); i-- > keep;)
      if (mUnits[i] != nullptr) fw::ReferencePool::TryRelease(std::exchange(mUnits[i], nullptr));
    if (mUnits.size() > keep) mUnits.resize(keep);
  }
}

}  // namespace Ruvo::CombatLogic
