#pragma once
// `ruvo script FILE`: runs one Lua file inside the host's start scene, the way the game's
// scripts run, so the binding, the loader and the host are tested together.
#include <string>

namespace ruvo::app {

struct ScriptOptions {
  std::string file;
  std::string dataFolder;  // empty: a fresh temporary folder, removed afterwards
  std::string gameFolder;  // packaged folder; empty: the file's folder
};

/// Runs the file, then frames until it calls Ruvo.Game.Quit() (at most a minute of game time).
/// Returns 0 on success; 1 when the file raises an error or the host logs one; 3 when the file
/// never quits.
int RunScriptFile(const ScriptOptions& options);

}  // namespace ruvo::app
