#pragma once
// Reads of the host's own settings keys (Constant::Setting) at start. A key that holds a value
// of another kind than its own (text for a volume, a number for the language) falls back to
// its default like an absent one, and is reported with a warning that names the key, so a
// hand-edited or foreign settings file does not change the start in silence. Numbers convert
// to each other as the store's getters say; that is no other kind. Main thread only.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace ruvo::framework {
class SettingComponent;
}  // namespace ruvo::framework

namespace Ruvo {

/// The bool under `key`, or `defaultValue` when absent or of another kind (warned).
bool ReadStoredBool(const ruvo::framework::SettingComponent& setting, std::string_view key,
                    bool defaultValue);
/// The integer under `key` (a float in range is truncated), or `defaultValue` when absent or
/// of another kind (warned).
std::int32_t ReadStoredInt(const ruvo::framework::SettingComponent& setting, std::string_view key,
                           std::int32_t defaultValue);
/// The float under `key` (an integer is converted), or `defaultValue` when absent or of
/// another kind (warned).
float ReadStoredFloat(const ruvo::framework::SettingComponent& setting, std::string_view key,
                      float defaultValue);
/// The text under `key`; none when absent, and none with a warning when it holds another kind.
/// `expected` names what the text should be ("a language name") and `fallback` what is used
/// instead, for the warning.
std::optional<std::string> ReadStoredText(const ruvo::framework::SettingComponent& setting,
                                          std::string_view key, std::string_view expected,
                                          std::string_view fallback);
/// Warns that the text under `key` is not `expected` and `fallback` is used instead.
void WarnStoredText(std::string_view key, std::string_view text, std::string_view expected,
                    std::string_view fallback);

}  // namespace Ruvo
