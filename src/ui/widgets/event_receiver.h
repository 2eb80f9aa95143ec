#pragma once
// Receives the animation events that instanced unit animations raise on their object, so that
// an event without a listener finds one; it does nothing with them.
#include <string_view>

#include "engine/component.h"

namespace ruvo::engine {
class ComponentRegistry;
}

namespace ruvo::ui {

class EventReceiver : public engine::Component {
 public:
  /// Takes the animation event named `eventName` and ignores it.
  void NewEvent(std::string_view /*eventName*/) {}

  /// Adds the type to `registry`.
  static void Register(engine::ComponentRegistry& registry);
};

}  // namespace ruvo::ui
