/*
 * Returns an effect record to its declared defaults, base part first.
 */
#include "entity/effect_config.h"

namespace Ruvo {

void EffectConfig::Clear() {
  CEntityConfig::Clear();
  Name.clear();
  Parent = {};
  OnStop = nullptr;
  CustomDuration = 0.0f;
  Layer = 0;
}

}  // namespace Ruvo
