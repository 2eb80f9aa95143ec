#pragma once
// The kinds of shutdown that the framework can be asked for (BaseComponent::Shutdown).
#include <string_view>

namespace ruvo::framework {

/// None only logs; Restart is recorded for the runner, which restarts the game; Quit ends the
/// run (the runner stops after the frame, sends the application quit notifications, in which
/// the settings are saved, and destroys the scene). Ordered by weight: a heavier kind asked
/// for earlier is never replaced by a lighter one.
enum class ShutdownType { None = 0, Restart = 1, Quit = 2 };

/// The enumerator's name ("Quit").
constexpr std::string_view ShutdownTypeName(ShutdownType type) {
  switch (type) {
    case ShutdownType::None:
      return "None";
    case ShutdownType::Restart:
      return "Restart";
    case ShutdownType::Quit:
      return "Quit";
  }
  return "Unknown";
}

}  // namespace ruvo::framework
