#pragma once
// `ruvo run`: plays a game headless, frame by frame, until the scripts quit or a frame limit.
#include <string>

namespace ruvo::app {

struct RunOptions {
  std::string gameFolder;        // the packaged folder; holds Lua/ruvo_lua/main.dat
  std::string dataFolder;        // persistent data folder; empty: the per-user default
  bool editorMode = false;       // read Product/Lua/...lua under the working directory
  long long frameLimit = 36000;  // ten minutes of game at 60 frames a second
  bool realtime = false;         // pace frames in real time instead of as fast as possible
};

/// The packaged demo beside this build of the executable (<build>/games/demo), else
/// "games/demo".
std::string DefaultGameFolder(const char* argv0);

/// Runs the game; returns the process exit code (0 when the scripts quit or the frame limit is
/// reached, non-zero with the error on the console when the main script is missing or fails).
int RunGame(const RunOptions& options);

}  // namespace ruvo::app
