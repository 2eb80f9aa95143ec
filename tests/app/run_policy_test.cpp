// The run and script commands' frame loop: fixed-step runs that do not depend on the machine's
// speed, and the error policy (keep playing; stop on a fatal message, on nothing to play, or on
// any error when strict).
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "app/chain_monitor.h"
#include "app/frame_runner.h"
#include "app/host_scene.h"
#include "app/run_command.h"
#include "app/script_command.h"
#include "engine/engine.h"
#include "engine/game_object.h"
#include "framework/log/log.h"
#include "framework/procedure/procedure_component.h"
#include "framework/resource/resource_component.h"
#include "game/game.h"
#include "support/temp_folder.h"

namespace ruvo::app {
namespace {
using framework::Log;
using framework::LogLevel;

// Runs script sources through the real script command and hands back its exit status. The console
// log is off during each test, as many cases log errors on purpose, and is switched on again
// afterwards.
class RunPolicyTest : public ::testing::Test {
 protected:
  // Done once for the suite, before its first test.
  static void SetUpTestSuite() { InstallScriptBindings(); }
  void SetUp() override { framework::Log::SetConsoleEnabled(false); }
  void TearDown() override { framework::Log::SetConsoleEnabled(true); }

  testing::TempFolder dir{"run-policy"};

  // Writes `source` over the same case.lua on each call, so one test can run many scripts in turn.
  // The data folder is shared by those runs as well.
  int RunScript(const std::string& source, bool strict, long long frames = 600) {
    const auto file = dir / "case.lua";
    EXPECT_TRUE(testing::WriteTextFile(file, source));
    ScriptOptions options;
    options.file = file.string();
    options.dataFolder = (dir / "data").string();
    options.frameLimit = frames;
    options.strict = strict;
    return RunScriptFile(options);
  }
};

// The frame on which the demo's chain reaches the script procedure, with reads slowed by
// `readDelay`.
std::int64_t DemoScriptProcedureFrame(std::chrono::milliseconds readDelay,
                                      const std::filesystem::path& data) {
  // At most 600 frames, and strict, so an error logged on the way fails the run and is caught by
  // the Failed check below.
  FrameRunner runner({600, false, true});
  engine::Engine engine;
  HostOptions host;
  host.packagedFolder = RUVO_DEMO_BUILT_DIR;
  host.persistentFolder = data.string();
  host.startupChain = true;
  BuildHostScene(engine, host);
  runner.Prepare();
  // The component exists only once the scene is built, and the delay has to be set before the
  // procedures start, or their first reads would run at full speed.
  framework::ServiceList::Get<framework::ResourceComponent>()->SetReadDelay(readDelay);
  ChainMonitor monitor;
  runner.Step(engine);
  Ruvo::Game::Procedure()->StartProcedure();
  // The monitor's frame is negative until the script procedure is entered. Once it is 0 or more
  // the engine is asked to quit, so the run need not use up its 600 frames.
  runner.Run(engine, [&]() -> std::string {
    monitor.Observe(engine.GetTime().FrameCount());
    if (monitor.ScriptProcedureFrame() >= 0) engine.RequestQuit();
    return {};
  });
  engine.Quit();
  EXPECT_FALSE(runner.Failed());
  return monitor.ScriptProcedureFrame();
}

TEST_F(RunPolicyTest, TheDemoReachesItsScriptProcedureOnTheSameFrameHoweverSlowItsReads) {
  const std::int64_t first = DemoScriptProcedureFrame(std::chrono::milliseconds(0), dir / "a");
  // A chain that never arrived gives a negative frame, and three equal negatives would pass the
  // comparisons below. Each run has its own data folder, so nothing saved by one can speed up the
  // next.
  ASSERT_GT(first, 1);
  EXPECT_EQ(DemoScriptProcedureFrame(std::chrono::milliseconds(0), dir / "b"), first);
  EXPECT_EQ(DemoScriptProcedureFrame(std::chrono::milliseconds(25), dir / "c"), first);
}

TEST_F(RunPolicyTest, ScriptsKeepPlayingAfterAnErrorUnlessStrict) {
  struct Case {
    const char* name;
    const char* source;
    bool strict;
    int status;
  };
  // pcall catches the failed require, so the script itself goes on and quits normally. The failure
  // must still count as an error, which is why the same source gives 0 when lenient and 1 when
  // strict.
  const char* optional = "local ok = pcall(require, 'optional.module')\n"
                         "assert(not ok)\nRuvo.Game.Quit()\n";
  // The expected statuses are 0 for a script that quit, 1 for a failure and 3 for one still
  // running when its 30 frames are used up.
  const Case cases[] = {
      {"a missing optional module, caught", optional, false, 0},
      {"the same, strict", optional, true, 1},
      {"an error raised by the file itself", "error('broken')", false, 1},
      {"a file that never quits", "local x = 1", false, 3},
      {"a clean quit, strict", "Ruvo.Game.Quit()", true, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RunScript(c.source, c.strict, 30), c.status) << c.name;
  }
}

// A component that logs at `level` on frame `frame`.
struct LogsOnFrame : engine::Component {
  std::int64_t frame = 0;
  LogLevel level = LogLevel::Error;
  void Update() override {
    // The frame counter passes `frame` once, so a run logs a single message.
    if (GetEngine().GetTime().FrameCount() == frame) Log::Write(level, "trouble on frame {0}", frame);
  }
};

TEST(FrameRunnerTest, AnErrorIsCountedAFatalMessageOrAStrictErrorStopsTheRunAtItsFrame) {
  struct Case {
    LogLevel level;
    bool strict;
    RunEnd end;
    long long frames;
    int status;
  };
  // The message comes on frame 4 of at most 10. A run that goes on reports all 10 frames and
  // status 0; one that is stopped reports 4 frames and status 1. A warning does not stop even a
  // strict run.
  const Case cases[] = {
      {LogLevel::Error, false, RunEnd::FrameLimit, 10, 0},
      {LogLevel::Error, true, RunEnd::Failed, 4, 1},
      {LogLevel::Fatal, false, RunEnd::Failed, 4, 1},
      {LogLevel::Warning, true, RunEnd::FrameLimit, 10, 0},
  };
  Log::SetConsoleEnabled(false);
  for (const Case& c : cases) {
    FrameRunner runner({10, false, c.strict});
    engine::Engine engine;
    auto* logger = engine.GetScene().CreateGameObject("x").AddComponent<LogsOnFrame>();
    logger->frame = 4;
    logger->level = c.level;
    EXPECT_EQ(runner.Run(engine), c.end) << LogLevelName(c.level) << " strict " << c.strict;
    EXPECT_EQ(runner.Frames(), c.frames);
    EXPECT_EQ(runner.ExitCode(), c.status);
  }
  // Made after the loop, so its summary holds just the three messages logged below and none from
  // the cases above.
  FrameRunner counted({10, false, false});
  Log::Error("one");
  Log::Warning("two");
  Log::Warning("three");
  EXPECT_EQ(counted.Summary(), "1 error, 2 warnings");
  Log::SetConsoleEnabled(true);
}

TEST_F(RunPolicyTest, ARunWithNothingToPlayFails) {
  RunOptions options;
  options.dataFolder = (dir / "data").string();
  options.gameFolder = RUVO_DEMO_BUILT_DIR;
  options.frameLimit = 2;  // still in the splash
  framework::LogCapture log;
  EXPECT_EQ(RunGame(options), 1);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "reached before the script procedure was entered"));
  // The same game and data folder with enough frames ends well, so the failure above came from the
  // short limit alone.
  options.frameLimit = 600;
  EXPECT_EQ(RunGame(options), 0);
  // A packaged folder without the main script.
  testing::WriteTextFile(dir / "empty-game" / "BuildInfo.json", "{}");
  // BuildInfo.json makes this a game folder that exists, leaving the main script as the thing that
  // is missing.
  options.gameFolder = (dir / "empty-game").string();
  EXPECT_EQ(RunGame(options), 1);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "nothing to play: the main script is missing"));
}

}  // namespace
}  // namespace ruvo::app
