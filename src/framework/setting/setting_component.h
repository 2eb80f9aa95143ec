#pragma once
// The settings service: the persistent settings store in the engine's persistent data folder.
// It loads when the engine creates it and saves on application quit and on destruction when
// something changed since the last load or save. Get/set rules are those of Settings.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "framework/service/service_component.h"
#include "framework/setting/settings.h"

namespace ruvo::framework {

class SettingComponent : public ServiceComponent {
 public:
  /// The file name used in the persistent folder unless another is given.
  static constexpr std::string_view kDefaultFileName = "settings.json";

  /// A settings service whose file is `fileName` in the persistent data folder.
  explicit SettingComponent(std::string fileName = std::string(kDefaultFileName));
  ~SettingComponent() override;

  /// The settings file; empty before the engine created the service.
  std::filesystem::path FilePath() const;

  /// Reloads from the file (see Settings::Load); an IOError leaves the values unchanged.
  SettingsLoadResult Load();
  /// Saves to the file (see Settings::Save): an InvalidOperationError for contents that would
  /// not load again, an IOError when the write fails; the old file is intact either way.
  void Save();

  /// True when a value is stored under `key`.
  bool HasSetting(std::string_view key) const;
  /// Removes the value under `key`; true when there was one.
  bool RemoveSetting(std::string_view key);
  /// Removes every value.
  void RemoveAllSettings();
  /// Number of stored values.
  int Count() const;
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
  /// Stores a float under `key`; NaN or infinity is an ArgumentError.
  void SetFloat(std::string_view key, float value);
  /// Stores text under `key`; text that is not UTF-8 is an ArgumentError.
  void SetString(std::string_view key, std::string_view value);

  /// The store, read only (changes go through this service so that they get saved);
  /// InvalidOperationError before the engine created the service.
  const Settings& Store() const;

 protected:
  void OnServiceAwake() override;
  void OnServiceDestroy() override;
  void OnApplicationQuit() override;

 private:
  void SaveIfChanged(const char* when);
  Settings& MutableStore();

  std::string fileName_;
  std::unique_ptr<Settings> settings_;
  bool changed_ = false;
};

}  // namespace ruvo::framework
