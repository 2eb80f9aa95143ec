// The launch procedure: stored language, variant, quality and sound settings, and the order of
// its calls to the built-in forms.
#include "startup/procedure_launch.h"

#include <functional>
#include <optional>
#include <string>

#include "game/game.h"
#include "framework/service/base_component.h"
#include "framework/localization/localization_component.h"
#include "framework/resource/resource_component.h"
#include "framework/service/service_list.h"
#include "framework/setting/setting_component.h"
#include "framework/sound/sound_component.h"
#include "framework/sound/sound_group.h"
#include "startup/procedure_splash.h"
#include "startup/startup_fixture.h"

namespace ruvo::testing {
namespace {

using engine::SystemLanguage;
using framework::Language;
using framework::LogLevel;

// The stored value is a language name such as "Korean". Tests write it between Build and
// StartChain, because the launch procedure reads it as soon as it is entered.
constexpr const char* kLanguageKey = "Ruvo.Setting.Language";

// The tests follow one pattern: Build makes the scene, settings are stored, and StartChain runs
// the whole launch step within the call. Results can therefore be checked without stepping a
// frame.
class ProcedureLaunchTest : public StartupFixture {
 protected:
  framework::SettingComponent& Setting() { return *Ruvo::Game::Setting(); }
  Language CurrentLanguage() { return Ruvo::Game::Localization()->GetLanguage(); }
  // Empty when the launch set no variant, as in the editor mode tests.
  std::string Variant() {
    return framework::ServiceList::Get<framework::ResourceComponent>()->CurrentVariant();
  }
  // Keeps a missing key apart from a stored text, so a test can tell "nothing was written" from
  // "something was written".
  std::optional<std::string> StoredLanguage() {
    if (!Setting().HasSetting(kLanguageKey)) return std::nullopt;
    return Setting().GetString(kLanguageKey);
  }
};

// Two rules decide the outcome. A stored name that parses beats the device language, and a
// language without support becomes English, which is then stored. Stored "German" on a Korean
// device therefore gives English, not Korean.
TEST_F(ProcedureLaunchTest, StoredAndDeviceLanguagesResolveToASupportedOne) {
  struct Case {
    const char* label;
    SystemLanguage device;
    // nullopt leaves the key out of the store for this case.
    std::optional<std::string> stored;
    Language expected;
    // The store changes only when the fallback to English is taken. "Klingon" on a supported
    // device stays as it was, and a Chinese device with an empty store still has no key
    // afterwards.
    std::optional<std::string> storedAfter;
    const char* variant;
  };
  // Parsing is case-sensitive: "korean" is not a language name, so the French device decides, and
  // that ends in English. "Korean" in the second row is taken as it stands.
  const Case cases[] = {
      {"French device, nothing stored", SystemLanguage::French, std::nullopt, Language::English,
       "English", "en-us"},
      {"stored Korean on an English device", SystemLanguage::English, "Korean", Language::Korean,
       "Korean", "ko-kr"},
      {"unparsable text, supported device", SystemLanguage::ChineseTraditional, "Klingon",
       Language::ChineseTraditional, "Klingon", "zh-tw"},
      {"unparsable text, unsupported device", SystemLanguage::French, "korean",
       Language::English, "English", "en-us"},
      {"stored unsupported language", SystemLanguage::Korean, "German", Language::English,
       "English", "en-us"},
      {"Chinese device", SystemLanguage::ChineseSimplified, std::nullopt,
       Language::ChineseSimplified, std::nullopt, "zh-cn"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    Build({.device = c.device});
    // The persistent folder belongs to the fixture and outlives each scene, so a language saved by
    // the previous case would otherwise be read back here.
    Setting().RemoveAllSettings();
    if (c.stored) Setting().SetString(kLanguageKey, *c.stored);
    // Drops messages of the previous case and of the scene build, so the checks below can only
    // match this launch.
    log_.Clear();
    StartChain();
    EXPECT_EQ(CurrentLanguage(), c.expected);
    EXPECT_EQ(StoredLanguage(), c.storedAfter);
    EXPECT_EQ(Variant(), c.variant);
    EXPECT_TRUE(log_.Has(LogLevel::Info,
                         std::string("Init language settings complete, current language is '") +
                             std::string(framework::LanguageName(c.expected)) + "'."));
    EXPECT_TRUE(log_.Has(LogLevel::Info, "Init current variant complete."));
    // Ends this scene before the next case builds its own.
    Stop();
  }
}

TEST_F(ProcedureLaunchTest, TheFallbackToEnglishIsSaved) {
  Build({.device = SystemLanguage::French});
  StartChain();
  // Reading the file again replaces what is in memory, so a language that was set but not saved
  // would be noticed.
  Setting().Load();  // what is on disk
  EXPECT_EQ(StoredLanguage(), "English");
}

TEST_F(ProcedureLaunchTest, EditorModeWithAnEditorLanguageLeavesTheLanguageAlone) {
  Build({.device = SystemLanguage::French,
         .editorResourceMode = true,
         .editorLanguage = SystemLanguage::Japanese});
  // Korean is stored to show that the editor language wins: the launch neither applies this value
  // nor overwrites it.
  Setting().SetString(kLanguageKey, "Korean");
  log_.Clear();
  StartChain();
  EXPECT_EQ(CurrentLanguage(), Language::Japanese);
  EXPECT_EQ(StoredLanguage(), "Korean");
  EXPECT_EQ(Variant(), "");
  EXPECT_FALSE(log_.Contains("Init language settings complete"));
  EXPECT_FALSE(log_.Contains("Init current variant complete."));
}

TEST_F(ProcedureLaunchTest, EditorModeWithoutAnEditorLanguageRunsTheLanguageStepOnly) {
  // With the editor language left at Unknown, the language step runs as on a device: French falls
  // back to English and is stored. The variant stays empty in editor mode.
  Build({.device = SystemLanguage::French, .editorResourceMode = true});
  StartChain();
  EXPECT_EQ(CurrentLanguage(), Language::English);
  EXPECT_EQ(StoredLanguage(), "English");
  EXPECT_EQ(Variant(), "");
  EXPECT_TRUE(log_.Has(LogLevel::Info,
                       "Init language settings complete, current language is 'English'."));
}

TEST_F(ProcedureLaunchTest, FirstStartStoresAllSixSoundKeysAndRunsAtTopQuality) {
  Build();
  // Starts from a level other than the expected 5, so the check below proves that the launch set
  // it.
  engine_->GetQualitySettings().SetQualityLevel(1);
  StartChain();
  Setting().Load();  // every key reached the file
  struct Key {
    const char* group;
    float volume;
  };
  auto& sound = *Ruvo::Game::Sound();
  // Three groups with two keys each make the six. For Music they are "Ruvo.Setting.MusicMuted" and
  // "Ruvo.Setting.MusicVolume", and only Music starts below full volume.
  for (const Key& k : {Key{"Music", 0.3f}, Key{"Sound", 1.0f}, Key{"UISound", 1.0f}}) {
    SCOPED_TRACE(k.group);
    const std::string muted = std::string("Ruvo.Setting.") + k.group + "Muted";
    const std::string volume = std::string("Ruvo.Setting.") + k.group + "Volume";
    ASSERT_TRUE(Setting().HasSetting(muted));
    ASSERT_TRUE(Setting().HasSetting(volume));
    // The default passed is the opposite of the expected value, so a false can only come from the
    // store.
    EXPECT_FALSE(Setting().GetBool(muted, true));
    EXPECT_FLOAT_EQ(Setting().GetFloat(volume), k.volume);
    EXPECT_FALSE(sound.GetSoundGroup(k.group)->Mute());
    EXPECT_FLOAT_EQ(sound.GetSoundGroup(k.group)->Volume(), k.volume);
  }
  EXPECT_EQ(engine_->GetQualitySettings().GetQualityLevel(), 5);
  EXPECT_TRUE(log_.Has(LogLevel::Info, "Init quality settings complete."));
  EXPECT_TRUE(log_.Has(LogLevel::Info, "Init sound settings complete."));
}

TEST_F(ProcedureLaunchTest, StoredSoundAndQualitySettingsAreApplied) {
  Build();
  // One value of each kind is stored, and each differs from its first-start default: unmuted, 0.3
  // and level 5.
  Setting().SetBool("Ruvo.Setting.SoundMuted", true);
  Setting().SetFloat("Ruvo.Setting.MusicVolume", 0.7f);
  Setting().SetInt("Ruvo.Setting.QualityLevel", 2);
  StartChain();
  auto& sound = *Ruvo::Game::Sound();
  EXPECT_TRUE(sound.GetSoundGroup("Sound")->Mute());
  EXPECT_FLOAT_EQ(sound.GetSoundGroup("Music")->Volume(), 0.7f);
  EXPECT_EQ(engine_->GetQualitySettings().GetQualityLevel(), 2);
}

TEST_F(ProcedureLaunchTest, AStoredQualityOutOfRangeFallsBackToTheTopLevel) {
  Build();
  // Level 9 lies above the top level, 5. The launch warns and uses 5, and the procedure stays
  // current as in a normal start.
  Setting().SetInt("Ruvo.Setting.QualityLevel", 9);
  StartChain();
  EXPECT_EQ(engine_->GetQualitySettings().GetQualityLevel(), 5);
  EXPECT_TRUE(log_.Has(LogLevel::Warning, "Stored quality level 9 is out of range, using 5."));
  EXPECT_EQ(Current(), framework::Fsm::TypeName(typeid(Ruvo::ProcedureLaunch)));
}

// A value of the wrong kind costs one warning and the default for that key; the launch goes on.
// Each row stores one value, runs a launch and checks what was applied.
TEST_F(ProcedureLaunchTest, KnownKeysHoldingAnotherKindWarnNamingTheKeyAndUseTheDefault) {
  using framework::SettingComponent;
  struct Case {
    const char* label;
    SystemLanguage device;
    // Called after Build with that case's own setting component, because each case has a new
    // scene.
    std::function<void(SettingComponent&)> store;
    const char* warning;  // null: the value is taken without a warning
    // Called after the launch, while the scene of the case still exists.
    std::function<void()> check;
  };
  // Each Build replaces the engine, so the settings are looked up on every call and not kept. The
  // written return type matters: without it the lambda would return a copy, and setting the level
  // would change only that copy.
  auto quality = [this]() -> engine::QualitySettings& { return engine_->GetQualitySettings(); };
  auto group = [](const char* name) { return Ruvo::Game::Sound()->GetSoundGroup(name); };
  // The 3e9 row is a number but exceeds the largest 32-bit int, 2147483647, so it cannot be a
  // level. The value is exact as a float, which is why the warning can print 3000000000. A whole
  // 2.0 does convert and is accepted.
  const Case cases[] = {
      {"text for a volume", SystemLanguage::English,
       [](SettingComponent& s) { s.SetString("Ruvo.Setting.MusicVolume", "loud"); },
       "Setting 'Ruvo.Setting.MusicVolume' holds the text \"loud\", not a number; using 0.3.",
       [&] { EXPECT_FLOAT_EQ(group("Music")->Volume(), 0.3f); }},
      {"a bool for a volume", SystemLanguage::English,
       [](SettingComponent& s) { s.SetBool("Ruvo.Setting.UISoundVolume", false); },
       "Setting 'Ruvo.Setting.UISoundVolume' holds the bool false, not a number; using 1.",
       [&] { EXPECT_FLOAT_EQ(group("UISound")->Volume(), 1.0f); }},
      {"an integer for a muted flag", SystemLanguage::English,
       [](SettingComponent& s) { s.SetInt("Ruvo.Setting.SoundMuted", 1); },
       "Setting 'Ruvo.Setting.SoundMuted' holds the integer 1, not a bool; using false.",
       [&] { EXPECT_FALSE(group("Sound")->Mute()); }},
      {"text for the quality level", SystemLanguage::English,
       [](SettingComponent& s) { s.SetString("Ruvo.Setting.QualityLevel", "high"); },
       "Setting 'Ruvo.Setting.QualityLevel' holds the text \"high\", not an integer; using 5.",
       [&] { EXPECT_EQ(quality().GetQualityLevel(), 5); }},
      {"a number beyond the integers for the quality level", SystemLanguage::English,
       [](SettingComponent& s) { s.SetFloat("Ruvo.Setting.QualityLevel", 3e9f); },
       "Setting 'Ruvo.Setting.QualityLevel' holds the number 3000000000, not an integer; using 5.",
       [&] { EXPECT_EQ(quality().GetQualityLevel(), 5); }},
      {"no language name", SystemLanguage::ChineseTraditional,
       [](SettingComponent& s) { s.SetString(kLanguageKey, "Klingon"); },
       "Setting 'Ruvo.Setting.Language' holds the text \"Klingon\", not a language name; using "
       "the current language 'ChineseTraditional'.",
       [&] {
         // The device language was already current and is supported, so the bad text changes
         // nothing.
         EXPECT_EQ(CurrentLanguage(), Language::ChineseTraditional);
         EXPECT_EQ(StoredLanguage(), "Klingon");  // reported, not overwritten
       }},
      {"an integer for the language", SystemLanguage::Korean,
       [](SettingComponent& s) { s.SetInt(kLanguageKey, 3); },
       "Setting 'Ruvo.Setting.Language' holds the integer 3, not a language name; using the "
       "current language 'Korean'.",
       [&] { EXPECT_EQ(CurrentLanguage(), Language::Korean); }},
      // Numbers convert to each other as the store says; that is no other kind.
      {"an integer for a volume", SystemLanguage::English,
       [](SettingComponent& s) { s.SetInt("Ruvo.Setting.SoundVolume", 0); }, nullptr,
       [&] { EXPECT_FLOAT_EQ(group("Sound")->Volume(), 0.0f); }},
      {"a whole number for the quality level", SystemLanguage::English,
       [](SettingComponent& s) { s.SetFloat("Ruvo.Setting.QualityLevel", 2.0f); }, nullptr,
       [&] { EXPECT_EQ(quality().GetQualityLevel(), 2); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    Build({.device = c.device});
    // Also leaves every other key missing, so the warning count below shows that a missing key
    // does not warn.
    Setting().RemoveAllSettings();
    c.store(Setting());
    // Neither 5 nor 2, the levels that rows expect, so a launch that left the level alone would
    // fail.
    quality().SetQualityLevel(1);
    log_.Clear();
    StartChain();
    c.check();
    if (c.warning != nullptr) {
      EXPECT_TRUE(log_.Has(LogLevel::Warning, c.warning));
      // Exactly one: the bad key is reported once, and no other key adds a warning.
      EXPECT_EQ(log_.Count(LogLevel::Warning), 1u);
    } else {
      EXPECT_EQ(log_.Count(LogLevel::Warning), 0u);
    }
    Stop();
  }
}

TEST_F(ProcedureLaunchTest, FormsAreCalledInOrderWithTheDictionaryAfterTheLanguage) {
  Build({.device = SystemLanguage::French});
  StartChain();
  // The vector compares the whole sequence, so a missing, repeated or extra call fails as well as
  // a wrong order.
  EXPECT_EQ(forms_->calls, (std::vector<std::string>{"OpenLoadingUI", "InitGameData",
                                                     "InitDefaultDictionary"}));
  // An assertion, because the indexes below would read past the end of a shorter vector.
  ASSERT_EQ(forms_->languages.size(), 3u);
  // The French device language is still current when the loading form opens; the fallback to
  // English comes later. The language at the second call is left unchecked.
  EXPECT_EQ(forms_->languages[0], Language::French);   // before the language step
  EXPECT_EQ(forms_->languages[2], Language::English);  // the dictionary of the final language
}

TEST_F(ProcedureLaunchTest, WithoutGameDataTheFormsAreSkippedWithWarningsAndTheLaunchGoesOn) {
  // Registers the procedures without forms, so the launch turns to the GameData service, which
  // this scene does not have.
  Build({.recordForms = false});
  StartChain();
  for (const char* call : {"OpenLoadingUI", "InitGameData", "InitDefaultDictionary"}) {
    EXPECT_TRUE(log_.Has(LogLevel::Warning, std::string("GameData service is missing, '") + call +
                                                "' is skipped."))
        << call;
  }
  EXPECT_TRUE(log_.Has(LogLevel::Info, "Init sound settings complete."));
  // The missing forms do not hold up the chain: the next frame changes to the splash as usual.
  Frames(1);
  EXPECT_EQ(Current(), framework::Fsm::TypeName(typeid(Ruvo::ProcedureSplash)));
}

// Needs no scene, because VariantOf is called without a launch procedure object.
TEST(ProcedureLaunchVariant, EveryLanguageMapsToAVariant) {
  EXPECT_EQ(Ruvo::ProcedureLaunch::VariantOf(Language::ChineseSimplified), "zh-cn");
  EXPECT_EQ(Ruvo::ProcedureLaunch::VariantOf(Language::ChineseTraditional), "zh-tw");
  EXPECT_EQ(Ruvo::ProcedureLaunch::VariantOf(Language::English), "en-us");
  EXPECT_EQ(Ruvo::ProcedureLaunch::VariantOf(Language::Korean), "ko-kr");
  // A language without a variant of its own maps to "zh-cn". A launch on a French device still
  // ends with "en-us", because it replaces French by English before choosing the variant.
  EXPECT_EQ(Ruvo::ProcedureLaunch::VariantOf(Language::French), "zh-cn");
}

}  // namespace
}  // namespace ruvo::testing
