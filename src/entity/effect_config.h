#pragma once
// The record of an Effect: the entity's record plus the effect's name, parent, stop callback,
// minimum lifetime and render layer.
#include <functional>
#include <string>

#include "entity/c_entity_config.h"

namespace Ruvo {

class EffectConfig : public CEntityConfig {
 public:
  /// Restores every default, the entity record's included.
  void Clear() override;

  std::string Name;
  CEntityRef Parent;
  std::function<void()> OnStop;
  float CustomDuration = 0.0f;
  int Layer = 0;
};

}  // namespace Ruvo
