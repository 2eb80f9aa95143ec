/*
 * Tests the language names, the mapping from device languages, and the component that picks the
 * current language and looks up translated text. The language comes from an explicit setting if
 * there is one, then from the editor language in editor resource mode, then from the device.
 * Strings are stored raw under unique keys and formatted on lookup, and a missing key or failed
 * format returns readable text instead of throwing. Bulk text goes to an installed helper, which
 * adds its entries back through the same component.
 */
#include "framework/localization/localization_component.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <stdexcept>
#include <string>

#include "engine/engine.h"
#include "engine/game_object.h"
#include "framework/service/base_component.h"
#include "framework/localization/language.h"
#include "framework/log/log.h"
#include "framework/service/service_list.h"

namespace ruvo::framework {
namespace {

using engine::SystemLanguage;

TEST(LanguageTest, NamesRoundTripAndUnknownTextIsUnspecified) {
  std::set<std::string_view> names;
  for (Language l : AllLanguages()) {
    std::string_view name = LanguageName(l);
    // insert() reports whether the name was new, so two languages sharing a name would fail here.
    EXPECT_TRUE(names.insert(name).second) << name;
    EXPECT_EQ(TryParseLanguage(name), l) << name;
    EXPECT_EQ(ParseLanguage(name), l) << name;
  }
  // One less than the count because AllLanguages() leaves out Unspecified.
  EXPECT_EQ(names.size(), static_cast<std::size_t>(kLanguageCount - 1));
  EXPECT_EQ(names.count("Unspecified"), 0u);
  EXPECT_EQ(LanguageName(Language::ChineseTraditional), "ChineseTraditional");
  // The name is still accepted by the parser, so a caller of TryParseLanguage() can tell a written
  // "Unspecified" from text that is no language, which gives nullopt.
  EXPECT_EQ(TryParseLanguage("Unspecified"), Language::Unspecified);

  // Matching is exact: case and trailing spaces count, and a number is not taken as an enum value.
  for (std::string_view bad : {"", "english", "English ", "Klingon", "14"}) {
    EXPECT_EQ(TryParseLanguage(bad), std::nullopt) << bad;
    EXPECT_EQ(ParseLanguage(bad), Language::Unspecified) << bad;
  }
  auto outOfRange = static_cast<Language>(kLanguageCount);
  EXPECT_FALSE(IsValidLanguage(outOfRange));
  EXPECT_FALSE(IsValidLanguage(static_cast<Language>(-1)));
  EXPECT_EQ(LanguageName(outOfRange), "Unspecified");
}

TEST(LanguageTest, DeviceLanguagesMapByName) {
  // Relies on the device languages running without gaps from 0 to Unknown; a value placed after
  // Unknown would not be covered.
  for (int i = 0; i <= static_cast<int>(SystemLanguage::Unknown); ++i) {
    auto device = static_cast<SystemLanguage>(i);
    Language mapped = LanguageFromSystemLanguage(device);
    if (device == SystemLanguage::Unknown) {
      EXPECT_EQ(mapped, Language::Unspecified);
    } else if (device == SystemLanguage::Chinese) {
      // The one device language without a namesake: plain Chinese does not say which script, and
      // it is read as simplified.
      EXPECT_EQ(mapped, Language::ChineseSimplified);
    } else {
      EXPECT_EQ(LanguageName(mapped), engine::SystemLanguageName(device));
    }
  }
  // From the locale the environment gives to the language the service reports.
  struct Case {
    const char* locale;
    Language expected;
  };
  // The region decides the script for Chinese, so zh_CN and zh_HK give different languages. The
  // "C" locale counts as English, while an unknown code ends as Unspecified.
  for (const Case& c :
       {Case{"fr_FR.UTF-8", Language::French}, Case{"zh_CN.UTF-8", Language::ChineseSimplified},
        Case{"zh_HK", Language::ChineseTraditional}, Case{"ko_KR", Language::Korean},
        Case{"C", Language::English}, Case{"xx_YY", Language::Unspecified}}) {
    EXPECT_EQ(LanguageFromSystemLanguage(engine::SystemLanguageFromLocale(c.locale)), c.expected)
        << c.locale;
  }
}

class LocalizationTest : public ::testing::Test {
 protected:
  engine::Engine eng;
  engine::GameObject& root = eng.GetScene().CreateGameObject("Framework");

  // Sets the device language before the component is added, so the component meets the wanted
  // value from its start.
  LocalizationComponent& Start(SystemLanguage device) {
    eng.GetApplication().SetSystemLanguage(device);
    return *root.AddComponent<LocalizationComponent>();
  }
};

TEST_F(LocalizationTest, CurrentLanguageFollowsTheDeviceUntilSet) {
  LocalizationComponent& loc = Start(SystemLanguage::French);
  EXPECT_EQ(ServiceList::Get<LocalizationComponent>(), &loc);
  EXPECT_EQ(loc.GetSystemLanguage(), Language::French);
  EXPECT_EQ(loc.GetLanguage(), Language::French);

  loc.SetLanguage(Language::Korean);
  // The device changes after a language was set: the system language follows it, but the explicit
  // choice stays.
  eng.GetApplication().SetSystemLanguage(SystemLanguage::German);
  EXPECT_EQ(loc.GetSystemLanguage(), Language::German);
  EXPECT_EQ(loc.GetLanguage(), Language::Korean);

  LogCapture log;
  loc.SetLanguage(Language::Unspecified);
  // Unspecified and a value beyond the enum are both refused with a warning, so a language once
  // set cannot be cleared this way.
  loc.SetLanguage(static_cast<Language>(kLanguageCount + 3));
  EXPECT_EQ(loc.GetLanguage(), Language::Korean);
  EXPECT_EQ(log.Count(LogLevel::Warning), 2u);
}

TEST_F(LocalizationTest, UnknownDeviceLanguageIsUnspecified) {
  LocalizationComponent& loc = Start(SystemLanguage::Unknown);
  EXPECT_EQ(loc.GetSystemLanguage(), Language::Unspecified);
  EXPECT_EQ(loc.GetLanguage(), Language::Unspecified);
}

TEST_F(LocalizationTest, EditorLanguageIsTheDefaultOnlyInEditorResourceMode) {
  auto* base = root.AddComponent<BaseComponent>();
  LocalizationComponent& loc = Start(SystemLanguage::English);
  base->SetEditorLanguage(SystemLanguage::ChineseTraditional);
  // The editor language is already set but has no effect until editor resource mode is on. As
  // SetLanguage() is not called in this test, GetLanguage() shows each change at once.
  EXPECT_EQ(loc.GetLanguage(), Language::English);
  base->SetEditorResourceMode(true);
  EXPECT_EQ(loc.GetLanguage(), Language::ChineseTraditional);
  base->SetEditorLanguage(SystemLanguage::Unknown);  // none set: the device language
  EXPECT_EQ(loc.GetLanguage(), Language::English);
}

TEST_F(LocalizationTest, RawStringsRefuseDuplicateAndEmptyKeys) {
  LocalizationComponent& loc = Start(SystemLanguage::English);
  LogCapture log;
  EXPECT_TRUE(loc.AddRawString("ConfirmButton", "OK"));
  EXPECT_TRUE(loc.AddRawString("CancelButton", "Cancel"));
  EXPECT_FALSE(loc.AddRawString("ConfirmButton", "Yes"));
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "'ConfirmButton' already exists"));
  // An empty key is refused like a duplicate, with a warning and no entry, so two warnings are
  // logged and the count stays at 2.
  EXPECT_FALSE(loc.AddRawString("", "x"));
  EXPECT_EQ(log.Count(LogLevel::Warning), 2u);

  EXPECT_EQ(loc.Count(), 2);
  EXPECT_EQ(loc.GetRawString("ConfirmButton"), "OK");
  EXPECT_TRUE(loc.HasRawString("CancelButton"));
  // Keys are case-sensitive.
  EXPECT_FALSE(loc.HasRawString("cancelbutton"));
  // The marker keeps the key visible in the result, so a missing entry shows up where the text is
  // displayed.
  EXPECT_EQ(loc.GetRawString("QuitButton"), "<NoKey>QuitButton");

  EXPECT_TRUE(loc.RemoveRawString("ConfirmButton"));
  EXPECT_FALSE(loc.RemoveRawString("ConfirmButton"));
  EXPECT_TRUE(loc.AddRawString("ConfirmButton", "Yes"));  // free again once removed
  EXPECT_EQ(loc.GetString("ConfirmButton"), "Yes");
  loc.RemoveAllRawStrings();
  EXPECT_EQ(loc.Count(), 0);
  EXPECT_FALSE(loc.HasRawString("CancelButton"));
}

TEST_F(LocalizationTest, GetStringFormatsPositionalArguments) {
  LocalizationComponent& loc = Start(SystemLanguage::English);
  loc.AddRawString("Tips", "{0} of {1} done, {2:.1f}%");
  // Positions can be reordered and repeated: with "a" and "b", {1}-{0}-{1} becomes b-a-b.
  loc.AddRawString("Swap", "{1}-{0}-{1}");
  loc.AddRawString("Braces", "keep {0} and {{");

  EXPECT_EQ(loc.GetString("Tips", 3, 8, 37.5), "3 of 8 done, 37.5%");
  EXPECT_EQ(loc.GetString("Swap", "a", "b"), "b-a-b");
  EXPECT_EQ(loc.GetStringWithArgs("Swap", {"a", "b"}), "b-a-b");
  EXPECT_EQ(loc.GetString("Braces"), "keep {0} and {{");  // no arguments: as stored
  EXPECT_EQ(loc.GetString("Missing", 1), "<NoKey>Missing");
  EXPECT_EQ(loc.GetStringWithArgs("Missing", {"1"}), "<NoKey>Missing");

  LogCapture log;
  EXPECT_EQ(loc.GetString("Tips", 3), "{0} of {1} done, {2:.1f}%");  // too few arguments
  // The third argument is text here, which the number format .1f does not accept. As with too few
  // arguments, the stored text comes back whole, with one warning and no half-filled result.
  EXPECT_EQ(loc.GetStringWithArgs("Tips", {"3", "8", "x"}), "{0} of {1} done, {2:.1f}%");
  EXPECT_EQ(log.Count(LogLevel::Warning), 2u);
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "key 'Tips'"));
}

// Adds "key=value" lines; fails on the first refused key like a real dictionary parser.
class LineHelper : public ILocalizationHelper {
 public:
  bool ParseData(std::string_view text, LocalizationComponent& localization) override {
    if (text == "throw") throw std::runtime_error("broken text");
    // Read during the call to show that the component is already usable from inside its helper.
    seenLanguage = localization.GetLanguage();
    while (!text.empty()) {
      std::string_view line = text.substr(0, text.find('\n'));
      // The extra 1 skips the newline, and the last line has none. For "a=1\nb=two {0}" the first
      // step drops 3 + 1 characters; the second would drop 9 + 1 with 9 left, and min() holds it
      // to 9 so that the loop ends.
      text.remove_prefix(std::min(text.size(), line.size() + 1));
      std::size_t eq = line.find('=');
      // Stops at the first refusal and leaves the earlier lines in place, since nothing is rolled
      // back.
      if (!localization.AddRawString(line.substr(0, eq), line.substr(eq + 1))) return false;
    }
    return true;
  }
  Language seenLanguage = Language::Unspecified;
};

TEST_F(LocalizationTest, ParseDataGoesThroughTheInstalledHelper) {
  LocalizationComponent& loc = Start(SystemLanguage::Korean);
  LogCapture log;
  // Without a helper there is nothing to parse the text, so the call fails with a warning and adds
  // no entries.
  EXPECT_FALSE(loc.ParseData("a=1"));
  EXPECT_EQ(loc.Count(), 0);
  EXPECT_EQ(log.Count(LogLevel::Warning), 1u);

  auto helper = std::make_unique<LineHelper>();
  // Taken before the move, because the component owns the helper afterwards; the pointer is good
  // while that helper stays installed.
  LineHelper* h = helper.get();
  loc.SetLocalizationHelper(std::move(helper));
  EXPECT_EQ(loc.GetLocalizationHelper(), h);
  EXPECT_TRUE(loc.ParseData("a=1\nb=two {0}"));
  EXPECT_EQ(h->seenLanguage, Language::Korean);
  EXPECT_EQ(loc.GetString("b", 2), "two 2");

  log.Clear();
  // c is added, a is refused and keeps its old value "1", and d is never reached.
  EXPECT_FALSE(loc.ParseData("c=3\na=again\nd=4"));  // stops at the duplicate
  EXPECT_EQ(loc.GetRawString("a"), "1");
  EXPECT_TRUE(loc.HasRawString("c"));
  EXPECT_FALSE(loc.HasRawString("d"));
  // The helper's exception does not leave the component: it becomes a false result and a warning
  // that carries the message.
  EXPECT_FALSE(loc.ParseData("throw"));
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "broken text"));
  // Holds a and b from the first text and c from the one that failed partway.
  EXPECT_EQ(loc.Count(), 3);
}

}  // namespace
}  // namespace ruvo::framework
