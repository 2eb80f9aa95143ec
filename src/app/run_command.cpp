/*
 * Takes a game folder from validation to a process exit code. RunGame checks the folder, seeds the
 * random numbers and lends an engine and a FrameRunner to Play, which builds the scene, steps one
 * frame, starts the procedure chain and then runs the remaining frames. Start-up exceptions that
 * Play catches are recorded in the runner instead of thrown on, so RunGame can still log a summary
 * and derive the code from it after the engine is gone.
 */
#include "app/run_command.h"

#include <unistd.h>

#include <chrono>
#include <iostream>

#include <exception>
#include <filesystem>

#include "app/battle_state_watch.h"
#include "app/chain_monitor.h"
#include "app/frame_runner.h"
#include "app/host_scene.h"
#include "common/errors.h"
#include "core/host_random.h"
#include "engine/engine.h"
#include "framework/log/log.h"
#include "framework/procedure/procedure_component.h"
#include "framework/resource/resource_component.h"
#include "framework/service/service_list.h"
#include "game/game.h"
#include "script/lua_component.h"

namespace ruvo::app {
using framework::Log;

// Strips the file name and two folders from the executable's path: /b/src/app/ruvo leads to
// /b/games/demo. The error_code overloads keep a failed lookup from throwing; argv0 is used only
// when /proc/self/exe can't be resolved.
std::string DefaultGameFolder(const char* argv0) {
  std::error_code ec;
  auto exe = std::filesystem::canonical("/proc/self/exe", ec);
  if (ec) exe = std::filesystem::absolute(argv0, ec);
  const auto beside = exe.parent_path().parent_path().parent_path() / "games" / "demo";
  if (std::filesystem::is_directory(beside, ec)) return beside.string();
  return "games/demo";
}

namespace {

// A main script that is missing or failed leaves nothing to play.
std::string CheckMainScript() {
  auto* lua = Ruvo::Game::Lua();
  // Without a Lua service the status is nullopt, which equals neither case below, so the result is
  // empty and reports no problem.
  const auto status = lua ? lua->MainScriptStatus() : std::nullopt;
  if (status == Ruvo::ScriptRunStatus::NotFound) return "nothing to play: the main script is missing";
  if (status == Ruvo::ScriptRunStatus::Failed) return "nothing to play: the main script failed";
  return {};
}

// Plays the game in `engine`; the engine's teardown follows in the caller, inside the count.
void Play(engine::Engine& engine, const RunOptions& options, FrameRunner& runner) {
  HostOptions host;
  host.packagedFolder = options.gameFolder;
  host.persistentFolder = options.dataFolder;
  host.editorResourceMode = options.editorMode;
  host.resourceMode = options.resourceMode;
  host.startupChain = true;
  try {
    BuildHostScene(engine, host);
  } catch (const std::exception& e) {
    // This early return also skips the log file, the procedure start and the engine.Quit() at the
    // end of the function.
    runner.Fail(std::string("start failed: ") + e.what());
    return;
  }
  runner.Prepare();
  if (options.assetDelayMs > 0) {
    auto* resource = framework::ServiceList::Get<framework::ResourceComponent>();
    if (resource == nullptr) {
      runner.Fail("start failed: the resource service is missing for --asset-delay-ms");
      return;
    }
    resource->SetReadDelay(std::chrono::milliseconds(options.assetDelayMs));
  }
  // The path is asked of the engine, not built from options.dataFolder, because that option may be
  // empty to mean the per-user default.
  const auto logFile = std::filesystem::path(engine.GetApplication().PersistentDataPath()) /
                       "logs" / "ruvo.log";
  Log::OpenFile(logFile.string());

  ChainMonitor monitor(::isatty(STDERR_FILENO) != 0);
  BattleStateWatch watch(std::cout);
  // The first frame starts the entry component, which fills the registry; then the procedure
  // chain starts from the launch procedure, as the game's own start does.
  if (runner.Step(engine)) {
    try {
      auto* procedure = Ruvo::Game::Procedure();
      if (procedure == nullptr) throw InvalidOperationError("the procedure service is missing");
      procedure->StartProcedure();
    } catch (const std::exception& e) {
      runner.Fail(std::string("start failed: ") + e.what());
    }
    // The first frame ran through Step, outside runner.Run, so its observation is made here by
    // hand.
    monitor.Observe(engine.GetTime().FrameCount());
  }
  // A failed start skips the frames but still falls through to engine.Quit() below.
  if (!runner.Failed()) {
    const RunEnd end = runner.Run(engine, [&] {
      monitor.Observe(engine.GetTime().FrameCount());
      if (options.stateHash) watch.Observe(engine.GetTime().FrameCount());
      return CheckMainScript();
    });
    // Game time, not wall time: with a step of 1/60 s, 36000 frames give 600 s however fast they
    // ran.
    const double gameSeconds = static_cast<double>(runner.Frames()) *
                               engine.GetTime().FixedDeltaTime();
    // A frame limit counts as a failure only while ScriptProcedureFrame() is negative, meaning the
    // script procedure was not entered; after that it is a normal end and is just logged.
    if (end == RunEnd::Quit) {
      Log::Info("quit after {0} frames ({1:.2f} s of game time)", runner.Frames(), gameSeconds);
    } else if (end == RunEnd::FrameLimit && monitor.ScriptProcedureFrame() < 0) {
      runner.Fail("the frame limit of " + std::to_string(options.frameLimit) +
                  " frames was reached before the script procedure was entered");
    } else if (end == RunEnd::FrameLimit) {
      Log::Info("frame limit of {0} reached ({1:.2f} s of game time)", runner.Frames(),
                gameSeconds);
    }
  }
  engine.Quit();  // application quit notifications: scripts, then the settings are saved
  if (options.stateHash) watch.Finish();
}

}  // namespace

int RunGame(const RunOptions& options) {
  std::error_code ec;
  if (!std::filesystem::is_directory(options.gameFolder, ec)) {
    Log::Error("game folder not found: {0}", options.gameFolder);
    return 2;
  }
  // Must come before the scene is built: the script environment's installer reads this seed to
  // call math.randomseed.
  Ruvo::SeedHostRandom(options.seed);
  FrameRunner runner({options.frameLimit, options.realtime, options.strict});
  {
    // The inner scope destroys the engine before the exit code is read, so errors logged during
    // teardown can still count.
    engine::Engine engine;
    engine.SetErrorHandler([](const engine::CallbackError& e) {
      Log::Error("{0}: {1}", std::string(e.hook), e.message);
    });
    Play(engine, options, runner);
  }
  const int code = runner.ExitCode();
  Log::Info("run ended with status {0}: {1}", code, runner.Summary());
  // The status line above is the last one logged, so the file is flushed and closed only after it.
  Log::Flush();
  Log::CloseFile();
  return code;
}

}  // namespace ruvo::app
