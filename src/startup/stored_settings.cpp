/*
 * Reads settings by the kind the store really holds. Each reader looks the key up with Find: an
 * absent key gives the default without a log line, a fitting kind gives the value, and another
 * kind goes through WarnKind before the default is returned. Nothing is written back, so an
 * unfitting value stays in the store and is reported again at the next read.
 */
#include "startup/stored_settings.h"

#include <type_traits>
#include <variant>

#include "framework/log/log.h"
#include "framework/setting/setting_component.h"

namespace Ruvo {
namespace {

using ruvo::framework::Log;
using ruvo::framework::Settings;

// Long text is cut for the log, at a character boundary.
std::string Quoted(std::string_view text) {
  // Counted in bytes, not characters.
  constexpr std::size_t kShown = 64;
  if (text.size() <= kShown) return "\"" + std::string(text) + "\"";
  // The text is longer than 64 bytes here, so text[cut] is in range. The loop steps back while the
  // first dropped byte is a UTF-8 continuation byte (10xxxxxx). With a three-byte character at
  // bytes 62 to 64, cut goes from 64 to 62 and the whole character is dropped.
  std::size_t cut = kShown;
  while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
  return "\"" + std::string(text.substr(0, cut)) + "...\"";
}

std::string Describe(const Settings::Value& value) {
  return std::visit(
      [](const auto& v) -> std::string {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, bool>) {
          return v ? "the bool true" : "the bool false";
        } else if constexpr (std::is_same_v<T, std::int32_t>) {
          return Log::Format("the integer {0}", v);
        } else if constexpr (std::is_same_v<T, float>) {
          return Log::Format("the number {0}", v);
        } else {
          // Takes whatever kind is left as text; a new alternative in Settings::Value that does
          // not convert to string_view would fail to compile here.
          return "the text " + Quoted(v);
        }
      },
      value);
}

void WarnKind(std::string_view key, const Settings::Value& value, std::string_view expected,
              std::string_view fallback) {
  Log::Warning("Setting '{0}' holds {1}, not {2}; using {3}.", key, Describe(value), expected,
               fallback);
}

}  // namespace

bool ReadStoredBool(const ruvo::framework::SettingComponent& setting, std::string_view key,
                    bool defaultValue) {
  const Settings::Value* value = setting.Store().Find(key);
  if (value == nullptr) return defaultValue;
  // The match is exact: a stored integer 0 or 1 is not taken as a bool and is warned about.
  if (const bool* b = std::get_if<bool>(value)) return *b;
  WarnKind(key, *value, "a bool", defaultValue ? "true" : "false");
  return defaultValue;
}

std::int32_t ReadStoredInt(const ruvo::framework::SettingComponent& setting, std::string_view key,
                           std::int32_t defaultValue) {
  const Settings& store = setting.Store();
  const Settings::Value* value = store.Find(key);
  if (value == nullptr) return defaultValue;
  if (const auto* i = std::get_if<std::int32_t>(value)) return *i;
  // The store converts a float in the integer range; any other value has no integer.
  if (const auto* f = std::get_if<float>(value);
      f != nullptr && *f >= -2147483648.0f && *f < 2147483648.0f) {
    // The upper bound is exclusive because 2147483647 has no float of its own and rounds to
    // 2147483648, which does not fit. NaN fails both comparisons and ends in the warning.
    return store.GetInt(key, defaultValue);
  }
  WarnKind(key, *value, "an integer", Log::Format("{0}", defaultValue));
  return defaultValue;
}

float ReadStoredFloat(const ruvo::framework::SettingComponent& setting, std::string_view key,
                      float defaultValue) {
  const Settings& store = setting.Store();
  const Settings::Value* value = store.Find(key);
  if (value == nullptr) return defaultValue;
  // Both number kinds are accepted. A large integer can lose precision: 16777217 has no exact
  // float.
  if (std::holds_alternative<float>(*value) || std::holds_alternative<std::int32_t>(*value)) {
    return store.GetFloat(key, defaultValue);
  }
  WarnKind(key, *value, "a number", Log::Format("{0}", defaultValue));
  return defaultValue;
}

std::optional<std::string> ReadStoredText(const ruvo::framework::SettingComponent& setting,
                                          std::string_view key, std::string_view expected,
                                          std::string_view fallback) {
  const Settings::Value* value = setting.Store().Find(key);
  if (value == nullptr) return std::nullopt;
  // Returns a copy. A stored empty string counts as present, unlike an absent key.
  if (const auto* text = std::get_if<std::string>(value)) return *text;
  WarnKind(key, *value, expected, fallback);
  return std::nullopt;
}

void WarnStoredText(std::string_view key, std::string_view text, std::string_view expected,
                    std::string_view fallback) {
  // Wrapping the text as a Value gives the same message form as a wrong kind, including the cut of
  // long text.
  WarnKind(key, Settings::Value(std::string(text)), expected, fallback);
}

}  // namespace Ruvo
