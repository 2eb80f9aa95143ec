#pragma once
// `ruvo run`: plays a game headless, frame by frame, until the scripts quit or a frame limit.
#include <cstdint>
#include <optional>
#include <string>

#include "framework/resource/resource_mode.h"

namespace ruvo::app {

struct RunOptions {
  std::string gameFolder;        // the packaged folder; holds Lua/ruvo_lua/main.dat
  std::string dataFolder;        // persistent data folder; empty: the per-user default
  bool editorMode = false;       // read Product/Lua/...lua under the working directory
  framework::ResourceMode resourceMode = framework::ResourceMode::Package;
  long long frameLimit = 36000;  // ten minutes of game at 60 frames a second
  bool realtime = false;         // pace frames in real time instead of as fast as possible
  bool strict = false;           // stop at the end of the first frame that logged an error
  std::optional<std::uint64_t> seed;  // the host's random numbers; none: from the device
  bool stateHash = false;        // print the battle's state hash each frame (stdout)
  int assetDelayMs = 0;          // testing aid: the resource worker waits this long per job
};

/// The packaged demo beside this build of the executable (<build>/games/demo), else
/// "games/demo".
std::string DefaultGameFolder(const char* argv0);

/// Runs the game through the start-up chain; returns the process exit code: 0 when the scripts
/// quit or the frame limit is reached in the script procedure; 1 when there is nothing to play
/// (a failed start, the main script missing or failing, the frame limit reached before the
/// script procedure), on a fatal message, or in a strict run on any error; 2 without the game
/// folder. Other errors are logged and the game goes on, as on a device.
int RunGame(const RunOptions& options);

}  // namespace ruvo::app
