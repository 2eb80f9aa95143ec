/*
 * Applies the stored player settings at start-up and then hands over to the splash procedure.
 * Entering opens the loading form, reads the game data and runs the language, variant, quality and
 * sound steps. The variant step reads back the language that the language step gave the
 * localization service, so those two can't be swapped. Each step fetches its own services and,
 * when one is missing, logs a warning and returns, so the remaining steps still run. IsInit
 * carries the finished entry over to the next update, which requests the state change.
 */
#include "startup/procedure_launch.h"

#include <array>
#include <string_view>

#include "common/errors.h"
#include "core/constant.h"
#include "game/game.h"
#include "engine/engine.h"
#include "engine/quality_settings.h"
#include "engine/system_language.h"
#include "entity/sound_extension.h"
#include "framework/service/base_component.h"
#include "framework/procedure/fsm.h"
#include "framework/localization/localization_component.h"
#include "framework/log/log.h"
#include "framework/procedure/procedure_component.h"
#include "framework/resource/resource_component.h"
#include "framework/setting/setting_component.h"
#include "startup/procedure_splash.h"
#include "startup/startup_services.h"
#include "startup/stored_settings.h"

namespace Ruvo {
namespace {

using ruvo::framework::Language;
using ruvo::framework::Log;

struct GroupDefaults {
  const char* name;
  float volume;
};
// The volumes are only fallbacks for a missing setting: Music starts at 0.3 on a fresh settings
// file, but a stored 0.8 is applied as 0.8. The names are passed to MutedKey and VolumeKey, so
// changing one changes which settings are read.
constexpr std::array<GroupDefaults, 3> kSoundGroups = {
    {{"Music", 0.3f}, {"Sound", 1.0f}, {"UISound", 1.0f}}};

// A missing base service counts as not being in editor mode, so InitVariant then goes on to set a
// variant.
bool EditorResourceMode() {
  auto* base = Game::Base();
  return base != nullptr && base->EditorResourceMode();
}

}  // namespace

ProcedureLaunch::ProcedureLaunch() : ProcedureLaunch(nullptr) {}

// A null argument is replaced here because OnEnter uses forms_ without a check.
ProcedureLaunch::ProcedureLaunch(std::unique_ptr<ILaunchForms> forms)
    : forms_(forms ? std::move(forms) : MakeGameDataLaunchForms()) {}

ProcedureLaunch::~ProcedureLaunch() = default;

// Keep this list in step with VariantOf: a language added only here would be accepted but load the
// "zh-cn" variant.
bool ProcedureLaunch::IsSupportedLanguage(Language language) {
  return language == Language::ChineseSimplified || language == Language::ChineseTraditional ||
         language == Language::English || language == Language::Korean;
}

// Simplified Chinese has no case of its own and shares the default with every unsupported
// language. InitLanguage replaces unsupported languages with English first, so they reach the
// default only when it returned early, for example without a setting service.
std::string ProcedureLaunch::VariantOf(Language language) {
  switch (language) {
    case Language::ChineseTraditional:
      return "zh-tw";
    case Language::English:
      return "en-us";
    case Language::Korean:
      return "ko-kr";
    default:
      return "zh-cn";
  }
}

void ProcedureLaunch::OnEnter(ruvo::framework::Fsm& /*owner*/) {
  forms_->OpenLoadingUI();
  forms_->InitGameData();
  InitLanguage();
  InitVariant();
  InitQuality();
  InitSound();
  // After the language is final: the dictionary holds the strings of the current language.
  forms_->InitDefaultDictionary();
  IsInit = true;
}

void ProcedureLaunch::OnUpdate(ruvo::framework::Fsm& owner, float /*elapseSeconds*/,
                               float /*realElapseSeconds*/) {
  // IsInit is set as the last step of OnEnter, so an entry that was cut short by an exception
  // never moves on from here.
  if (!IsInit) return;
  ChangeState<ProcedureSplash>(owner);
  IsInit = false;
}

// The order of preference is the stored language, then the one the localization service already
// has, then English if the result is not supported.
void ProcedureLaunch::InitLanguage() {
  auto* base = Game::Base();
  if (base != nullptr && base->EditorResourceMode() &&
      base->EditorLanguage() != ruvo::engine::SystemLanguage::Unknown) {
    return;  // the editor's language wins and is left as it is
  }
  auto* localization = Game::Localization();
  auto* setting = Game::Setting();
  if (localization == nullptr || setting == nullptr) {
    Log::Warning("Localization or setting service is missing, language settings are skipped.");
    return;
  }
  Language language = localization->GetLanguage();
  // A stored value that names no language is reported and ignored, but not overwritten: the
  // player's file keeps what it had unless the fallback below must store English.
  constexpr std::string_view kExpected = "a language name";
  // This text is handed to the warnings about an unusable stored value, naming the language that
  // was current at that point.
  const std::string current = ruvo::framework::Log::Format("the current language '{0}'",
                                                           ruvo::framework::LanguageName(language));
  if (const auto stored =
          ReadStoredText(*setting, Constant::Setting::Language, kExpected, current)) {
    if (const auto parsed = ruvo::framework::TryParseLanguage(*stored)) {
      language = *parsed;
    } else {
      WarnStoredText(Constant::Setting::Language, *stored, kExpected, current);
    }
  }
  // This also catches a stored name that parses well but belongs to a language the game does not
  // ship: English then replaces it in the settings, and the next start reads English directly.
  if (!IsSupportedLanguage(language)) {
    language = Language::English;
    setting->SetString(Constant::Setting::Language, ruvo::framework::LanguageName(language));
    SaveSettings(*setting);
  }
  localization->SetLanguage(language);
  Log::Info("Init language settings complete, current language is '{0}'.",
            ruvo::framework::LanguageName(language));
}

void ProcedureLaunch::InitVariant() {
  if (EditorResourceMode()) return;
  auto* resource = Game::Resource();
  auto* localization = Game::Localization();
  if (resource == nullptr || localization == nullptr) {
    Log::Warning("Resource or localization service is missing, the variant is not set.");
    return;
  }
  resource->SetCurrentVariant(VariantOf(localization->GetLanguage()));
  Log::Info("Init current variant complete.");
}

void ProcedureLaunch::InitQuality() {
  auto* setting = Game::Setting();
  ruvo::engine::Engine* engine = StartupEngine();
  if (setting == nullptr || engine == nullptr) {
    Log::Warning("Setting service or engine is missing, quality settings are skipped.");
    return;
  }
  int level = ReadStoredInt(*setting, Constant::Setting::QualityLevel,
                            ruvo::engine::QualitySettings::kDefaultLevel);
  // Valid levels run from 0 to kLevelCount - 1. The replacement level is applied but not written
  // back to the settings here.
  if (level < 0 || level >= ruvo::engine::QualitySettings::kLevelCount) {
    // A hand-edited or foreign settings file must not stop the start.
    Log::Warning("Stored quality level {0} is out of range, using {1}.", level,
                 ruvo::engine::QualitySettings::kDefaultLevel);
    level = ruvo::engine::QualitySettings::kDefaultLevel;
  }
  engine->GetQualitySettings().SetQualityLevel(level, true);
  Log::Info("Init quality settings complete.");
}

void ProcedureLaunch::InitSound() {
  auto* setting = Game::Setting();
  if (setting == nullptr) {
    Log::Warning("Setting service is missing, sound settings are skipped.");
    return;
  }
  // Mute and SetVolume store what they apply, so every key exists after the first start.
  for (const GroupDefaults& group : kSoundGroups) {
    const std::string name = group.name;
    SoundExtension::Mute(name, ReadStoredBool(*setting, SoundExtension::MutedKey(name), false));
    SoundExtension::SetVolume(
        name, ReadStoredFloat(*setting, SoundExtension::VolumeKey(name), group.volume));
  }
  Log::Info("Init sound settings complete.");
}

}  // namespace Ruvo
