// The ruvo executable: plays a game headless, runs a Lua file in the host, packs scripts and
// update sets, serves an update set for development.
#include <CLI/CLI.hpp>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <exception>
#include <iostream>
#include <string>

#include "app/host_scene.h"
#include "app/option_checks.h"
#include "app/pack_command.h"
#include "app/run_command.h"
#include "app/script_command.h"
#include "app/serve_command.h"
#include "common/errors.h"
#include "common/heap_policy.h"
#include "framework/log/log.h"

namespace {

// The options of the commands that run frames (run, script); returns the --seed option.
CLI::Option* AddFrameLoopOptions(CLI::App& command, long long& frameLimit, bool& realtime,
                                 bool& strict, std::uint64_t& seed) {
  // The check sees the text before it is converted to a number, so it can refuse values that a
  // plain integer conversion would report less clearly.
  command.add_option("--frames", frameLimit, "Frame limit")
      ->check(ruvo::app::FrameCount())
      ->capture_default_str();
  command.add_flag("--realtime", realtime, "Pace frames in real time");
  command.add_flag("--strict", strict,
                   "Stop with status 1 at the end of the first frame that logs an error");
  // The option is returned because `seed` alone can't tell "--seed 0" from no seed at all; the
  // caller asks the option whether it was given.
  return command.add_option("--seed", seed,
                            "Seed of the host's random numbers (default: the device)");
}

}  // namespace

// Declares the options of all four commands, parses once, then runs the chosen command. The exit
// status is the command's own for run and script, 0 for a finished pack or serve, 1 for an
// exception and 2 for an unknown log level; parse errors return CLI11's code.
int main(int argc, char** argv) {
  using namespace ruvo;
  ApplyGameHeapPolicy();
  CLI::App cli{"Ruvo: the native host of a Lua-scripted grid-battle game"};
  // Exactly one command is needed, so the chain of tests below finds one match and the final
  // return is only a fallback.
  cli.require_subcommand(1);
  std::string logLevel = "info";
  cli.add_option("--log-level", logLevel, "debug, info, warning or error")->capture_default_str();

  app::RunOptions run;
  std::string mode = "package";
  auto* runCmd = cli.add_subcommand("run", "Play a game headless until its scripts quit");
  // Set before parsing, so the default stays in place when GAME_DIR is left out.
  run.gameFolder = app::DefaultGameFolder(argv[0]);
  runCmd->add_option("GAME_DIR", run.gameFolder, "Packaged folder of the game (default: the demo)");
  runCmd->add_option("--data-dir", run.dataFolder, "Persistent data folder (default: per user)")
      ->check(app::NonEmptyPath());
  runCmd->add_option("--mode", mode, "Resource mode")
      ->check(CLI::IsMember({"editor", "package", "updatable"}))
      ->capture_default_str();
  // Shared by run and script. Just one of them can be chosen, so they can't overwrite each other's
  // value, but each keeps its own option pointer.
  std::uint64_t seed = 0;
  auto* seedOption = AddFrameLoopOptions(*runCmd, run.frameLimit, run.realtime, run.strict, seed);
  runCmd->add_flag("--state-hash", run.stateHash,
                   "Print the battle's state hash each frame, to compare two runs");
  runCmd->add_option("--asset-delay-ms", run.assetDelayMs,
                     "Testing aid: the resource worker waits this long before each job")
      ->check(CLI::Range(0, 10000));

  app::ScriptOptions script;
  auto* scriptCmd = cli.add_subcommand("script", "Run a Lua file with the host's classes");
  scriptCmd->add_option("FILE", script.file, "Lua file")->required()->check(CLI::ExistingFile);
  scriptCmd->add_option("--data-dir", script.dataFolder, "Persistent data folder")
      ->check(app::NonEmptyPath());
  scriptCmd->add_option("--game-dir", script.gameFolder, "Packaged folder")
      ->check(app::NonEmptyPath());
  auto* scriptSeedOption =
      AddFrameLoopOptions(*scriptCmd, script.frameLimit, script.realtime, script.strict, seed);

  app::PackOptions pack;
  auto* packCmd = cli.add_subcommand("pack", "Encipher script sources into packaged .dat files");
  packCmd->add_option("SOURCE", pack.source, "Folder of .lua sources (links must stay inside it)")
      ->required();
  packCmd->add_option("OUTPUT", pack.output, "Packaged folder")->required();
  packCmd->add_flag("--plain", pack.plain, "Copy the scripts unciphered");
  // A plain integer for the parser to fill; it is copied into the optional pack.updateVersion only
  // if --update was given, so version 0 remains a valid request.
  std::int32_t updateVersion = 0;
  auto* updateOption = packCmd->add_option(
      "--update", updateVersion,
      "Also make OUTPUT an update set of this internal resource version (signed version list)");
  updateOption->check(CLI::NonNegativeNumber);
  // This covers one direction only: --key without --update is refused by the parser. The reverse,
  // --update without --key, is tested after parsing.
  packCmd->add_option("--key", pack.keyFile, "Private signing key file of the update set")
      ->needs(updateOption)
      ->check(CLI::ExistingFile);

  app::ServeOptions serve;
  auto* serveCmd = cli.add_subcommand(
      "serve", "Serve a packed update set and its version reply on 127.0.0.1 (development)");
  serveCmd->add_option("SET_DIR", serve.updateSet, "Update set written by pack --update")
      ->required()
      ->check(CLI::ExistingDirectory);
  serveCmd->add_option("--port", serve.port, "Port (0: any free one)")
      ->check(CLI::Range(0, 65535))
      ->capture_default_str();
  serveCmd->add_option("--game-version", serve.latestGameVersion, "LatestGameVersion of the reply");
  serveCmd->add_flag("--force-update", serve.forceGameUpdate, "Answer with a forced update");
  int serveSeconds = 0;
  auto* forOption = serveCmd->add_option("--for", serveSeconds, "Stop after this many seconds")
                        ->check(CLI::PositiveNumber);

  // Returns from main on a parse error and also for --help, so nothing below runs in those cases.
  CLI11_PARSE(cli, argc, argv);

  // The level is parsed here and not by a CLI11 check, so an unknown name gets its own message and
  // status 2.
  auto level = framework::ParseLogLevel(logLevel);
  if (!level) {
    std::cerr << "--log-level: unknown level '" << logLevel << "'\n";
    return 2;
  }
  framework::Log::SetMinimumLevel(*level);
  try {
    // Done before any command starts, because the bindings apply to environments the script
    // service creates from then on.
    app::InstallScriptBindings();
    if (*runCmd) {
      // "package" touches neither field and so leaves both at the defaults of RunOptions; "editor"
      // sets a flag, and "updatable" changes the resource mode.
      run.editorMode = mode == "editor";
      if (mode == "updatable") run.resourceMode = framework::ResourceMode::Updatable;
      if (*seedOption) run.seed = seed;
      return app::RunGame(run);
    }
    if (*scriptCmd) {
      if (*scriptSeedOption) script.seed = seed;
      return app::RunScriptFile(script);
    }
    if (*packCmd) {
      if (*updateOption) {
        pack.updateVersion = updateVersion;
        // Tested before PackScripts, so a missing key stops the command before it writes any file.
        if (pack.keyFile.empty()) throw ArgumentError("pack: --update needs --key");
      }
      // The scripts go first because PackUpdateSet lists what is in the output folder at that
      // moment; the other way round, the signed list would describe the old scripts.
      const int count = app::PackScripts(pack);
      std::cout << "packed " << count << " scripts into " << pack.output.string() << "\n";
      if (pack.updateVersion) {
        const app::UpdateSetReply reply = app::PackUpdateSet(pack);
        std::cout << "update set of " << reply.resources << " resources; the version service "
                  << "answers:\n"
                  << "  InternalResourceVersion " << reply.internalResourceVersion << "\n"
                  << "  VersionListLength " << reply.pin.length << "\n"
                  << "  VersionListHashCode " << reply.pin.hashCode << "\n"
                  << "  VersionListZipLength " << reply.pin.zipLength << "\n"
                  << "  VersionListZipHashCode " << reply.pin.zipHashCode << "\n";
      }
      return 0;
    }
    if (*serveCmd) {
      // Without --for the duration keeps the default of ServeOptions.
      if (*forOption) serve.duration = std::chrono::seconds(serveSeconds);
      // A stop flag that nothing here sets, so serving isn't ended through it. It is static and
      // lives as long as the process.
      static std::atomic<bool> never{false};
      app::ServeUpdateSet(serve, never, [](int port) {
        // Ends with std::endl to flush at once: the call doesn't return while it serves, and a
        // tool reading through a pipe needs the port, above all with --port 0.
        std::cout << "serving on http://127.0.0.1:" << port << " (version service at /version/)"
                  << std::endl;
      });
      return 0;
    }
  } catch (const std::exception& e) {
    std::cerr << "ruvo: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
