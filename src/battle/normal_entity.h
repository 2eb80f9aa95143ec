#pragma once
// A plain model shown through the entity wrapper, with no behaviour of its own (grid tiles,
// projectiles).
#include <memory>

#include "entity/c_entity.h"

namespace Ruvo::CombatLogic {

class NormalEntity : public CEntity {
 public:
  using CEntity::CEntity;

  /// A new entity from the pooled record `cfg`, which starts showing it.
  static std::unique_ptr<NormalEntity> Create(Config* cfg) {
    return std::make_unique<NormalEntity>(cfg);
  }
  /// The logic of the shown instance, or null before it is shown.
  CEntityLogic* GetUnit() const { return Unit(); }
};

}  // namespace Ruvo::CombatLogic
