/*
 * Implements the entity reference that notices its entity's end, and the reset that readies a
 * record for reuse.
 */
#include "entity/c_entity_config.h"

#include "entity/c_entity.h"

namespace Ruvo {

CEntityRef::CEntityRef(CEntity* entity)
    : entity_(entity), life_(entity ? entity->Life() : ruvo::LifeRef()) {}

void CEntityConfig::Clear() {
  Asset.clear();
  Group.clear();
  Priority = 0;
  Pos = {0, 0, 0};
  Euler = {0, 0, 0};
  Scale = {1, 1, 1};
  parent = {};
  OnCreate = nullptr;
}

}  // namespace Ruvo
