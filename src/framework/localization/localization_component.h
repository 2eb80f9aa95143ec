#pragma once
// The localization service: the device language, the current language and the strings of the
// current language by key. Dictionaries arrive as text through a pluggable parser
// (ILocalizationHelper) that adds raw strings here.
//
// Until a language is set, the current language follows a default: the base service's editor
// language when the base service is in editor resource mode and has one, otherwise the device
// language. Looking the default up on each call keeps it right whatever order the start scene
// creates and configures its services in.
//
// Lookups: a missing key gives "<NoKey>" followed by the key, so a missing string is visible on
// screen without failing; a value whose {0}-style placeholders do not fit the arguments gives
// the raw value and a warning. Main thread only.
#include <fmt/format.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "framework/localization/language.h"
#include "framework/localization/localization_helper.h"
#include "framework/service/service_component.h"

namespace ruvo::framework {

class LocalizationComponent : public ServiceComponent {
 public:
  /// What a lookup of a missing key starts with.
  static constexpr std::string_view kNoKeyPrefix = "<NoKey>";

  /// The device language, from the engine's application facts.
  Language GetSystemLanguage() const;
  /// The current language: the one set, else the default described above.
  Language GetLanguage() const;
  /// Sets the current language; Unspecified or a value that names no language is refused with
  /// a warning and changes nothing.
  void SetLanguage(Language language);

  /// Installs the dictionary parser (null removes it).
  void SetLocalizationHelper(std::unique_ptr<ILocalizationHelper> helper);
  /// The installed dictionary parser, or null.
  ILocalizationHelper* GetLocalizationHelper() const { return helper_.get(); }
  /// Hands dictionary text to the parser; false (with a warning) when no parser is installed,
  /// when it reports failure or when it throws. Strings added before a failure stay.
  bool ParseData(std::string_view dictionaryText);

  /// Adds a string; false with a warning for an empty key or a key already present (the
  /// stored value stays).
  bool AddRawString(std::string_view key, std::string_view value);
  /// True when a string is stored under `key`.
  bool HasRawString(std::string_view key) const;
  /// The stored value, unformatted; "<NoKey>key" when missing.
  std::string GetRawString(std::string_view key) const;
  /// Removes the string under `key`; true when there was one.
  bool RemoveRawString(std::string_view key);
  /// Removes every string.
  void RemoveAllRawStrings();
  /// Number of stored strings.
  int Count() const { return static_cast<int>(strings_.size()); }

  /// The value under `key` formatted with positional arguments ({0}, {1}...). Without
  /// arguments the value is returned as stored (braces included).
  template <typename... Args>
  std::string GetString(std::string_view key, const Args&... args) const {
    const std::string* value = Find(key);
    if (value == nullptr) return MissingKeyText(key);
    if constexpr (sizeof...(Args) == 0) {
      return *value;
    } else {
      try {
        return fmt::vformat(*value, fmt::make_format_args(args...));
      } catch (const fmt::format_error& e) {
        WarnFormatError(key, *value, e.what());
        return *value;
      }
    }
  }

  /// GetString with arguments known only at run time (the script binding's case).
  std::string GetStringWithArgs(std::string_view key, const std::vector<std::string>& args) const;

 private:
  const std::string* Find(std::string_view key) const;
  static std::string MissingKeyText(std::string_view key);
  static void WarnFormatError(std::string_view key, std::string_view value, const char* what);

  std::optional<Language> language_;  // none: follow the default
  std::unique_ptr<ILocalizationHelper> helper_;
  std::map<std::string, std::string, std::less<>> strings_;
};

}  // namespace ruvo::framework
