#pragma once
// The framework's log. Messages use {0}-style positional placeholders formatted with fmt; a
// message whose placeholders do not fit its arguments is written raw with the arguments
// appended, so a bad format string never throws or loses what it wanted to say. A message
// without arguments is written literally (script text may contain braces). Thread-safe.
//
// Warnings and worse are counted (LogCounter) whether or not a sink writes them. A warning or
// error that repeats the previous one word for word (a failure every frame) is written to the
// sinks once; the next different warning or error, or Flush, first writes how many times it
// repeated. Captures record every message.
#include <fmt/format.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ruvo::framework {

/// Severity of a log message, in increasing order. Fatal is written like the others; it does
/// not end the program.
enum class LogLevel { Debug = 0, Info = 1, Warning = 2, Error = 3, Fatal = 4 };

/// Lower-case name of a level ("debug", "info", "warning", "error", "fatal").
std::string_view LogLevelName(LogLevel level) noexcept;

/// Parses a level name (case-insensitive; "warn" and "critical" are accepted too).
std::optional<LogLevel> ParseLogLevel(std::string_view name) noexcept;

class Log {
 public:
  /// Formats `format` with positional arguments; never throws on a mismatch.
  template <typename... Args>
  static std::string Format(std::string_view format, const Args&... args) {
    if constexpr (sizeof...(Args) == 0) {
      return std::string(format);
    } else {
      try {
        return fmt::vformat(fmt::string_view(format.data(), format.size()),
                            fmt::make_format_args(args...));
      } catch (const fmt::format_error&) {
        return FormatFallback(format, {ArgText(args)...});
      }
    }
  }

  /// Writes a message at `level` if any sink or capture wants it.
  template <typename... Args>
  static void Write(LogLevel level, std::string_view format, const Args&... args) {
    if (!Enabled(level)) {
      if (level >= LogLevel::Warning) CountUnwritten(level);
      return;
    }
    WriteFormatted(level, Format(format, args...));
  }

  /// Writes a message at Debug level.
  template <typename... Args>
  static void Debug(std::string_view format, const Args&... args) {
    Write(LogLevel::Debug, format, args...);
  }
  /// Writes a message at Info level.
  template <typename... Args>
  static void Info(std::string_view format, const Args&... args) {
    Write(LogLevel::Info, format, args...);
  }
  /// Writes a message at Warning level.
  template <typename... Args>
  static void Warning(std::string_view format, const Args&... args) {
    Write(LogLevel::Warning, format, args...);
  }
  /// Writes a message at Error level.
  template <typename... Args>
  static void Error(std::string_view format, const Args&... args) {
    Write(LogLevel::Error, format, args...);
  }
  /// Writes a message at Fatal level.
  template <typename... Args>
  static void Fatal(std::string_view format, const Args&... args) {
    Write(LogLevel::Fatal, format, args...);
  }

  /// Writes an already formatted message to the sinks and the active captures.
  static void WriteFormatted(LogLevel level, std::string_view message);

  /// True when a message at `level` would reach a sink or a capture.
  static bool Enabled(LogLevel level) noexcept;

  /// Sets the lowest level that the console and file sinks write (Info by default).
  static void SetMinimumLevel(LogLevel level);
  /// The lowest level that the console and file sinks write.
  static LogLevel MinimumLevel() noexcept;

  /// Turns the console (stderr) sink on or off; on by default.
  static void SetConsoleEnabled(bool enabled);

  /// Opens (appends to) the log file at `path`, creating its folder; replaces an open file.
  /// A failure is a console warning and returns false.
  static bool OpenFile(const std::filesystem::path& path);
  /// Flushes and closes the log file, if one is open.
  static void CloseFile();
  /// The open log file's path, empty when none is open.
  static std::filesystem::path FilePath();

  /// Writes the count of a pending repeat, then flushes every sink.
  static void Flush();

  /// Messages at `level` logged since the process started; counted from Warning up (0 below).
  static std::uint64_t TotalCount(LogLevel level) noexcept;

 private:
  static void CountUnwritten(LogLevel level) noexcept;
  template <typename T>
  static std::string ArgText(const T& value) {
    try {
      return fmt::format("{}", value);
    } catch (const fmt::format_error&) {
      return "?";
    }
  }
  static std::string FormatFallback(std::string_view format, std::vector<std::string> args);
};

/// Counts the warnings, errors and fatal messages logged (from any thread) since it was made,
/// without keeping them: cheap enough for a whole run.
class LogCounter {
 public:
  LogCounter() noexcept;
  /// Messages at `level` since construction (0 below Warning).
  std::uint64_t Count(LogLevel level) const noexcept;
  /// Errors and fatal messages since construction.
  std::uint64_t Failures() const noexcept {
    return Count(LogLevel::Error) + Count(LogLevel::Fatal);
  }

 private:
  std::uint64_t base_[3];
};

/// One message recorded by a LogCapture.
struct LogEntry {
  LogLevel level;
  std::string message;
};

/// Records every message logged (at any level, from any thread) while it is alive; for tests.
class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  /// A copy of the messages recorded so far, in order.
  std::vector<LogEntry> Entries() const;
  /// True when a message at `level` equals `message` exactly.
  bool Has(LogLevel level, std::string_view message) const;
  /// True when some message at `level` contains `fragment`.
  bool Contains(LogLevel level, std::string_view fragment) const;
  /// True when some message at any level contains `fragment`.
  bool Contains(std::string_view fragment) const;
  /// Number of messages recorded at `level`.
  std::size_t Count(LogLevel level) const;
  /// Forgets what was recorded.
  void Clear();

 private:
  friend class Log;
  void Record(LogLevel level, std::string_view message);
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace ruvo::framework
