/*
 * Sends log messages to the console, an optional file and any live captures, and counts warnings
 * and worse. All state sits in one process-wide core shared by every thread, with separate locks
 * for the sink setup, the repeat tracking and the capture list. A message is counted first, then
 * written if it reaches the minimum level, then handed to the captures whatever its level.
 * Consecutive identical warnings or errors are written once and later summed up in a note.
 */
#include "framework/log/log.h"

#include <spdlog/logger.h>
#include <spdlog/sinks/basic_file_sink.h>
#include <spdlog/sinks/dist_sink.h>
#include <spdlog/sinks/stdout_color_sinks.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <mutex>
#include <system_error>

namespace ruvo::framework {

struct LogCapture::State {
  mutable std::mutex mutex;
  std::vector<LogEntry> entries;
};

namespace {

spdlog::level::level_enum ToSpd(LogLevel level) {
  switch (level) {
    case LogLevel::Debug:
      return spdlog::level::debug;
    case LogLevel::Info:
      return spdlog::level::info;
    case LogLevel::Warning:
      return spdlog::level::warn;
    case LogLevel::Error:
      return spdlog::level::err;
    case LogLevel::Fatal:
      return spdlog::level::critical;
  }
  return spdlog::level::info;
}

// Process-wide state. The sinks hang off a dist sink so that they can be swapped while other
// threads log; captures are kept apart because they want every level.
struct Core {
  Core()
      : dist(std::make_shared<spdlog::sinks::dist_sink_mt>()),
        console(std::make_shared<spdlog::sinks::stderr_color_sink_mt>()),
        logger("ruvo", dist) {
    // The console must be attached before set_pattern, which reaches only the sinks present at
    // that moment. A file sink added later sets its own pattern in OpenFile.
    dist->add_sink(console);
    // The logger itself lets everything through; the filtering is done against `minimum` in
    // WriteFormatted.
    logger.set_level(spdlog::level::trace);
    logger.set_pattern("[%Y-%m-%d %H:%M:%S.%e] [%l] [%t] %v");
    logger.flush_on(spdlog::level::warn);
  }
  ~Core() { logger.flush(); }

  std::atomic<int> minimum{static_cast<int>(LogLevel::Info)};
  std::atomic<int> captureCount{0};

  std::mutex configMutex;  // console/file membership of the dist sink
  // Must stay declared before `logger`, whose initializer uses it: members are initialized in
  // declaration order.
  std::shared_ptr<spdlog::sinks::dist_sink_mt> dist;
  std::shared_ptr<spdlog::sinks::sink> console;
  bool consoleEnabled = true;
  std::shared_ptr<spdlog::sinks::sink> file;
  std::filesystem::path filePath;
  spdlog::logger logger;

  std::mutex captureMutex;
  std::vector<LogCapture*> captures;

  // Warning, Error, Fatal.
  std::atomic<std::uint64_t> counts[3] = {};

  // The last warning or error written, and how often it came again unwritten.
  std::mutex repeatMutex;
  LogLevel lastLevel = LogLevel::Info;
  std::string lastMessage;
  std::uint64_t repeats = 0;
};

// Maps Warning to 0, Error to 1 and Fatal to 2. Lower levels give a negative index, so callers
// check the level first.
int CountSlot(LogLevel level) { return static_cast<int>(level) - static_cast<int>(LogLevel::Warning); }

Core& GetCore() {
  // Built on first use, so logging works even from the initializers of other static objects; the
  // language makes this initialization thread-safe.
  static Core core;
  return core;
}

}  // namespace

std::string_view LogLevelName(LogLevel level) noexcept {
  switch (level) {
    case LogLevel::Debug:
      return "debug";
    case LogLevel::Info:
      return "info";
    case LogLevel::Warning:
      return "warning";
    case LogLevel::Error:
      return "error";
    case LogLevel::Fatal:
      return "fatal";
  }
  return "info";
}

std::optional<LogLevel> ParseLogLevel(std::string_view name) noexcept {
  std::string lower(name.size(), '\0');
  // The lambda takes an unsigned char because std::tolower is undefined for negative values, which
  // a plain char may hold for non-ASCII bytes.
  std::transform(name.begin(), name.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  if (lower == "debug") return LogLevel::Debug;
  if (lower == "info") return LogLevel::Info;
  if (lower == "warning" || lower == "warn") return LogLevel::Warning;
  if (lower == "error") return LogLevel::Error;
  if (lower == "fatal" || lower == "critical") return LogLevel::Fatal;
  return std::nullopt;
}

// Keeps the text and arguments readable without formatting them: "a {0" with x and y becomes "a {0
// [args: x, y]".
std::string Log::FormatFallback(std::string_view format, std::vector<std::string> args) {
  std::string out(format);
  out += " [args:";
  for (std::size_t i = 0; i < args.size(); ++i) {
    out += i == 0 ? " " : ", ";
    out += args[i];
  }
  out += ']';
  return out;
}

bool Log::Enabled(LogLevel level) noexcept {
  Core& core = GetCore();
  // A live capture enables every level, since captures also record what the sinks skip.
  return static_cast<int>(level) >= core.minimum.load(std::memory_order_relaxed) ||
         core.captureCount.load(std::memory_order_relaxed) > 0;
}

namespace {

void WriteToSinks(Core& core, LogLevel level, std::string_view message) {
  try {
    core.logger.log(ToSpd(level), spdlog::string_view_t(message.data(), message.size()));
  } catch (...) {
    // A sink that fails (disk full) must not take the caller down with it.
  }
}

// Names the repeated message by its start, since other messages may have come in between.
std::string RepeatNote(std::string_view message, std::uint64_t repeats) {
  constexpr std::size_t kShown = 80;
  std::string_view line = message.substr(0, message.find('\n'));
  std::size_t cut = std::min(line.size(), kShown);
  // Never cut a UTF-8 sequence in two.
  while (cut < line.size() && cut > 0 && (static_cast<unsigned char>(line[cut]) & 0xC0) == 0x80) {
    // For a three-byte character at bytes 79 to 81, the cut at 80 falls on a continuation byte and
    // moves back to 79, dropping the character whole.
    --cut;
  }
  std::string start(line.substr(0, cut));
  // Compared with the whole message, so the dots also mark further lines that were left out.
  if (start.size() < message.size()) start += "...";
  return fmt::format("(repeated {0} more time{1}: {2})", repeats, repeats == 1 ? "" : "s",
                     start);
}

// Writes a pending repeat count; called with the repeat lock held.
void WritePendingRepeats(Core& core) {
  if (core.repeats == 0) return;
  // The note uses the level and text of the repeated message, so this must run before either is
  // replaced.
  WriteToSinks(core, core.lastLevel, RepeatNote(core.lastMessage, core.repeats));
  core.repeats = 0;
}

}  // namespace

void Log::CountUnwritten(LogLevel level) noexcept {
  if (level >= LogLevel::Warning) {
    GetCore().counts[CountSlot(level)].fetch_add(1, std::memory_order_relaxed);
  }
}

std::uint64_t Log::TotalCount(LogLevel level) noexcept {
  if (level < LogLevel::Warning) return 0;
  return GetCore().counts[CountSlot(level)].load(std::memory_order_relaxed);
}

void Log::WriteFormatted(LogLevel level, std::string_view message) {
  Core& core = GetCore();
  // Counted before any filtering, so totals include messages below the minimum level and repeats
  // that are not written.
  CountUnwritten(level);
  if (static_cast<int>(level) >= core.minimum.load(std::memory_order_relaxed)) {
    if (level == LogLevel::Warning || level == LogLevel::Error) {
      // The lock is held across the writes so that a repeat note comes out before the new message,
      // with no other warning or error between them. Other levels bypass this and may appear in
      // between without ending a run of repeats.
      std::lock_guard lock(core.repeatMutex);
      if (level == core.lastLevel && message == core.lastMessage) {
        // For the same warning five times and then a different one, the first is written, four are
        // counted here, and the note says "repeated 4 more times".
        ++core.repeats;
      } else {
        WritePendingRepeats(core);
        core.lastLevel = level;
        core.lastMessage.assign(message);
        WriteToSinks(core, level, message);
      }
    } else {
      WriteToSinks(core, level, message);
    }
  }
  if (core.captureCount.load(std::memory_order_relaxed) > 0) {
    // The destructor of a capture takes this same lock to unregister, so no capture in the list
    // can disappear while it is recording.
    std::lock_guard lock(core.captureMutex);
    for (LogCapture* capture : core.captures) capture->Record(level, message);
  }
}

void Log::SetMinimumLevel(LogLevel level) {
  GetCore().minimum.store(static_cast<int>(level), std::memory_order_relaxed);
}

LogLevel Log::MinimumLevel() noexcept {
  return static_cast<LogLevel>(GetCore().minimum.load(std::memory_order_relaxed));
}

void Log::SetConsoleEnabled(bool enabled) {
  Core& core = GetCore();
  std::lock_guard lock(core.configMutex);
  // Without this check, enabling twice would attach the console sink twice and print each line
  // double.
  if (enabled == core.consoleEnabled) return;
  if (enabled) {
    core.dist->add_sink(core.console);
  } else {
    core.dist->remove_sink(core.console);
  }
  core.consoleEnabled = enabled;
}

bool Log::OpenFile(const std::filesystem::path& path) {
  Core& core = GetCore();
  std::shared_ptr<spdlog::sinks::sink> sink;
  try {
    std::error_code ec;
    // An error here is not reported on its own; if the directory is unusable, opening the file
    // below throws and gives the warning.
    if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ec);
    // The false means do not truncate: an existing log is appended to. The new sink is built
    // before the shared state is touched, so a failed open leaves the current file in use.
    sink = std::make_shared<spdlog::sinks::basic_file_sink_mt>(path.string(), false);
    sink->set_pattern("[%Y-%m-%d %H:%M:%S.%e] [%l] [%t] %v");
  } catch (const std::exception& e) {
    Warning("Cannot open the log file '{0}': {1}", path.string(), e.what());
    return false;
  }
  std::shared_ptr<spdlog::sinks::sink> old;
  {
    std::lock_guard lock(core.configMutex);
    old = std::exchange(core.file, sink);
    if (old) core.dist->remove_sink(old);
    core.dist->add_sink(sink);
    core.filePath = path;
  }
  if (old) old->flush();
  return true;
}

void Log::CloseFile() {
  Core& core = GetCore();
  std::shared_ptr<spdlog::sinks::sink> old;
  {
    std::lock_guard lock(core.configMutex);
    old = std::exchange(core.file, nullptr);
    if (old) core.dist->remove_sink(old);
    core.filePath.clear();
  }
  // The local pointer keeps the detached sink alive, so it can be flushed after the lock is
  // released.
  if (old) old->flush();
}

std::filesystem::path Log::FilePath() {
  Core& core = GetCore();
  std::lock_guard lock(core.configMutex);
  return core.filePath;
}

void Log::Flush() {
  Core& core = GetCore();
  {
    std::lock_guard lock(core.repeatMutex);
    WritePendingRepeats(core);
    // Forgetting the text means that a non-empty message repeated after the flush is written in
    // full again instead of only being counted.
    core.lastMessage.clear();
  }
  try {
    core.logger.flush();
  } catch (...) {
  }
}

LogCounter::LogCounter() noexcept
    : base_{Log::TotalCount(LogLevel::Warning), Log::TotalCount(LogLevel::Error),
            Log::TotalCount(LogLevel::Fatal)} {}

std::uint64_t LogCounter::Count(LogLevel level) const noexcept {
  if (level < LogLevel::Warning) return 0;
  // The totals only grow, so the difference is what was logged since construction: a base of 5 and
  // a total of 7 give 2.
  return Log::TotalCount(level) - base_[CountSlot(level)];
}

// The state is created before the capture is registered, because another thread may call Record as
// soon as it is in the list.
LogCapture::LogCapture() : state_(std::make_unique<State>()) {
  Core& core = GetCore();
  std::lock_guard lock(core.captureMutex);
  core.captures.push_back(this);
  core.captureCount.fetch_add(1, std::memory_order_relaxed);
}

LogCapture::~LogCapture() {
  Core& core = GetCore();
  std::lock_guard lock(core.captureMutex);
  std::erase(core.captures, this);
  core.captureCount.fetch_sub(1, std::memory_order_relaxed);
}

void LogCapture::Record(LogLevel level, std::string_view message) {
  std::lock_guard lock(state_->mutex);
  state_->entries.push_back({level, std::string(message)});
}

std::vector<LogEntry> LogCapture::Entries() const {
  // Returns a copy made under the lock, so the caller can walk it while other threads keep
  // logging.
  std::lock_guard lock(state_->mutex);
  return state_->entries;
}

// Needs the whole message to match, unlike Contains, which accepts a fragment; an empty fragment
// matches any message.
bool LogCapture::Has(LogLevel level, std::string_view message) const {
  std::lock_guard lock(state_->mutex);
  return std::any_of(state_->entries.begin(), state_->entries.end(),
                     [&](const LogEntry& e) { return e.level == level && e.message == message; });
}

bool LogCapture::Contains(LogLevel level, std::string_view fragment) const {
  std::lock_guard lock(state_->mutex);
  return std::any_of(state_->entries.begin(), state_->entries.end(), [&](const LogEntry& e) {
    return e.level == level && e.message.find(fragment) != std::string::npos;
  });
}

bool LogCapture::Contains(std::string_view fragment) const {
  std::lock_guard lock(state_->mutex);
  return std::any_of(state_->entries.begin(), state_->entries.end(), [&](const LogEntry& e) {
    return e.message.find(fragment) != std::string::npos;
  });
}

std::size_t LogCapture::Count(LogLevel level) const {
  std::lock_guard lock(state_->mutex);
  return static_cast<std::size_t>(
      std::count_if(state_->entries.begin(), state_->entries.end(),
                    [&](const LogEntry& e) { return e.level == level; }));
}

void LogCapture::Clear() {
  std::lock_guard lock(state_->mutex);
  state_->entries.clear();
}

}  // namespace ruvo::framework
