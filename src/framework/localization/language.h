#pragma once
// The languages the localization service knows. Names are the enumerators' names and are the
// text form used in settings and dictionaries ("ChineseSimplified"). Scripts see the numeric
// values, so enumerators are only ever appended, never reordered.
#include <optional>
#include <span>
#include <string_view>

#include "engine/system_language.h"

namespace ruvo::framework {

enum class Language {
  Unspecified = 0,
  Afrikaans,
  Albanian,
  Arabic,
  Basque,
  Belarusian,
  Bulgarian,
  Catalan,
  ChineseSimplified,
  ChineseTraditional,
  Croatian,
  Czech,
  Danish,
  Dutch,
  English,
  Estonian,
  Faroese,
  Finnish,
  French,
  Georgian,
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
  Macedonian,
  Malay,
  Norwegian,
  Persian,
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
};

/// Number of enumerators, Unspecified included.
inline constexpr int kLanguageCount = static_cast<int>(Language::Vietnamese) + 1;

/// The enumerator's name ("ChineseSimplified"); "Unspecified" for a value out of range.
std::string_view LanguageName(Language language) noexcept;
/// The language named exactly `name` (case-sensitive); none for any other text.
std::optional<Language> TryParseLanguage(std::string_view name) noexcept;
/// The language named exactly `name`; Unspecified for any other text.
Language ParseLanguage(std::string_view name) noexcept;
/// True for a value that names an enumerator (scripts pass plain numbers).
bool IsValidLanguage(Language language) noexcept;
/// Every language except Unspecified, in enumeration order.
std::span<const Language> AllLanguages() noexcept;
/// The language of the engine's device language: Chinese counts as ChineseSimplified,
/// Unknown gives Unspecified.
Language LanguageFromSystemLanguage(engine::SystemLanguage language) noexcept;

}  // namespace ruvo::framework
