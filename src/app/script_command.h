#pragma once
// `ruvo script FILE`: runs one Lua file inside the host's start scene, the way the game's
// scripts run, so the binding, the loader and the host are tested together.
#include <cstdint>
#include <optional>
#include <string>

namespace ruvo::app {

struct ScriptOptions {
  std::string file;
  std::string dataFolder;       // empty: a fresh temporary folder, removed afterwards
  std::string gameFolder;       // packaged folder; empty: the file's folder
  long long frameLimit = 3600;  // a minute of game time
  bool realtime = false;        // pace frames in real time (for scripts that wait on the network)
  bool strict = false;          // stop at the end of the first frame that logged an error
  std::optional<std::uint64_t> seed;  // the host's random numbers; none: from the device
};

/// Runs the file, then frames until it calls Ruvo.Game.Quit() or the frame limit, under the
/// run's error policy (see FrameRunner). Returns 0 on success; 1 when the file raises an error,
/// on a fatal message or, in a strict run, once an error is logged (teardown included); 2 when
/// the file cannot be read; 3 when the file never quits.
int RunScriptFile(const ScriptOptions& options);

}  // namespace ruvo::app
