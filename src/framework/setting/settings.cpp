/*
 * Keeps typed values in a sorted map and carries them to and from a JSON file. Load fills a
 * separate map and puts it in place only when the whole document has been walked, so a read error
 * leaves the old values. A file it rejects is renamed aside, and one it accepts in part is copied,
 * both under names from SetAsidePath and followed by pruning of old ones. Save builds the full
 * text and checks its size before WriteAtomically touches the disk. Setters refuse text and
 * numbers that the JSON form could not carry back.
 */
#include "framework/setting/settings.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <ctime>
#include <fstream>
#include <limits>
#include <nlohmann/json.hpp>
#include <sstream>
#include <system_error>
#include <utility>

#include "common/errors.h"
#include "framework/log/log.h"

namespace ruvo::framework {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Decodes each sequence to its code point instead of only checking bit patterns, since overlong
// forms and surrogates have well-formed patterns. Empty text is valid.
bool IsValidUtf8(std::string_view s) {
  std::size_t i = 0;
  const std::size_t n = s.size();
  while (i < n) {
    const auto c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) {
      ++i;
      continue;
    }
    std::size_t len;
    std::uint32_t cp;
    if ((c & 0xE0) == 0xC0) {
      len = 2;
      cp = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
      len = 3;
      cp = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
      len = 4;
      cp = c & 0x07;
    } else {
      return false;
    }
    // Without this check a sequence cut off at the end of the text would make the loop read past
    // it.
    if (n - i < len) return false;
    for (std::size_t k = 1; k < len; ++k) {
      const auto cc = static_cast<unsigned char>(s[i + k]);
      if ((cc & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (cc & 0x3F);
    }
    // Indexed by sequence length: the smallest code point that needs that many bytes. C0 80
    // decodes to 0, below 0x80, and is refused as overlong; ED A0 80 decodes to 0xD800, a
    // surrogate, and is refused too.
    static constexpr std::uint32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < kMin[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    i += len;
  }
  return true;
}

void CheckText(std::string_view what, std::string_view text) {
  if (!IsValidUtf8(text)) {
    throw ArgumentError("Setting " + std::string(what) + " is not valid UTF-8 text.");
  }
}

// The double whose shortest decimal form is the float's, so the file reads "0.3" rather than
// "0.30000001192092896" and still reads back as the same float.
double FloatToJsonNumber(float f) {
  char buf[64];
  // Without a precision argument, to_chars gives the shortest text that reads back as the same
  // float. It writes no terminating null, so r.ptr marks the end for from_chars.
  auto r = std::to_chars(buf, buf + sizeof buf, f);
  double d = 0;
  // The cast back to float proves that the detour through decimal lost nothing; otherwise the
  // plain widening below, which is exact, is used.
  if (r.ec == std::errc() && std::from_chars(buf, r.ptr, d).ec == std::errc() &&
      static_cast<float>(d) == f) {
    return d;
  }
  return static_cast<double>(f);
}

std::string ErrnoText(int err) { return std::generic_category().message(err); }

// Eight digits, 'T', six digits and 'Z' make 16 characters, the length ParseSetAsideName expects.
// With fixed width and the largest unit first, comparing two stamps as strings orders them by
// time.
std::string UtcStamp() {
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  gmtime_r(&now, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y%m%dT%H%M%SZ", &tm);
  return buf;
}

// The marker between the settings file's name and the stamp of a set-aside copy.
constexpr std::string_view kSetAsideMark = ".corrupt-";

// A set-aside file, ordered by its stamp and then its number (a second one within the same
// second gets "-1", "-2"...).
struct SetAsideFile {
  // Filled in by ListSetAside; ParseSetAsideName sets only the stamp and the number.
  fs::path path;
  std::string stamp;
  unsigned number = 0;
};

// Parses "<prefix><YYYYMMDDTHHMMSSZ>[-<n>]"; false for any other name, which is never touched.
bool ParseSetAsideName(std::string_view name, std::string_view prefix, SetAsideFile& out) {
  constexpr std::size_t kStampLength = 16;
  if (name.substr(0, prefix.size()) != prefix) return false;
  name.remove_prefix(prefix.size());
  if (name.size() < kStampLength) return false;
  for (std::size_t i = 0; i < kStampLength; ++i) {
    const char c = name[i];
    const bool ok = i == 8 ? c == 'T' : i == 15 ? c == 'Z' : (c >= '0' && c <= '9');
    if (!ok) return false;
  }
  // From here on `out` may be partly filled even when the result is false, so the caller must drop
  // it then.
  out.stamp = std::string(name.substr(0, kStampLength));
  name.remove_prefix(kStampLength);
  out.number = 0;
  if (name.empty()) return true;
  // A dash and one to six digits, so the number is at most 999999 and cannot overflow `unsigned`.
  if (name.size() < 2 || name.size() > 7 || name[0] != '-') return false;
  for (char c : name.substr(1)) {
    if (c < '0' || c > '9') return false;
  }
  const auto r = std::from_chars(name.data() + 1, name.data() + name.size(), out.number);
  return r.ec == std::errc() && r.ptr == name.data() + name.size();
}

// The set-aside files of `file`, newest first. A folder that cannot be listed gives none.
std::vector<SetAsideFile> ListSetAside(const fs::path& file) {
  const fs::path folder = file.has_parent_path() ? file.parent_path() : fs::path(".");
  const std::string prefix = file.filename().string() + std::string(kSetAsideMark);
  std::vector<SetAsideFile> found;
  std::error_code ec;
  // The error_code forms keep a folder problem from throwing. If stepping fails midway, the
  // entries found so far are still returned.
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    SetAsideFile f;
    std::error_code typeEc;
    if (!it->is_regular_file(typeEc) ||
        !ParseSetAsideName(it->path().filename().string(), prefix, f)) {
      continue;
    }
    f.path = it->path();
    found.push_back(std::move(f));
  }
  std::sort(found.begin(), found.end(), [](const SetAsideFile& a, const SetAsideFile& b) {
    // Numbers are compared as integers, so "-10" counts as newer than "-9", which a comparison of
    // names would reverse.
    return a.stamp != b.stamp ? a.stamp > b.stamp : a.number > b.number;
  });
  return found;
}

// Comparing sizes first avoids reading files that cannot match, and limits the buffer to the size
// of `text`.
bool FileHolds(const fs::path& path, const std::string& text) {
  std::error_code ec;
  const auto size = fs::file_size(path, ec);
  if (ec || size != text.size()) return false;
  std::ifstream in(path, std::ios::binary);
  std::string content(text.size(), '\0');
  in.read(content.data(), static_cast<std::streamsize>(content.size()));
  // The stream is in a failed state when the file shrank after the size was taken, and that counts
  // as no match.
  return in && content == text;
}

// Writes all of `text` to `fd`; 0 or the errno of the failing write.
int WriteFully(int fd, const std::string& text) {
  const char* p = text.data();
  std::size_t left = text.size();
  while (left > 0) {
    // write may accept fewer bytes than offered, so the loop goes on from where it stopped; a call
    // interrupted by a signal is simply repeated.
    const ssize_t w = ::write(fd, p, left);
    if (w < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    p += w;
    left -= static_cast<std::size_t>(w);
  }
  return 0;
}

// At most `limit` bytes of `text`, cut at a character boundary, for messages.
std::string Shortened(const std::string& text, std::size_t limit) {
  if (text.size() <= limit) return text;
  // The first byte dropped must not be a continuation byte. With limit 4 and the bytes 'a' 'b' 'c'
  // C3 A9, text[4] is A9, so the cut steps back to 3 and "abc..." results. The dots come on top of
  // the limit.
  std::size_t cut = limit;
  while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
  return text.substr(0, cut) + "...";
}

// Shape errors carry a reason for the warning.
struct ShapeError {
  std::string reason;
};

// Float range of a JSON number: the doubles that round to a finite float. Save writes the
// shortest decimal of a float, and that of FLT_MAX (3.4028235e38) is above FLT_MAX itself.
constexpr double kFloatRoundsToInfinity = 0x1.ffffffp+127;

// Maps one JSON value to a setting type, or throws ShapeError for null, arrays, objects and
// numbers out of range. Load catches that per key.
Settings::Value ToValue(const json& v) {
  switch (v.type()) {
    case json::value_t::boolean:
      return v.get<bool>();
    case json::value_t::number_integer: {
      const auto i = v.get<std::int64_t>();
      if (i < std::numeric_limits<std::int32_t>::min() ||
          i > std::numeric_limits<std::int32_t>::max()) {
        throw ShapeError{"an integer out of the 32-bit range"};
      }
      return static_cast<std::int32_t>(i);
    }
    // The parser stores non-negative integers as unsigned and negative ones as signed, so each
    // case needs its own range check: 2147483648 is refused here, while -2147483648 passes above.
    case json::value_t::number_unsigned: {
      const auto u = v.get<std::uint64_t>();
      if (u > static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max())) {
        throw ShapeError{"an integer out of the 32-bit range"};
      }
      return static_cast<std::int32_t>(u);
    }
    case json::value_t::number_float: {
      const auto d = v.get<double>();
      // The bound lies halfway between FLT_MAX and 2^128, and a tie there rounds to infinity,
      // hence `>=` and not `>`.
      if (!std::isfinite(d) || std::fabs(d) >= kFloatRoundsToInfinity) {
        throw ShapeError{"a number out of the float range"};
      }
      return static_cast<float>(d);
    }
    case json::value_t::string:
      return v.get<std::string>();
    default:
      throw ShapeError{"not a bool, number or string"};
  }
}

// The error number comes in as an argument because close and unlink may overwrite errno before the
// message is built. An fd of -1 means that there is nothing left to close.
[[noreturn]] void FailSave(const fs::path& target, const fs::path& temp, const char* step, int err,
                           int fd) {
  if (fd >= 0) ::close(fd);
  ::unlink(temp.c_str());
  throw IOError("Cannot save settings to '" + target.string() + "': " + step + " '" +
                temp.string() + "' failed: " + ErrnoText(err));
}

// Writes `text` to a fresh temporary file next to `target`, syncs it and renames it over
// `target`. Leaves no temporary file behind on failure.
void WriteAtomically(const fs::path& target, const std::string& text) {
  const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (ec) {
    throw IOError("Cannot save settings: cannot create the folder '" + folder.string() +
                  "': " + ec.message());
  }
  // The temporary file sits in the target's own folder because rename cannot cross file systems.
  // O_TRUNC empties any leftover from an interrupted save.
  const fs::path temp = fs::path(target).concat(".tmp");
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) {
    // Do not unlink what we failed to open: it may be someone else's (a directory, say).
    throw IOError("Cannot save settings to '" + target.string() + "': creating '" + temp.string() +
                  "' failed: " + ErrnoText(errno));
  }
  if (const int err = WriteFully(fd, text); err != 0) FailSave(target, temp, "writing", err, fd);
  // The data must reach the disk before the rename; otherwise a crash could leave the settings
  // name pointing at incomplete contents.
  if (::fsync(fd) != 0) FailSave(target, temp, "flushing", errno, fd);
  // Passes -1 from here on: the descriptor must not be closed a second time, even when close
  // reported an error.
  if (::close(fd) != 0) FailSave(target, temp, "closing", errno, -1);
  if (::rename(temp.c_str(), target.c_str()) != 0) FailSave(target, temp, "renaming", errno, -1);
  // Make the rename itself durable; a failure here leaves a complete file either way.
  const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
}

}  // namespace

Settings::Settings(std::filesystem::path file) : file_(std::move(file)) {}

SettingsLoadResult Settings::Load() {
  std::error_code ec;
  const auto status = fs::status(file_, ec);
  // A missing file may be reported through `ec` as well, and has to get past this check to give
  // Missing below.
  if (ec && ec != std::errc::no_such_file_or_directory) {
    throw IOError("Cannot read settings file '" + file_.string() + "': " + ec.message());
  }
  if (!fs::exists(status)) {
    values_.clear();
    return SettingsLoadResult::Missing;
  }
  if (!fs::is_regular_file(status)) {
    throw IOError("Cannot read settings file '" + file_.string() + "': not a regular file");
  }
  // Checked before reading so that an oversized file is not pulled into memory. If the size cannot
  // be had, reading goes on and the length of the text is checked afterwards.
  const auto size = fs::file_size(file_, ec);
  if (!ec && size > kMaxFileBytes) {
    MoveAside("larger than " + std::to_string(kMaxFileBytes) + " bytes");
    values_.clear();
    return SettingsLoadResult::MovedAside;
  }
  std::ifstream in(file_, std::ios::binary);
  std::stringstream buffer;
  // An empty file sets the fail state of `buffer`, not of `in`, so it is no read error: the text
  // stays empty, the parser rejects it and the file is moved aside.
  if (in) buffer << in.rdbuf();
  if (!in || in.bad()) {
    throw IOError("Cannot read settings file '" + file_.string() + "': " + ErrnoText(errno));
  }
  const std::string text = buffer.str();
  if (text.size() > kMaxFileBytes) {  // it grew after the size check
    MoveAside("larger than " + std::to_string(kMaxFileBytes) + " bytes");
    values_.clear();
    return SettingsLoadResult::MovedAside;
  }
  // Kept apart from values_ so that nothing half-loaded ever shows in the store.
  std::map<std::string, Value, std::less<>> loaded;
  std::vector<std::pair<std::string, std::string>> leftOut;  // key, reason
  try {
    const json doc = json::parse(text);
    // This one reaches the outer handler, which sets the whole file aside; a ShapeError from
    // ToValue ends in the inner handler and costs a single key.
    if (!doc.is_object()) throw ShapeError{"the top level is not an object"};
    for (const auto& [key, v] : doc.items()) {
      // One bad value costs only itself: the object around it is sound.
      try {
        loaded.emplace(key, ToValue(v));
      } catch (const ShapeError& e) {
        leftOut.emplace_back(key, e.reason);
      }
    }
  } catch (const json::exception& e) {
    MoveAside(e.what());
    values_.clear();
    return SettingsLoadResult::MovedAside;
  } catch (const ShapeError& e) {
    MoveAside(e.reason);
    values_.clear();
    return SettingsLoadResult::MovedAside;
  }
  values_ = std::move(loaded);
  if (leftOut.empty()) return SettingsLoadResult::Loaded;
  for (const auto& [key, reason] : leftOut) {
    Log::Warning("Setting '{0}' in '{1}' cannot be loaded ({2}) and is left out.",
                 Shortened(key, 200), file_.string(), reason);
  }
  // Takes the text already in memory, so the copy holds exactly the bytes that were parsed,
  // including the values left out.
  KeepCopy(text);
  return SettingsLoadResult::LoadedPartly;
}

fs::path Settings::SetAsidePath() const {
  // Within one second the number counts up past the highest one in use, never into a gap
  // that pruning left, so the order of the names stays the order of setting aside.
  const std::string stamp = UtcStamp();
  unsigned number = 0;
  for (const SetAsideFile& f : ListSetAside(file_)) {
    // An unnumbered file counts as 0. If this second already has the plain name and "-1", the next
    // number is 2.
    if (f.stamp == stamp) number = std::max(number, f.number + 1);
  }
  const fs::path base = fs::path(file_).concat(std::string(kSetAsideMark) + stamp);
  auto named = [&](unsigned n) {
    return n == 0 ? base : fs::path(base).concat("-" + std::to_string(n));
  };
  // The listing skips anything but regular files and is empty when the folder cannot be read, so
  // the chosen name is tested too; the rename in MoveAside would replace a file already there.
  fs::path target = named(number);
  std::error_code ec;
  while (fs::exists(target, ec) && number < 999999) target = named(++number);
  return target;
}

fs::path Settings::MoveAside(const std::string& reason) {
  const fs::path target = SetAsidePath();
  // When the rename fails the file stays where it is, and nothing is pruned because no set-aside
  // file was added. Load clears the store in both cases.
  if (::rename(file_.c_str(), target.c_str()) != 0) {
    Log::Error(
        "Settings file '{0}' is malformed ({1}) and could not be moved to '{2}': {3}. "
        "Starting with empty settings.",
        file_.string(), reason, target.string(), ErrnoText(errno));
    return {};
  }
  Log::Warning(
      "Settings file '{0}' is malformed ({1}); moved it to '{2}'. "
      "Starting with empty settings.",
      file_.string(), reason, target.string());
  RemoveOldSetAside(target);
  return target;
}

fs::path Settings::KeepCopy(const std::string& text) {
  // An unchanged store never rewrites the file, so every start meets it again: one copy of
  // the same bytes is enough, and does not push older set-aside files out.
  for (const SetAsideFile& f : ListSetAside(file_)) {
    if (FileHolds(f.path, text)) {
      Log::Warning(
          "Settings file '{0}' has values that cannot be loaded; a copy is kept in "
          "'{1}'. The other settings are loaded.",
          file_.string(), f.path.string());
      return f.path;
    }
  }
  const fs::path target = SetAsidePath();
  // O_EXCL makes the open fail if the name was taken after SetAsidePath chose it, instead of
  // overwriting that file.
  const int fd = ::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  int err = fd < 0 ? errno : WriteFully(fd, text);
  // A close error is recorded only when the write succeeded, so the first failure is the one
  // reported.
  if (fd >= 0 && ::close(fd) != 0 && err == 0) err = errno;
  if (err != 0) {
    // Only a file that this call created is deleted; with no descriptor, whatever holds the name
    // belongs to someone else.
    if (fd >= 0) ::unlink(target.c_str());
    Log::Error(
        "Settings file '{0}' has values that cannot be loaded and no copy could be kept "
        "in '{1}': {2}. The next save drops those values.",
        file_.string(), target.string(), ErrnoText(err));
    return {};
  }
  Log::Warning(
      "Settings file '{0}' has values that cannot be loaded; kept a copy in '{1}'. "
      "The other settings are loaded.",
      file_.string(), target.string());
  RemoveOldSetAside(target);
  return target;
}

void Settings::RemoveOldSetAside(const fs::path& newest) {
  // The file just set aside stays whatever its stamp says (the clock may have gone back).
  int kept = 1;
  // The listing runs from newest to oldest and the count starts at 1 for `newest`. With a limit of
  // 3, the first two other files stay and the rest are removed.
  for (const SetAsideFile& f : ListSetAside(file_)) {
    if (f.path == newest) continue;
    if (kept < kKeptSetAsideFiles) {
      ++kept;
      continue;
    }
    std::error_code ec;
    // A file that has already vanished gives false without an error, and neither branch logs it.
    if (fs::remove(f.path, ec)) {
      Log::Info("Removed the old set-aside settings file '{0}'.", f.path.string());
    } else if (ec) {
      Log::Warning("Cannot remove the old set-aside settings file '{0}': {1}", f.path.string(),
                   ec.message());
    }
  }
}

void Settings::Save() const {
  // Starting from an object makes an empty store write "{}"; a default json value would be null,
  // which Load rejects.
  json doc = json::object();
  for (const auto& [key, value] : values_) {
    std::visit(
        [&, &k = key](const auto& v) {
          using T = std::decay_t<decltype(v)>;
          // A whole float such as 2 is written as "2.0", so it loads as a float again and not as
          // an int.
          if constexpr (std::is_same_v<T, float>) {
            doc[k] = FloatToJsonNumber(v);
          } else {
            doc[k] = v;
          }
        },
        value);
  }
  // dump throws on text that is not UTF-8, which is why the setters check keys and values on the
  // way in.
  const std::string text = doc.dump(2) + "\n";
  if (text.size() > kMaxFileBytes) {
    // Load would set such a file aside and every other value with it; refuse it here.
    const std::string* largest = nullptr;
    std::size_t largestBytes = 0;
    // Finds the entry to name in the message by the raw bytes of its key plus its text, without
    // JSON escapes; bools and numbers count their key alone. On a tie the first key in order wins.
    for (const auto& [key, value] : values_) {
      const auto* str = std::get_if<std::string>(&value);
      const std::size_t bytes = key.size() + (str != nullptr ? str->size() : 0);
      if (largest == nullptr || bytes > largestBytes) {
        largest = &key;
        largestBytes = bytes;
      }
    }
    throw InvalidOperationError("Cannot save settings to '" + file_.string() + "': they take " +
                                std::to_string(text.size()) + " bytes, more than the " +
                                std::to_string(kMaxFileBytes) +
                                " bytes a settings file may hold (the largest value is under '" +
                                Shortened(largest != nullptr ? *largest : std::string(), 200) +
                                "'). The stored file is unchanged.");
  }
  WriteAtomically(file_, text);
}

bool Settings::HasSetting(std::string_view key) const { return values_.find(key) != values_.end(); }

bool Settings::RemoveSetting(std::string_view key) {
  auto it = values_.find(key);
  if (it == values_.end()) return false;
  values_.erase(it);
  return true;
}

void Settings::RemoveAllSettings() { values_.clear(); }

std::vector<std::string> Settings::GetAllSettingNames() const {
  std::vector<std::string> names;
  names.reserve(values_.size());
  for (const auto& [key, value] : values_) names.push_back(key);
  return names;
}

// The pointer leads into the map: it ends with the entry's removal, a clear or a load that
// replaces the contents, while a later set under the same key changes the value it points to. The
// map's transparent comparator lets the lookup use the view without building a string.
const Settings::Value* Settings::Find(std::string_view key) const {
  auto it = values_.find(key);
  return it == values_.end() ? nullptr : &it->second;
}

// There is no conversion to bool, so a stored int 1 gives the default.
bool Settings::GetBool(std::string_view key, bool defaultValue) const {
  const Value* v = Find(key);
  if (const bool* b = v ? std::get_if<bool>(v) : nullptr) return *b;
  return defaultValue;
}

std::int32_t Settings::GetInt(std::string_view key, std::int32_t defaultValue) const {
  const Value* v = Find(key);
  if (v == nullptr) return defaultValue;
  if (const auto* i = std::get_if<std::int32_t>(v)) return *i;
  // 2.9 gives 2 and -2.9 gives -2, while 3e9 fails the range check and gives the default. Casting
  // it unchecked would be undefined behaviour.
  if (const auto* f = std::get_if<float>(v)) {
    // 2^31 is exact as a float; values in [-2^31, 2^31) truncate into the int range.
    if (*f >= -2147483648.0f && *f < 2147483648.0f) return static_cast<std::int32_t>(*f);
  }
  return defaultValue;
}

float Settings::GetFloat(std::string_view key, float defaultValue) const {
  const Value* v = Find(key);
  if (v == nullptr) return defaultValue;
  if (const auto* f = std::get_if<float>(v)) return *f;
  // Ints beyond 2^24 may be rounded: 16777217 comes back as 16777216.
  if (const auto* i = std::get_if<std::int32_t>(v)) return static_cast<float>(*i);
  return defaultValue;
}

std::string Settings::GetString(std::string_view key, std::string_view defaultValue) const {
  const Value* v = Find(key);
  if (const auto* s = v ? std::get_if<std::string>(v) : nullptr) return *s;
  return std::string(defaultValue);
}

// All setters end here. The key is checked before the map is touched, so a refused key changes
// nothing, and an existing entry takes the new value along with its type.
void Settings::Store(std::string_view key, Value value) {
  CheckText("key", key);
  auto it = values_.find(key);
  if (it != values_.end()) {
    it->second = std::move(value);
  } else {
    values_.emplace(std::string(key), std::move(value));
  }
}

void Settings::SetBool(std::string_view key, bool value) { Store(key, value); }

void Settings::SetInt(std::string_view key, std::int32_t value) { Store(key, value); }

void Settings::SetFloat(std::string_view key, float value) {
  // The JSON writer would turn NaN or infinity into null, which the next load would leave out.
  if (!std::isfinite(value)) {
    throw ArgumentError("Setting '" + std::string(key) + "' must be a finite number.");
  }
  Store(key, value);
}

// The value is checked here and the key in Store, both before the map changes.
void Settings::SetString(std::string_view key, std::string_view value) {
  CheckText("value", value);
  Store(key, std::string(value));
}

}  // namespace ruvo::framework
