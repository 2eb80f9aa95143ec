#pragma once
// The device language as the engine reports it, detected from the POSIX locale variables.
// Detection: the first non-empty of LC_ALL, LC_MESSAGES and LANG; "C", "POSIX" and no value at
// all give English (the headless default); a language code that is not listed gives Unknown.
// Chinese: zh_TW, zh_HK, zh_MO and zh_Hant give ChineseTraditional, every other zh
// ChineseSimplified.
#include <functional>
#include <optional>
#include <string_view>

namespace ruvo::engine {

enum class SystemLanguage {
  Afrikaans,
  Arabic,
  Basque,
  Belarusian,
  Bulgarian,
  Catalan,
  Chinese,
  Czech,
  Danish,
  Dutch,
  English,
  Estonian,
  Faroese,
  Finnish,
  French,
  German,
  Greek,
  Hebrew,
  Hungarian,
  Icelandic,
  Indonesian,
  Italian,
  Japanese,
  Korean,
  Latvian,
  Lithuanian,
  Norwegian,
  Polish,
  Portuguese,
  Romanian,
  Russian,
  SerboCroatian,
  Slovak,
  Slovenian,
  Spanish,
  Swedish,
  Thai,
  Turkish,
  Ukrainian,
  Vietnamese,
  ChineseSimplified,
  ChineseTraditional,
  Unknown,
};

/// The enumerator's name ("ChineseSimplified").
std::string_view SystemLanguageName(SystemLanguage language);
/// The language of an enumerator name, exact case; none for other text.
std::optional<SystemLanguage> ParseSystemLanguage(std::string_view name);
/// The language of one locale value such as "zh_CN.UTF-8" or "pt_BR@euro".
SystemLanguage SystemLanguageFromLocale(std::string_view locale);
/// Detects the language from the locale variables read through `getenv` (null: unset).
SystemLanguage DetectSystemLanguage(const std::function<const char*(const char*)>& getenv);
/// Detects the language from this process's environment.
SystemLanguage DetectSystemLanguage();

}  // namespace ruvo::engine
