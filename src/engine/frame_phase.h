#pragma once
// The phases of one frame, in the order the frame runs them.
#include <cstddef>
#include <string_view>

namespace ruvo::engine {

enum class FramePhase {
  Input,              // pointer and key state for the frame
  FrameworkServices,  // framework services and the current procedure
  HostComponents,     // the host's service components (script collection, timers, effects)
  ScriptObjects,      // script forms, entities, UI items and other gameplay components
  Late,               // followed by every component's LateUpdate
  TimedSteps,         // coroutine-like timed steps
  EndOfFrame,         // last work of the frame, before end-of-frame destruction
};

inline constexpr std::size_t kFramePhaseCount = 7;

/// The phase's name as written in the enumeration ("ScriptObjects").
constexpr std::string_view FramePhaseName(FramePhase p) {
  switch (p) {
    case FramePhase::Input:
      return "Input";
    case FramePhase::FrameworkServices:
      return "FrameworkServices";
    case FramePhase::HostComponents:
      return "HostComponents";
    case FramePhase::ScriptObjects:
      return "ScriptObjects";
    case FramePhase::Late:
      return "Late";
    case FramePhase::TimedSteps:
      return "TimedSteps";
    case FramePhase::EndOfFrame:
      return "EndOfFrame";
  }
  return "Unknown";
}

}  // namespace ruvo::engine
