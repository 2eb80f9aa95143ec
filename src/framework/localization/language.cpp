/*
 * Converts languages between their enum values, their names and the engine's device languages. One
 * name table, indexed by the enum's numeric value, serves lookups in both directions. Device
 * languages are matched through their names, with Chinese and Unknown handled apart.
 */
#include "framework/localization/language.h"

#include <array>

namespace ruvo::framework {
namespace {

// The order must match the enum exactly, since a value is used directly as the index. A forgotten
// name still compiles: it shifts the names after it and leaves an empty view at the end.
constexpr std::array<std::string_view, kLanguageCount> kNames = {
    "Unspecified",
    "Afrikaans",
    "Albanian",
    "Arabic",
    "Basque",
    "Belarusian",
    "Bulgarian",
    "Catalan",
    "ChineseSimplified",
    "ChineseTraditional",
    "Croatian",
    "Czech",
    "Danish",
    "Dutch",
    "English",
    "Estonian",
    "Faroese",
    "Finnish",
    "French",
    "Georgian",
    "German",
    "Greek",
    "Hebrew",
    "Hungarian",
    "Icelandic",
    "Indonesian",
    "Italian",
    "Japanese",
    "Korean",
    "Latvian",
    "Lithuanian",
    "Macedonian",
    "Malay",
    "Norwegian",
    "Persian",
    "Polish",
    "Portuguese",
    "Romanian",
    "Russian",
    "SerboCroatian",
    "Slovak",
    "Slovenian",
    "Spanish",
    "Swedish",
    "Thai",
    "Turkish",
    "Ukrainian",
    "Vietnamese",
};

constexpr std::array<Language, kLanguageCount - 1> MakeAll() {
  std::array<Language, kLanguageCount - 1> all{};
  // Shifted by one to leave out Unspecified: Afrikaans (1) lands in slot 0 and Vietnamese (47) in
  // slot 46.
  for (int i = 1; i < kLanguageCount; ++i) all[static_cast<std::size_t>(i - 1)] = Language(i);
  return all;
}
constexpr std::array<Language, kLanguageCount - 1> kAll = MakeAll();

}  // namespace

bool IsValidLanguage(Language language) noexcept {
  auto i = static_cast<int>(language);
  return i >= 0 && i < kLanguageCount;
}

std::string_view LanguageName(Language language) noexcept {
  return IsValidLanguage(language) ? kNames[static_cast<std::size_t>(language)] : kNames[0];
}

std::optional<Language> TryParseLanguage(std::string_view name) noexcept {
  for (std::size_t i = 0; i < kNames.size(); ++i) {
    if (kNames[i] == name) return static_cast<Language>(i);
  }
  return std::nullopt;
}

Language ParseLanguage(std::string_view name) noexcept {
  return TryParseLanguage(name).value_or(Language::Unspecified);
}

// The span views a constant with static storage, so it stays valid for the whole run.
std::span<const Language> AllLanguages() noexcept { return kAll; }

Language LanguageFromSystemLanguage(engine::SystemLanguage language) noexcept {
  switch (language) {
    case engine::SystemLanguage::Chinese:
      return Language::ChineseSimplified;
    case engine::SystemLanguage::Unknown:
      return Language::Unspecified;
    default:
      // Every other device language has an enumerator of the same name here.
      return ParseLanguage(engine::SystemLanguageName(language));
  }
}

}  // namespace ruvo::framework
