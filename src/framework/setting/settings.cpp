#include "framework/setting/settings.h"

#include <fcntl.h>
#include <unistd.h>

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

#include "common/errors.h"
#include "framework/log/log.h"

namespace ruvo::framework {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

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
    if (n - i < len) return false;
    for (std::size_t k = 1; k < len; ++k) {
      const auto cc = static_cast<unsigned char>(s[i + k]);
      if ((cc & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (cc & 0x3F);
    }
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
  auto r = std::to_chars(buf, buf + sizeof buf, f);
  double d = 0;
  if (r.ec == std::errc() && std::from_chars(buf, r.ptr, d).ec == std::errc() &&
      static_cast<float>(d) == f) {
    return d;
  }
  return static_cast<double>(f);
}

std::string ErrnoText(int err) { return std::generic_category().message(err); }

std::string UtcStamp() {
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  gmtime_r(&now, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y%m%dT%H%M%SZ", &tm);
  return buf;
}

// Shape errors carry a reason for the warning.
struct ShapeError {
  std::string reason;
};

Settings::Value ToValue(const std::string& key, const json& v) {
  switch (v.type()) {
    case json::value_t::boolean:
      return v.get<bool>();
    case json::value_t::number_integer: {
      const auto i = v.get<std::int64_t>();
      if (i < std::numeric_limits<std::int32_t>::min() ||
          i > std::numeric_limits<std::int32_t>::max()) {
        throw ShapeError{"integer '" + key + "' is out of the 32-bit range"};
      }
      return static_cast<std::int32_t>(i);
    }
    case json::value_t::number_unsigned: {
      const auto u = v.get<std::uint64_t>();
      if (u > static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max())) {
        throw ShapeError{"integer '" + key + "' is out of the 32-bit range"};
      }
      return static_cast<std::int32_t>(u);
    }
    case json::value_t::number_float: {
      const auto d = v.get<double>();
      if (!std::isfinite(d) || std::fabs(d) > std::numeric_limits<float>::max()) {
        throw ShapeError{"number '" + key + "' is out of the float range"};
      }
      return static_cast<float>(d);
    }
    case json::value_t::string:
      return v.get<std::string>();
    default:
      throw ShapeError{"value of '" + key + "' is not a bool, number or string"};
  }
}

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
  const fs::path temp = fs::path(target).concat(".tmp");
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) {
    // Do not unlink what we failed to open: it may be someone else's (a directory, say).
    throw IOError("Cannot save settings to '" + target.string() + "': creating '" + temp.string() +
                  "' failed: " + ErrnoText(errno));
  }
  const char* p = text.data();
  std::size_t left = text.size();
  while (left > 0) {
    const ssize_t w = ::write(fd, p, left);
    if (w < 0) {
      if (errno == EINTR) continue;
      FailSave(target, temp, "writing", errno, fd);
    }
    p += w;
    left -= static_cast<std::size_t>(w);
  }
  if (::fsync(fd) != 0) FailSave(target, temp, "flushing", errno, fd);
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
  const auto size = fs::file_size(file_, ec);
  if (!ec && size > kMaxFileBytes) {
    MoveAside("larger than " + std::to_string(kMaxFileBytes) + " bytes");
    values_.clear();
    return SettingsLoadResult::MovedAside;
  }
  std::ifstream in(file_, std::ios::binary);
  std::stringstream buffer;
  if (in) buffer << in.rdbuf();
  if (!in || in.bad()) {
    throw IOError("Cannot read settings file '" + file_.string() + "': " + ErrnoText(errno));
  }
  std::map<std::string, Value, std::less<>> loaded;
  try {
    const json doc = json::parse(buffer.str());
    if (!doc.is_object()) throw ShapeError{"the top level is not an object"};
    for (const auto& [key, v] : doc.items()) loaded.emplace(key, ToValue(key, v));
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
  return SettingsLoadResult::Loaded;
}

fs::path Settings::MoveAside(const std::string& reason) {
  const fs::path base = fs::path(file_).concat(".corrupt-" + UtcStamp());
  fs::path target = base;
  std::error_code ec;
  for (int i = 1; fs::exists(target, ec) && i < 1000; ++i) {
    target = fs::path(base).concat("-" + std::to_string(i));
  }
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
  return target;
}

void Settings::Save() const {
  json doc = json::object();
  for (const auto& [key, value] : values_) {
    std::visit(
        [&, &k = key](const auto& v) {
          using T = std::decay_t<decltype(v)>;
          if constexpr (std::is_same_v<T, float>) {
            doc[k] = FloatToJsonNumber(v);
          } else {
            doc[k] = v;
          }
        },
        value);
  }
  WriteAtomically(file_, doc.dump(2) + "\n");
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

const Settings::Value* Settings::Find(std::string_view key) const {
  auto it = values_.find(key);
  return it == values_.end() ? nullptr : &it->second;
}

bool Settings::GetBool(std::string_view key, bool defaultValue) const {
  const Value* v = Find(key);
  if (const bool* b = v ? std::get_if<bool>(v) : nullptr) return *b;
  return defaultValue;
}

std::int32_t Settings::GetInt(std::string_view key, std::int32_t defaultValue) const {
  const Value* v = Find(key);
  if (v == nullptr) return defaultValue;
  if (const auto* i = std::get_if<std::int32_t>(v)) return *i;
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
  if (const auto* i = std::get_if<std::int32_t>(v)) return static_cast<float>(*i);
  return defaultValue;
}

std::string Settings::GetString(std::string_view key, std::string_view defaultValue) const {
  const Value* v = Find(key);
  if (const auto* s = v ? std::get_if<std::string>(v) : nullptr) return *s;
  return std::string(defaultValue);
}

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
  if (!std::isfinite(value)) {
    throw ArgumentError("Setting '" + std::string(key) + "' must be a finite number.");
  }
  Store(key, value);
}

void Settings::SetString(std::string_view key, std::string_view value) {
  CheckText("value", value);
  Store(key, std::string(value));
}

}  // namespace ruvo::framework
