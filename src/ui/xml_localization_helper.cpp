/*
 * Loads the strings of one language from dictionary XML into the localization component. Both
 * ParseData overloads take one path: the hook swaps its arguments and forwards to the overload
 * that does the work. Faults in the document are thrown as exceptions during the walk and caught
 * at its end, where they become a logged warning and a false result.
 */
#include "ui/xml_localization_helper.h"

#include <pugixml.hpp>

#include <cstring>
#include <stdexcept>

#include "framework/localization/language.h"
#include "framework/localization/localization_component.h"
#include "framework/log/log.h"

namespace Ruvo {

using ruvo::framework::Log;

namespace {

// Throws only when the attribute is absent; one that is present but empty passes and is left for
// AddRawString to judge. The returned text belongs to the document, so it must not be used after
// the document is gone.
const char* RequiredAttribute(const pugi::xml_node& node, const char* name) {
  const pugi::xml_attribute attribute = node.attribute(name);
  if (!attribute) {
    throw std::runtime_error(std::string("String element without a '") + name +
                             "' attribute at offset " + std::to_string(node.offset_debug()));
  }
  return attribute.value();
}

bool IsElement(const pugi::xml_node& node, const char* name) {
  return node.type() == pugi::node_element && std::strcmp(node.name(), name) == 0;
}

}  // namespace

bool XmlLocalizationHelper::ParseData(ruvo::framework::LocalizationComponent& localizationManager,
                                      std::string_view dictionaryString,
                                      const std::string& /*userData*/) {
  try {
    const std::string language(ruvo::framework::LanguageName(localizationManager.GetLanguage()));
    pugi::xml_document document;
    // The size is passed along, so the view needs no terminating null.
    const pugi::xml_parse_result parsed =
        document.load_buffer(dictionaryString.data(), dictionaryString.size());
    if (!parsed) {
      throw std::runtime_error(std::string(parsed.description()) + " at offset " +
                               std::to_string(parsed.offset));
    }
    const pugi::xml_node root = document.child("Dictionaries");
    if (!root) throw std::runtime_error("the root element 'Dictionaries' is missing");

    for (const pugi::xml_node& dictionary : root.children()) {
      if (!IsElement(dictionary, "Dictionary")) continue;
      // pugixml gives an empty string for a missing attribute, so a Dictionary without Language is
      // compared as "". The loop does not stop at a match: a second Dictionary of the same
      // language is read too.
      if (language != dictionary.attribute("Language").value()) continue;
      for (const pugi::xml_node& entry : dictionary.children()) {
        if (!IsElement(entry, "String")) continue;
        const char* key = RequiredAttribute(entry, "Key");
        const char* value = RequiredAttribute(entry, "Value");
        if (!localizationManager.AddRawString(key, value)) {
          Log::Warning("Can not add raw string with key '{0}' which may be invalid or duplicate.",
                       key);
          return false;
        }
      }
    }
    return true;
  } catch (const std::exception& e) {
    Log::Warning("Can not parse dictionary data with exception '{0}'.", e.what());
    return false;
  }
}

bool XmlLocalizationHelper::ParseData(std::string_view dictionaryText,
                                      ruvo::framework::LocalizationComponent& localization) {
  return ParseData(localization, dictionaryText);
}

}  // namespace Ruvo
