/*
 * Keeps the current language and a map of strings by key, and formats those strings for display.
 * Dictionary text goes to the installed helper, which adds its entries back through this same
 * object. Lookups share one search that yields a pointer or null, and the callers turn null into a
 * visible marker. Bad input, parser exceptions and format errors end in a warning rather than an
 * exception.
 */
#include "framework/localization/localization_component.h"

#include <fmt/args.h>

#include <exception>

#include "engine/engine.h"
#include "framework/service/base_component.h"
#include "framework/log/log.h"

namespace ruvo::framework {

Language LocalizationComponent::GetSystemLanguage() const {
  return LanguageFromSystemLanguage(GetEngine().GetApplication().GetSystemLanguage());
}

Language LocalizationComponent::GetLanguage() const {
  // An explicit choice wins over both defaults. It is never Unspecified, because SetLanguage
  // refuses that value.
  if (language_) return *language_;
  if (const BaseComponent* base = ServiceList::Get<BaseComponent>();
      base != nullptr && base->EditorResourceMode()) {
    Language editor = LanguageFromSystemLanguage(base->EditorLanguage());
    // An editor language with no counterpart here falls through to the device language.
    if (editor != Language::Unspecified) return editor;
  }
  return GetSystemLanguage();
}

void LocalizationComponent::SetLanguage(Language language) {
  if (!IsValidLanguage(language) || language == Language::Unspecified) {
    // Unspecified passes IsValidLanguage, so it is logged by name. An out-of-range value is logged
    // as its number, because LanguageName would report it as "Unspecified" and hide what was
    // passed.
    if (IsValidLanguage(language)) {
      Log::Warning("Language '{0}' is invalid.", LanguageName(language));
    } else {
      Log::Warning("Language '{0}' is invalid.", static_cast<int>(language));
    }
    return;
  }
  language_ = language;
}

void LocalizationComponent::SetLocalizationHelper(std::unique_ptr<ILocalizationHelper> helper) {
  helper_ = std::move(helper);
}

bool LocalizationComponent::ParseData(std::string_view dictionaryText) {
  if (helper_ == nullptr) {
    Log::Warning("You must set localization helper first.");
    return false;
  }
  try {
    if (helper_->ParseData(dictionaryText, *this)) return true;
    Log::Warning("Localization helper could not parse the dictionary.");
  } catch (const std::exception& e) {
    Log::Warning("Localization helper failed with exception '{0}'.", e.what());
  }
  return false;
}

bool LocalizationComponent::AddRawString(std::string_view key, std::string_view value) {
  if (key.empty()) {
    Log::Warning("Raw string key is invalid.");
    return false;
  }
  // try_emplace leaves an existing entry untouched, so the first value added under a key wins.
  auto [it, added] = strings_.try_emplace(std::string(key), value);
  if (!added) Log::Warning("Raw string key '{0}' already exists.", key);
  return added;
}

bool LocalizationComponent::HasRawString(std::string_view key) const {
  return Find(key) != nullptr;
}

std::string LocalizationComponent::GetRawString(std::string_view key) const {
  const std::string* value = Find(key);
  return value != nullptr ? *value : MissingKeyText(key);
}

bool LocalizationComponent::RemoveRawString(std::string_view key) {
  auto it = strings_.find(key);
  if (it == strings_.end()) return false;
  strings_.erase(it);
  return true;
}

void LocalizationComponent::RemoveAllRawStrings() { strings_.clear(); }

std::string LocalizationComponent::GetStringWithArgs(std::string_view key,
                                                     const std::vector<std::string>& args) const {
  const std::string* value = Find(key);
  if (value == nullptr) return MissingKeyText(key);
  if (args.empty()) return *value;
  fmt::dynamic_format_arg_store<fmt::format_context> store;
  // Stored by reference to avoid copying each string; args outlives the store. Every argument is a
  // string, so a numeric placeholder such as {0:d} raises a format error and the raw value is
  // returned.
  for (const std::string& a : args) store.push_back(std::cref(a));
  try {
    return fmt::vformat(*value, store);
  } catch (const fmt::format_error& e) {
    WarnFormatError(key, *value, e.what());
    return *value;
  }
}

// The pointer refers into the map and is valid only until that entry is removed. The map's
// transparent comparator lets a string_view be searched without building a std::string.
const std::string* LocalizationComponent::Find(std::string_view key) const {
  auto it = strings_.find(key);
  return it != strings_.end() ? &it->second : nullptr;
}

std::string LocalizationComponent::MissingKeyText(std::string_view key) {
  std::string text(kNoKeyPrefix);
  text += key;
  return text;
}

void LocalizationComponent::WarnFormatError(std::string_view key, std::string_view value,
                                            const char* what) {
  Log::Warning("Can not format string '{0}' with key '{1}': {2}", value, key, what);
}

}  // namespace ruvo::framework
