/*
 * Holds the non-template half of the helper: ToObject<T> calls Parse first and converts the result
 * afterwards, so malformed text fails before any record is built.
 */
#include "core/json_text_helper.h"

namespace Ruvo {

std::any JsonTextHelper::ToObject(const std::type_info& /*objectType*/,
                                  const std::string& /*json*/) {
  throw ruvo::NotSupportedError("ToObject(Type objectType, string json)");
}

nlohmann::json JsonTextHelper::Parse(const std::string& json) {
  try {
    return nlohmann::json::parse(json);
  } catch (const nlohmann::json::exception& e) {
    throw ruvo::FormatError(std::string("ToObject: ") + e.what());
  }
}

}  // namespace Ruvo
