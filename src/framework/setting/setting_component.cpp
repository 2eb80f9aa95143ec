/*
 * Wraps a Settings store in the engine's life cycle and a changed flag. Waking joins the checked
 * file name to the persistent data folder, builds the store and loads it; before that, access
 * through Store or MutableStore throws. Setters and effective removals raise the flag, a load or
 * save that succeeds lowers it, and quitting or destruction writes the file only while it is
 * raised.
 */
#include "framework/setting/setting_component.h"

#include <exception>

#include "common/errors.h"
#include "engine/engine.h"
#include "framework/log/log.h"

namespace ruvo::framework {

// The checks read fileName_ because the parameter has already been moved from.
SettingComponent::SettingComponent(std::string fileName) : fileName_(std::move(fileName)) {
  const std::filesystem::path name(fileName_);
  // The file must stay inside the persistent folder.
  if (fileName_.empty() || name.has_parent_path() || name.is_absolute() || fileName_ == "." ||
      fileName_ == "..") {
    throw ArgumentError("Settings file name must be a plain file name, got '" + fileName_ + "'.");
  }
}

SettingComponent::~SettingComponent() = default;

void SettingComponent::OnServiceAwake() {
  const std::filesystem::path folder(GetEngine().GetApplication().PersistentDataPath());
  settings_ = std::make_unique<Settings>(folder / fileName_);
  // A failed load must not stop the service from starting: the new store stays in place, empty and
  // usable.
  try {
    settings_->Load();
  } catch (const std::exception& e) {
    Log::Error("Cannot load settings, starting with empty settings: {0}", e.what());
  }
  changed_ = false;
}

void SettingComponent::OnServiceDestroy() { SaveIfChanged("on destruction"); }

void SettingComponent::OnApplicationQuit() { SaveIfChanged("on quit"); }

// Save lowers the flag only on success, so a normal quit followed by destruction writes once,
// while a save that failed on quit is tried again on destruction. The exception is logged here and
// goes no further.
void SettingComponent::SaveIfChanged(const char* when) {
  if (!settings_ || !changed_) return;
  try {
    Save();
  } catch (const std::exception& e) {
    Log::Error("Cannot save settings {0}: {1}", when, e.what());
  }
}

Settings& SettingComponent::MutableStore() {
  if (!settings_) throw InvalidOperationError("Setting manager is invalid.");
  return *settings_;
}

const Settings& SettingComponent::Store() const {
  if (!settings_) throw InvalidOperationError("Setting manager is invalid.");
  return *settings_;
}

std::filesystem::path SettingComponent::FilePath() const {
  return settings_ ? settings_->FilePath() : std::filesystem::path();
}

SettingsLoadResult SettingComponent::Load() {
  const SettingsLoadResult result = MutableStore().Load();
  changed_ = false;
  return result;
}

void SettingComponent::Save() {
  MutableStore().Save();
  changed_ = false;
}

bool SettingComponent::HasSetting(std::string_view key) const { return Store().HasSetting(key); }

bool SettingComponent::RemoveSetting(std::string_view key) {
  const bool removed = MutableStore().RemoveSetting(key);
  changed_ = changed_ || removed;
  return removed;
}

void SettingComponent::RemoveAllSettings() {
  Settings& s = MutableStore();
  // Count has to be read before the clearing; emptying an already empty store is no change.
  changed_ = changed_ || s.Count() > 0;
  s.RemoveAllSettings();
}

int SettingComponent::Count() const { return Store().Count(); }

std::vector<std::string> SettingComponent::GetAllSettingNames() const {
  return Store().GetAllSettingNames();
}

bool SettingComponent::GetBool(std::string_view key, bool defaultValue) const {
  return Store().GetBool(key, defaultValue);
}

std::int32_t SettingComponent::GetInt(std::string_view key, std::int32_t defaultValue) const {
  return Store().GetInt(key, defaultValue);
}

float SettingComponent::GetFloat(std::string_view key, float defaultValue) const {
  return Store().GetFloat(key, defaultValue);
}

std::string SettingComponent::GetString(std::string_view key, std::string_view defaultValue) const {
  return Store().GetString(key, defaultValue);
}

// Like the other setters, this raises the flag even when the value is the same as before. If the
// store throws, the flag keeps its earlier state.
void SettingComponent::SetBool(std::string_view key, bool value) {
  MutableStore().SetBool(key, value);
  changed_ = true;
}

void SettingComponent::SetInt(std::string_view key, std::int32_t value) {
  MutableStore().SetInt(key, value);
  changed_ = true;
}

void SettingComponent::SetFloat(std::string_view key, float value) {
  MutableStore().SetFloat(key, value);
  changed_ = true;
}

void SettingComponent::SetString(std::string_view key, std::string_view value) {
  MutableStore().SetString(key, value);
  changed_ = true;
}

}  // namespace ruvo::framework
