#pragma once
// The roster entry a fighter takes its statistics from: a hero (a leader) or a troop entry (a
// unit). Holds the entry by reference and reads null once the entry is gone.
#include "battle/hero.h"
#include "battle/troops.h"
#include "common/trackable.h"

namespace Ruvo::CombatLogic {

class FighterProto {
 public:
  FighterProto() = default;
  FighterProto(Hero* hero) : hero_(hero), life_(hero ? hero->Life() : ruvo::LifeRef()) {}
  FighterProto(Troops* troops)
      : troops_(troops), life_(troops ? troops->Life() : ruvo::LifeRef()) {}

  /// The hero entry, or null when this is not one or it is gone.
  Hero* AsHero() const { return life_.Alive() ? hero_ : nullptr; }
  /// The troop entry, or null when this is not one or it is gone.
  Troops* AsTroops() const { return life_.Alive() ? troops_ : nullptr; }
  /// True when no live entry is held.
  bool IsNull() const { return !life_.Alive(); }

 private:
  Hero* hero_ = nullptr;
  Troops* troops_ = nullptr;
  ruvo::LifeRef life_;
};

}  // namespace Ruvo::CombatLogic
