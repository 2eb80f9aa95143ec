#include "app/run_command.h"

#include <chrono>
#include <exception>
#include <filesystem>
#include <thread>

#include "app/chain_monitor.h"
#include "app/host_scene.h"
#include "common/errors.h"
#include "game/game.h"
#include "engine/engine.h"
#include "framework/log/log.h"
#include "framework/procedure/procedure_component.h"

namespace ruvo::app {
using framework::Log;

std::string DefaultGameFolder(const char* argv0) {
  std::error_code ec;
  auto exe = std::filesystem::canonical("/proc/self/exe", ec);
  if (ec) exe = std::filesystem::absolute(argv0, ec);
  const auto beside = exe.parent_path().parent_path().parent_path() / "games" / "demo";
  if (std::filesystem::is_directory(beside, ec)) return beside.string();
  return "games/demo";
}

int RunGame(const RunOptions& options) {
  std::error_code ec;
  if (!std::filesystem::is_directory(options.gameFolder, ec)) {
    Log::Error("game folder not found: {0}", options.gameFolder);
    return 2;
  }
  framework::LogCapture log;  // an error logged anywhere in the run fails it
  engine::Engine engine;
  engine.SetErrorHandler([](const engine::CallbackError& e) {
    Log::Error("{0}: {1}", std::string(e.hook), e.message);
  });
  HostOptions host;
  host.packagedFolder = options.gameFolder;
  host.persistentFolder = options.dataFolder;
  host.editorResourceMode = options.editorMode;
  host.resourceMode = options.resourceMode;
  host.startupChain = true;
  try {
    BuildHostScene(engine, host);
  } catch (const std::exception& e) {
    Log::Error("start failed: {0}", e.what());
    return 1;
  }
  const auto logFile = std::filesystem::path(engine.GetApplication().PersistentDataPath()) /
                       "logs" / "ruvo.log";
  Log::OpenFile(logFile.string());

  const float step = engine.GetTime().FixedDeltaTime();
  ChainMonitor monitor;
  // The first frame starts the entry component, which fills the registry; then the procedure
  // chain starts from the launch procedure, as the game's own start does.
  engine.Step(step);
  try {
    auto* procedure = Ruvo::Game::Procedure();
    if (procedure == nullptr) throw InvalidOperationError("the procedure service is missing");
    procedure->StartProcedure();
  } catch (const std::exception& e) {
    Log::Error("start failed: {0}", e.what());
  }
  monitor.Observe(engine.GetTime().FrameCount());

  long long frames = 1;
  const auto frameTime = std::chrono::duration<double>(step);
  auto next = std::chrono::steady_clock::now();
  while (log.Count(framework::LogLevel::Error) == 0 && !engine.QuitRequested() &&
         frames < options.frameLimit) {
    if (options.realtime) {
      next += std::chrono::duration_cast<std::chrono::steady_clock::duration>(frameTime);
      std::this_thread::sleep_until(next);
    }
    engine.Step(step);
    monitor.Observe(engine.GetTime().FrameCount());
    ++frames;
  }
  if (log.Count(framework::LogLevel::Error) == 0) {
    Log::Info(engine.QuitRequested() ? "quit after {0} frames ({1:.2f} s of game time)"
                                     : "frame limit of {0} reached ({1:.2f} s of game time)",
              frames, static_cast<double>(frames) * step);
  }
  engine.Quit();  // application quit notifications: scripts, then the settings are saved
  Log::Flush();
  Log::CloseFile();
  return log.Count(framework::LogLevel::Error) == 0 ? 0 : 1;
}

}  // namespace ruvo::app
