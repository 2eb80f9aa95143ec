#include "app/script_command.h"

#include <stdlib.h>

#include <chrono>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include "app/host_scene.h"
#include "game/game.h"
#include "engine/engine.h"
#include "framework/log/log.h"
#include "script/lua_component.h"

namespace ruvo::app {
namespace fs = std::filesystem;
using framework::Log;

namespace {

// A script has a minute of game time to quit. Frames run unpaced, so work on other threads
// (name lookups, file reads) also gets a floor of real time, with frames paced after the minute.
constexpr int kFrameLimit = 3600;
constexpr auto kRealTimeFloor = std::chrono::seconds(20);

// A private temporary folder removed when the run ends.
class TempFolder {
 public:
  TempFolder() {
    std::string pattern = (fs::temp_directory_path() / "ruvo-script-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw IOError("cannot create a temporary folder");
    path_ = pattern;
  }
  ~TempFolder() {
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  const fs::path& Path() const { return path_; }

 private:
  fs::path path_;
};

}  // namespace

int RunScriptFile(const ScriptOptions& options) {
  std::ifstream in(options.file, std::ios::binary);
  if (!in) {
    Log::Error("cannot read {0}", options.file);
    return 2;
  }
  const std::string code((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());

  TempFolder temp;
  HostOptions host;
  host.persistentFolder = options.dataFolder.empty() ? temp.Path().string() : options.dataFolder;
  host.packagedFolder = options.gameFolder.empty()
                            ? fs::absolute(options.file).parent_path().string()
                            : options.gameFolder;
  int exitCode = 0;
  framework::LogCapture errors;  // an error the host logs fails the run, as a raised one does
  {
    engine::Engine engine;
    engine.SetErrorHandler([&exitCode](const engine::CallbackError& e) {
      Log::Error("{0}: {1}", std::string(e.hook), e.message);
      exitCode = 1;
    });
    BuildHostScene(engine, host);
    engine.Step(engine.GetTime().FixedDeltaTime());
    try {
      Ruvo::Game::Lua()->Env().DoString(code, "@" + options.file);
      const auto started = std::chrono::steady_clock::now();
      int frame = 0;
      for (; exitCode == 0 && !engine.QuitRequested(); ++frame) {
        if (frame >= kFrameLimit) {
          if (std::chrono::steady_clock::now() - started >= kRealTimeFloor) break;
          std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        engine.Step(engine.GetTime().FixedDeltaTime());
      }
      if (exitCode == 0 && !engine.QuitRequested()) {
        Log::Error("{0} did not call Ruvo.Game.Quit() within {1} frames ({2} s)", options.file,
                   frame, kRealTimeFloor.count());
        exitCode = 3;
      }
      engine.Quit();
    } catch (const std::exception& e) {
      Log::Error("{0}", e.what());
      exitCode = 1;
    }
  }
  Log::Flush();
  if (exitCode == 0 && errors.Count(framework::LogLevel::Error) > 0) exitCode = 1;
  return exitCode;
}

}  // namespace ruvo::app
