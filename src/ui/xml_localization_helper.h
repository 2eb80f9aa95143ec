#pragma once
// The dictionary parser of the localization service. A dictionary is XML:
//
//   <Dictionaries>
//     <Dictionary Language="English">
//       <String Key="ConfirmButton" Value="OK" />
//     </Dictionary>
//   </Dictionaries>
//
// Only the Dictionary whose Language is the current language's name is read; other elements
// are skipped. The first key the service refuses (empty or already present) stops the parse;
// the strings added before it stay.
#include <string>
#include <string_view>

#include "framework/localization/localization_helper.h"

namespace Ruvo {

class XmlLocalizationHelper : public ruvo::framework::ILocalizationHelper {
 public:
  /// Adds the strings of the current language in `dictionaryString` to `localizationManager`;
  /// true when the whole dictionary was added. `userData` is not used.
  bool ParseData(ruvo::framework::LocalizationComponent& localizationManager,
                 std::string_view dictionaryString, const std::string& userData = {});

  /// The localization service's parse hook.
  bool ParseData(std::string_view dictionaryText,
                 ruvo::framework::LocalizationComponent& localization) override;
};

}  // namespace Ruvo
