#pragma once
// Persistent typed settings under string keys, kept as one JSON object in a file.
//
// Values are bool, 32-bit int, 32-bit float or UTF-8 text. A get of another type than the
// stored one: int and float convert to each other (a float is truncated toward zero, and one
// outside the int range gives the default); every other mismatch gives the default. A set
// replaces the value whatever its old type.
//
// Save writes a temporary file beside the settings file, flushes it to disk and renames it
// over the old one, so a crash leaves either the old or the new file, never half of one. Save
// refuses whatever Load would refuse (a file over kMaxFileBytes), leaving the old file as it
// was, so a saved store always loads again.
//
// Load keeps what it can. A file that does not parse, is over the cap or is not an object is
// moved aside and the store starts empty. An object with some values of no setting type loads
// the others; each value left out is logged naming its key, and a copy of the file is set
// aside so that the next save loses nothing. Set-aside files are named
// "<file>.corrupt-<UTC stamp>[-<n>]"; only the newest kKeptSetAsideFiles of them are kept.
// Main thread only.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace ruvo::framework {

/// What Load found.
enum class SettingsLoadResult {
  Loaded,        // the file was read
  LoadedPartly,  // the file was read but some values were left out; a copy was set aside
  Missing,       // there was no file; the store is empty
  MovedAside     // the file was malformed and was renamed aside; the store is empty
};

class Settings {
 public:
  using Value = std::variant<bool, std::int32_t, float, std::string>;

  /// Largest settings file that Load reads; a bigger one is treated as malformed.
  static constexpr std::uintmax_t kMaxFileBytes = 16u * 1024u * 1024u;
  /// How many set-aside files are kept beside the settings file; older ones are removed.
  static constexpr int kKeptSetAsideFiles = 3;

  /// A store backed by `file`; nothing is read until Load.
  explicit Settings(std::filesystem::path file);

  /// The settings file.
  const std::filesystem::path& FilePath() const noexcept { return file_; }

  /// Replaces the contents with the file's. Moves a malformed file aside with a warning and
  /// leaves out single bad values with a warning each; an existing file that cannot be read is
  /// an IOError and leaves the store unchanged.
  SettingsLoadResult Load();
  /// Writes the contents atomically; an InvalidOperationError when they would not load again
  /// (over kMaxFileBytes), an IOError when the write fails; the old file is intact either way.
  void Save() const;

  /// True when a value is stored under `key`.
  bool HasSetting(std::string_view key) const;
  /// Removes the value under `key`; true when there was one.
  bool RemoveSetting(std::string_view key);
  /// Removes every value.
  void RemoveAllSettings();
  /// Number of stored values.
  int Count() const noexcept { return static_cast<int>(values_.size()); }
  /// Every key, in sorted order.
  std::vector<std::string> GetAllSettingNames() const;

  /// The bool under `key`, or `defaultValue`.
  bool GetBool(std::string_view key, bool defaultValue = false) const;
  /// The int under `key` (a float is truncated), or `defaultValue`.
  std::int32_t GetInt(std::string_view key, std::int32_t defaultValue = 0) const;
  /// The float under `key` (an int is converted), or `defaultValue`.
  float GetFloat(std::string_view key, float defaultValue = 0.0f) const;
  /// The text under `key`, or `defaultValue`.
  std::string GetString(std::string_view key, std::string_view defaultValue = {}) const;

  /// Stores a bool under `key`.
  void SetBool(std::string_view key, bool value);
  /// Stores an int under `key`.
  void SetInt(std::string_view key, std::int32_t value);
  /// Stores a float under `key`; a NaN or infinity is an ArgumentError (JSON cannot hold it).
  void SetFloat(std::string_view key, float value);
  /// Stores text under `key`; text that is not valid UTF-8 is an ArgumentError.
  void SetString(std::string_view key, std::string_view value);

  /// The raw stored value, or null when absent.
  const Value* Find(std::string_view key) const;

 private:
  void Store(std::string_view key, Value value);
  std::filesystem::path SetAsidePath() const;
  std::filesystem::path MoveAside(const std::string& reason);
  std::filesystem::path KeepCopy(const std::string& text);
  void RemoveOldSetAside(const std::filesystem::path& newest);

  std::filesystem::path file_;
  std::map<std::string, Value, std::less<>> values_;
};

}  // namespace ruvo::framework
