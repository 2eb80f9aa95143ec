/*
 * Checks the static Log front end and the helpers that watch it: formatting, the level filter, the
 * log file with its folding of repeats, and level names. Level, console switch and open file are
 * shared by the whole process, so a test that changes one sets it back before it ends. LogCapture
 * and LogCounter work by lifetime: each sees what is logged while it is alive, whatever the
 * minimum level. The file obeys that level, and is read back only after CloseFile.
 */
#include "framework/log/log.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

#include "support/temp_folder.h"

namespace ruvo::framework {
namespace {

// A file that cannot be opened gives an empty string, so a check that some text is absent means
// little without another that finds text in the same file.
std::string ReadAll(const std::filesystem::path& p) {
  std::ifstream in(p);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(LogFormat, PositionalPlaceholders) {
  EXPECT_EQ(Log::Format("File not exit:{0}", "a/b.lua"), "File not exit:a/b.lua");
  // The number picks the argument, so order is free and one argument may be used twice: {1} is 7
  // in both places.
  EXPECT_EQ(Log::Format("{1} before {0}, {1} again", "x", 7), "7 before x, 7 again");
  EXPECT_EQ(Log::Format("{0:.2f}", 0.126), "0.13");
  // Doubled braces come out as one literal brace and take no argument.
  EXPECT_EQ(Log::Format("{{0}} is {0}", true), "{0} is true");
}

// A bad format string must not lose the message. An index past the arguments, an unclosed brace
// and an unknown format spec each keep the raw text, with the arguments listed behind it.
TEST(LogFormat, MismatchedPlaceholdersKeepRawTextAndArguments) {
  struct Case {
    std::string got;
    std::string want;
  };
  const Case cases[] = {
      {Log::Format("missing {1}", "a"), "missing {1} [args: a]"},
      {Log::Format("broken {0", 3, 4.5), "broken {0 [args: 3, 4.5]"},
      {Log::Format("bad format {0:q}", 12), "bad format {0:q} [args: 12]"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.got, c.want);
}

// Without arguments the text is not parsed at all, so a lone brace or a Lua table passes through
// unchanged.
TEST(LogFormat, TextWithoutArgumentsIsLiteral) {
  EXPECT_EQ(Log::Format("table {x=1} and {0} and {"), "table {x=1} and {0} and {");
}

TEST(LogCaptureTest, RecordsLevelAndFormattedMessageBelowTheSinkLevel) {
  const LogLevel saved = Log::MinimumLevel();
  // Debug and Warning now lie below the sinks' level, yet the capture must still get them,
  // formatted.
  Log::SetMinimumLevel(LogLevel::Error);
  {
    LogCapture capture;
    Log::Debug("d {0}", 1);
    Log::Warning("Sound group '{0}' is invalid.", "Voice");
    Log::Error("plain {braces}");
    const auto entries = capture.Entries();
    // Stops the test here on a wrong size, since the next checks index into the entries.
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].level, LogLevel::Debug);
    EXPECT_EQ(entries[0].message, "d 1");
    EXPECT_TRUE(capture.Has(LogLevel::Warning, "Sound group 'Voice' is invalid."));
    // The level is part of the match: the same text logged as a warning is not found as an error.
    EXPECT_FALSE(capture.Has(LogLevel::Error, "Sound group 'Voice' is invalid."));
    EXPECT_TRUE(capture.Contains(LogLevel::Error, "{braces}"));
    EXPECT_EQ(capture.Count(LogLevel::Warning), 1u);
    capture.Clear();
    EXPECT_TRUE(capture.Entries().empty());
  }
  // With no capture alive, messages below the sink level are not even formatted.
  EXPECT_FALSE(Log::Enabled(LogLevel::Warning));
  EXPECT_TRUE(Log::Enabled(LogLevel::Error));
  Log::SetMinimumLevel(saved);
}

// An inner capture does not take messages away from the outer one, which counts all three.
TEST(LogCaptureTest, NestedCapturesEachSeeWhatWasLoggedWhileAlive) {
  LogCapture outer;
  Log::Info("first");
  {
    LogCapture inner;
    Log::Info("second");
    EXPECT_FALSE(inner.Contains("first"));
    EXPECT_TRUE(inner.Contains("second"));
  }
  Log::Info("third");
  EXPECT_EQ(outer.Count(LogLevel::Info), 3u);
}

TEST(LogCaptureTest, ThreadsLogConcurrently) {
  LogCapture capture;
  Log::SetConsoleEnabled(false);
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([t] {
      for (int i = 0; i < 200; ++i) Log::Info("worker {0} message {1}", t, i);
    });
  }
  // The count is complete only once every worker has ended: 4 threads times 200 messages make 800.
  for (auto& th : threads) th.join();
  Log::SetConsoleEnabled(true);
  EXPECT_EQ(capture.Count(LogLevel::Info), 800u);
  EXPECT_TRUE(capture.Has(LogLevel::Info, "worker 3 message 199"));
}

// Relies on Info being the minimum level in force, as the test sets none itself. A test that left
// another level behind would break it.
TEST(LogFile, WritesMessagesAtOrAboveTheMinimumLevel) {
  ruvo::testing::TempFolder dir;
  const auto path = dir / "logs/ruvo.log";
  ASSERT_TRUE(Log::OpenFile(path));
  EXPECT_EQ(Log::FilePath(), path);
  Log::Info("to the file {0}", 42);
  Log::Debug("too low for the file");
  Log::CloseFile();
  Log::Info("after close");
  const std::string text = ReadAll(path);
  EXPECT_NE(text.find("[info]"), std::string::npos);
  EXPECT_NE(text.find("to the file 42"), std::string::npos);
  EXPECT_EQ(text.find("too low"), std::string::npos);
  EXPECT_EQ(text.find("after close"), std::string::npos);
}

// The first error is written and the next four are only counted. The differing warning ends the
// run, which gives "4 more times". The error is then written anew, and its single repeat comes out
// by the time the file is closed.
TEST(LogFile, AWarningOrErrorRepeatedWordForWordIsWrittenOnceWithItsCount) {
  testing::TempFolder dir;
  const auto path = dir / "logs/ruvo.log";
  ASSERT_TRUE(Log::OpenFile(path));
  LogCapture capture;
  const LogCounter counter;
  for (int frame = 0; frame < 5; ++frame) {
    Log::Error("ClientUpdate failed: boom");
    Log::Info("frame {0}", frame);  // other levels in between do not end the repeat
  }
  Log::Warning("something else");
  Log::Error("ClientUpdate failed: boom");
  Log::Error("ClientUpdate failed: boom");
  Log::Flush();
  Log::CloseFile();
  const std::string text = ReadAll(path);
  auto occurrences = [&](const std::string& needle) {
    std::size_t n = 0;
    // Searching on from one character past each hit makes sure the loop moves forward.
    for (auto at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1)) ++n;
    return n;
  };
  // The leading bracket ties the match to lines written in full; in the repeat notes the text
  // follows a colon instead.
  EXPECT_EQ(occurrences("] ClientUpdate failed: boom"), 2u);
  EXPECT_EQ(occurrences("(repeated 4 more times: ClientUpdate failed: boom)"), 1u);
  EXPECT_EQ(occurrences("(repeated 1 more time: ClientUpdate failed: boom)"), 1u);
  EXPECT_EQ(occurrences("frame 4"), 1u);
  EXPECT_EQ(capture.Count(LogLevel::Error), 7u);  // captures see every one
  EXPECT_EQ(counter.Count(LogLevel::Error), 7u);
  EXPECT_EQ(counter.Count(LogLevel::Warning), 1u);
}

TEST(LogCounterTest, CountsWarningsAndWorseEvenBelowTheSinksLevel) {
  const LogLevel minimum = Log::MinimumLevel();
  Log::SetMinimumLevel(LogLevel::Fatal);
  const LogCounter counter;
  Log::Warning("quiet {0}", 1);
  Log::Error("quiet {0}", 2);
  Log::Fatal("loud");
  Log::Info("not counted");
  Log::SetMinimumLevel(minimum);
  EXPECT_EQ(counter.Count(LogLevel::Warning), 1u);
  // Failures adds up Error and Fatal, one each here, and leaves the warning out.
  EXPECT_EQ(counter.Failures(), 2u);
  EXPECT_EQ(counter.Count(LogLevel::Info), 0u);
}

TEST(LogFile, FailureToOpenIsAWarning) {
  ruvo::testing::TempFolder dir;
  // A plain file stands where the path needs a folder, so the open has to fail.
  std::ofstream(dir / "plain").put('x');
  LogCapture capture;
  EXPECT_FALSE(Log::OpenFile(dir / "plain" / "ruvo.log"));
  EXPECT_TRUE(capture.Contains(LogLevel::Warning, "Cannot open the log file"));
  EXPECT_TRUE(Log::FilePath().empty());
}

TEST(LogLevelNames, ParseAcceptsNamesCaseInsensitively) {
  EXPECT_EQ(ParseLogLevel("Debug"), LogLevel::Debug);
  EXPECT_EQ(ParseLogLevel("INFO"), LogLevel::Info);
  EXPECT_EQ(ParseLogLevel("warn"), LogLevel::Warning);
  EXPECT_EQ(ParseLogLevel("warning"), LogLevel::Warning);
  EXPECT_EQ(ParseLogLevel("error"), LogLevel::Error);
  EXPECT_EQ(ParseLogLevel("fatal"), LogLevel::Fatal);
  EXPECT_EQ(ParseLogLevel("loud"), std::nullopt);
  EXPECT_EQ(ParseLogLevel(LogLevelName(LogLevel::Warning)), LogLevel::Warning);
}

}  // namespace
}  // namespace ruvo::framework
