// The ruvo command line as a user meets it: values that do not fit an option are refused
// before anything runs, with the range or rule in words.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "run_ruvo.h"
#include "support/temp_folder.h"

namespace ruvo::testing {
namespace {

TEST(CommandLineTest, RefusesValuesThatDoNotFitTheOption) {
  TempFolder temp{"cli"};
  const std::string script = (temp / "quit.lua").string();
  ASSERT_TRUE(WriteTextFile(script, "Ruvo.Game.Quit()\n"));
  const std::string frames = "--frames: must be a whole number from 1 to 9223372036854775807";
  // The game folder does not exist, so a value that slips through fails differently.
  const std::string game = (temp / "no-game").string();
  struct Case {
    std::vector<std::string> args;
    std::string message;
  };
  const Case cases[] = {
      {{"run", game, "--frames", "0"}, frames + ", not '0'"},
      {{"run", game, "--frames=-3"}, frames + ", not '-3'"},
      {{"run", game, "--frames", "1.5"}, frames + ", not '1.5'"},
      {{"run", game, "--frames", "1e3"}, frames + ", not '1e3'"},
      {{"run", game, "--frames", "99999999999999999999"},
       frames + "; 99999999999999999999 is too large"},
      {{"run", game, "--data-dir", ""}, "--data-dir: must name a folder"},
      {{"script", script, "--data-dir", ""}, "--data-dir: must name a folder"},
      {{"script", script, "--game-dir", ""}, "--game-dir: must name a folder"},
      {{"pack", temp.Path().string(), ""}, "pack: the output folder is empty"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    const RuvoResult result = RunRuvo(c.args);
    EXPECT_NE(result.exitCode, 0);
    EXPECT_THAT(result.output, ::testing::HasSubstr(c.message));
  }
}

TEST(CommandLineTest, TheLargestFrameLimitIsTaken) {
  TempFolder temp{"cli"};
  const RuvoResult result = RunRuvo({"--log-level", "warning", "run", RUVO_DEMO_GAME, "--data-dir",
                                     (temp / "data").string(), "--frames", "9223372036854775807"});
  EXPECT_EQ(result.exitCode, 0) << result.output;
  EXPECT_THAT(result.output, ::testing::Not(::testing::HasSubstr("--frames")));
}

}  // namespace
}  // namespace ruvo::testing
