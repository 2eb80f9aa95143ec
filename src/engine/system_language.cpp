/*
 * Turns POSIX locale values into SystemLanguage and converts enumerators to and from their names.
 * Detection picks one environment value; SystemLanguageFromLocale cuts it down to a lower-case
 * language code and looks that up in a table, with Chinese decided beforehand by script or
 * territory. Names sit in an array indexed by enumerator value, so its order has to follow the
 * enum. The tables are constant and no state is kept between calls.
 */
#include "engine/system_language.h"

#include <array>
#include <cctype>
#include <cstdlib>
#include <string>

namespace ruvo::engine {
namespace {

// Entry i names the enumerator with value i. A language added to or moved in the enum needs the
// same change here, since both name conversions cast between index and enumerator.
constexpr std::array<std::string_view, 43> kNames = {
    "Afrikaans",
    "Arabic",
    "Basque",
    "Belarusian",
    "Bulgarian",
    "Catalan",
    "Chinese",
    "Czech",
    "Danish",
    "Dutch",
    "English",
    "Estonian",
    "Faroese",
    "Finnish",
    "French",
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
    "Norwegian",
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
    "ChineseSimplified",
    "ChineseTraditional",
    "Unknown",
};
// Catches a missing or extra name, but not two swapped ones. It relies on Unknown staying the last
// enumerator.
static_assert(kNames.size() == static_cast<std::size_t>(SystemLanguage::Unknown) + 1);

// Several codes may share a language, such as "he" and "iw". Chinese has no entry because "zh" is
// settled before the lookup.
struct CodeEntry {
  std::string_view code;
  SystemLanguage language;
};

// ISO 639-1 codes (and the old codes some systems still use) of the listed languages.
constexpr CodeEntry kCodes[] = {
    {"af", SystemLanguage::Afrikaans},     {"ar", SystemLanguage::Arabic},
    {"eu", SystemLanguage::Basque},        {"be", SystemLanguage::Belarusian},
    {"bg", SystemLanguage::Bulgarian},     {"ca", SystemLanguage::Catalan},
    {"cs", SystemLanguage::Czech},         {"da", SystemLanguage::Danish},
    {"nl", SystemLanguage::Dutch},         {"en", SystemLanguage::English},
    {"et", SystemLanguage::Estonian},      {"fo", SystemLanguage::Faroese},
    {"fi", SystemLanguage::Finnish},       {"fr", SystemLanguage::French},
    {"de", SystemLanguage::German},        {"el", SystemLanguage::Greek},
    {"he", SystemLanguage::Hebrew},        {"iw", SystemLanguage::Hebrew},
    {"hu", SystemLanguage::Hungarian},     {"is", SystemLanguage::Icelandic},
    {"id", SystemLanguage::Indonesian},    {"in", SystemLanguage::Indonesian},
    {"it", SystemLanguage::Italian},       {"ja", SystemLanguage::Japanese},
    {"ko", SystemLanguage::Korean},        {"lv", SystemLanguage::Latvian},
    {"lt", SystemLanguage::Lithuanian},    {"nb", SystemLanguage::Norwegian},
    {"nn", SystemLanguage::Norwegian},     {"no", SystemLanguage::Norwegian},
    {"pl", SystemLanguage::Polish},        {"pt", SystemLanguage::Portuguese},
    {"ro", SystemLanguage::Romanian},      {"ru", SystemLanguage::Russian},
    {"sh", SystemLanguage::SerboCroatian}, {"sr", SystemLanguage::SerboCroatian},
    {"hr", SystemLanguage::SerboCroatian}, {"bs", SystemLanguage::SerboCroatian},
    {"sk", SystemLanguage::Slovak},        {"sl", SystemLanguage::Slovenian},
    {"es", SystemLanguage::Spanish},       {"sv", SystemLanguage::Swedish},
    {"th", SystemLanguage::Thai},          {"tr", SystemLanguage::Turkish},
    {"uk", SystemLanguage::Ukrainian},     {"vi", SystemLanguage::Vietnamese},
};

// The cast to unsigned char is needed because tolower is undefined for negative char values other
// than EOF.
std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

}  // namespace

std::string_view SystemLanguageName(SystemLanguage language) {
  auto i = static_cast<std::size_t>(language);
  // A negative value turns into a huge index, so this one comparison covers both ends of the
  // range.
  return i < kNames.size() ? kNames[i] : "Unknown";
}

// The text "Unknown" is itself a valid name and gives SystemLanguage::Unknown, which differs from
// the empty result for unrecognised text.
std::optional<SystemLanguage> ParseSystemLanguage(std::string_view name) {
  for (std::size_t i = 0; i < kNames.size(); ++i) {
    if (kNames[i] == name) return static_cast<SystemLanguage>(i);
  }
  return std::nullopt;
}

// For "pt_BR.UTF-8" the base is "pt_BR", the language "pt" and the rest "br", which gives
// Portuguese.
SystemLanguage SystemLanguageFromLocale(std::string_view locale) {
  // language[_territory][.codeset][@modifier]; some systems write "-" for "_".
  std::string_view base = locale.substr(0, locale.find_first_of(".@"));
  // Compared before lower-casing, so "C.UTF-8" gives English while a lower-case "c" ends as
  // Unknown.
  if (base.empty() || base == "C" || base == "POSIX") return SystemLanguage::English;
  std::size_t sep = base.find_first_of("_-");
  std::string lang = Lower(base.substr(0, sep));
  // Without the check, npos + 1 would wrap to 0 and the language code would be taken as the
  // territory too.
  std::string rest = sep == std::string_view::npos ? std::string() : Lower(base.substr(sep + 1));
  if (lang == "zh") {
    // The prefix test accepts a script followed by a territory: "zh_Hant_TW" is traditional, while
    // "zh_Hans_HK" leaves "hans_hk", matches nothing and is simplified.
    bool traditional = rest == "tw" || rest == "hk" || rest == "mo" || rest.rfind("hant", 0) == 0;
    return traditional ? SystemLanguage::ChineseTraditional : SystemLanguage::ChineseSimplified;
  }
  for (const CodeEntry& e : kCodes) {
    if (e.code == lang) return e.language;
  }
  return SystemLanguage::Unknown;
}

SystemLanguage DetectSystemLanguage(const std::function<const char*(const char*)>& getenv) {
  // The order is the precedence. The first non-empty variable decides alone, even when its
  // language turns out to be Unknown.
  for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    // An empty function counts as every variable being unset, since calling it would throw
    // std::bad_function_call.
    const char* value = getenv ? getenv(var) : nullptr;
    if (value != nullptr && *value != '\0') return SystemLanguageFromLocale(value);
  }
  return SystemLanguage::English;
}

SystemLanguage DetectSystemLanguage() {
  return DetectSystemLanguage([](const char* name) { return std::getenv(name); });
}

}  // namespace ruvo::engine
