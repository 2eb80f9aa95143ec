#pragma once
// A marker the UI templates carry; it has no behaviour.
#include "engine/component.h"

namespace ruvo::engine {
class ComponentRegistry;
}

namespace ruvo::ui {

class GravityController : public engine::Component {
 public:
  /// Adds the type to `registry`.
  static void Register(engine::ComponentRegistry& registry);
};

}  // namespace ruvo::ui
