#pragma once
// The dictionary parser that the localization service hands dictionary text to. The host
// plugs in its own (an XML one); the framework has no format of its own.
#include <string_view>

namespace ruvo::framework {

class LocalizationComponent;

class ILocalizationHelper {
 public:
  virtual ~ILocalizationHelper() = default;
  /// Adds the strings of `dictionaryText` to `localization`; true when the whole text was added.
  virtual bool ParseData(std::string_view dictionaryText, LocalizationComponent& localization) = 0;
};

}  // namespace ruvo::framework
