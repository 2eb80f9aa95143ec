#include "app/run_command.h"

#include <chrono>
#include <exception>
#include <filesystem>
#include <thread>

#include "app/host_scene.h"
#include "core/game.h"
#include "engine/engine.h"
#include "framework/log.h"
#include "script/lua_component.h"
#include "script/lua_loader.h"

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
  engine::Engine engine;
  engine.SetErrorHandler([](const engine::CallbackError& e) {
    Log::Error("{0}: {1}", std::string(e.hook), e.message);
  });
  BuildHostScene(engine, {options.gameFolder, options.dataFolder, options.editorMode});
  const auto logFile = std::filesystem::path(engine.GetApplication().PersistentDataPath()) /
                       "logs" / "ruvo.log";
  Log::OpenFile(logFile.string());

  const float step = engine.GetTime().FixedDeltaTime();
  engine.Step(step);  // the first frame starts the entry component, which fills the registry

  int exitCode = 0;
  try {
    auto* lua = Ruvo::Game::Lua();
    if (lua == nullptr) throw InvalidOperationError("the script service is missing");
    switch (lua->Initialize()) {
      case Ruvo::ScriptRunStatus::Ran:
        break;
      case Ruvo::ScriptRunStatus::NotFound:
        Log::Error("main script not found: {0} under {1}",
                   Ruvo::LuaLoader::GetScriptPath("ruvo_lua/main"), options.gameFolder);
        exitCode = 2;
        break;
      case Ruvo::ScriptRunStatus::Failed:
        exitCode = 1;  // the loader logged the script's error
        break;
    }
  } catch (const std::exception& e) {
    Log::Error("start failed: {0}", e.what());
    exitCode = 1;
  }

  long long frames = 1;
  const auto frameTime = std::chrono::duration<double>(step);
  auto next = std::chrono::steady_clock::now();
  while (exitCode == 0 && !engine.QuitRequested() && frames < options.frameLimit) {
    if (options.realtime) {
      next += std::chrono::duration_cast<std::chrono::steady_clock::duration>(frameTime);
      std::this_thread::sleep_until(next);
    }
    engine.Step(step);
    ++frames;
  }
  if (exitCode == 0) {
    Log::Info(engine.QuitRequested() ? "quit after {0} frames" : "frame limit of {0} reached",
              frames);
  }
  engine.Quit();  // application quit notifications: scripts, then the settings are saved
  Log::Flush();
  Log::CloseFile();
  return exitCode;
}

}  // namespace ruvo::app
