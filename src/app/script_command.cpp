/*
 * Runs a single Lua file in a freshly built host scene and turns the outcome into an exit code.
 * The source is read before anything else is set up; then one frame is stepped, the file is
 * executed, and further frames run until it quits or the limit is reached. Exceptions on the way
 * are recorded in the FrameRunner, and the engine is shut down in either case.
 */
#include "app/script_command.h"

#include <stdlib.h>

#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "app/frame_runner.h"
#include "app/host_scene.h"
#include "common/errors.h"
#include "core/host_random.h"
#include "engine/engine.h"
#include "framework/log/log.h"
#include "game/game.h"
#include "script/lua_component.h"

namespace ruvo::app {
namespace fs = std::filesystem;
using framework::Log;

namespace {

// A private temporary folder removed when the run ends.
class TempFolder {
 public:
  TempFolder() {
    std::string pattern = (fs::temp_directory_path() / "ruvo-script-XXXXXX").string();
    // mkdtemp overwrites the six X characters in place, so the pattern has to be a writable
    // string.
    if (mkdtemp(pattern.data()) == nullptr) throw IOError("cannot create a temporary folder");
    path_ = pattern;
  }
  ~TempFolder() {
    // With an error_code a failed removal is ignored; a throw from this destructor would end the
    // process.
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
  const std::string source((std::istreambuf_iterator<char>(in)),
                           std::istreambuf_iterator<char>());

  // Declared before the engine, so it is destroyed after it and the folder still exists while the
  // engine shuts down.
  TempFolder temp;
  HostOptions host;
  host.persistentFolder = options.dataFolder.empty() ? temp.Path().string() : options.dataFolder;
  host.packagedFolder = options.gameFolder.empty()
                            ? fs::absolute(options.file).parent_path().string()
                            : options.gameFolder;
  Ruvo::SeedHostRandom(options.seed);
  FrameRunner runner({options.frameLimit, options.realtime, options.strict});
  bool neverQuit = false;
  {
    engine::Engine engine;
    engine.SetErrorHandler([](const engine::CallbackError& e) {
      Log::Error("{0}: {1}", std::string(e.hook), e.message);
    });
    try {
      BuildHostScene(engine, host);
      runner.Prepare();
      if (runner.Step(engine)) {
        // The first frame has to run before the Lua service is used. The leading "@" is Lua's mark
        // for a chunk name that is a file name, so error messages show the path.
        Ruvo::Game::Lua()->Env().DoString(source, "@" + options.file);
        if (runner.Run(engine) == RunEnd::FrameLimit) {
          Log::Error("{0} did not call Ruvo.Game.Quit() within {1} frames", options.file,
                     runner.Frames());
          neverQuit = true;
        }
      }
    } catch (const std::exception& e) {
      runner.Fail(e.what());
    }
    engine.Quit();
  }
  Log::Flush();
  // A recorded failure outranks the missing quit: 3 is returned only when the runner has nothing
  // to report.
  const int code = neverQuit && !runner.Failed() ? 3 : runner.ExitCode();
  if (code != 0) Log::Info("{0} ended with status {1}: {2}", options.file, code, runner.Summary());
  return code;
}

}  // namespace ruvo::app
