#pragma once
// The framework's JSON text helper: records to and from JSON text by member name, through the
// records' to_json/from_json. Every failure of the JSON library surfaces as a FormatError.
#include <any>
#include <nlohmann/json.hpp>
#include <string>
#include <typeinfo>

#include "common/errors.h"

namespace Ruvo {

class JsonTextHelper {
 public:
  JsonTextHelper() = delete;

  /// JSON text of `object`.
  template <class T>
  static std::string ToJson(const T& object) {
    try {
      return nlohmann::json(object).dump();
    } catch (const nlohmann::json::exception& e) {
      throw ruvo::FormatError(std::string("ToJson: ") + e.what());
    }
  }

  /// The record read from JSON text; text that does not parse or does not fit is a FormatError.
  template <class T>
  static T ToObject(const std::string& json) {
    const nlohmann::json parsed = Parse(json);
    try {
      return parsed.get<T>();
    } catch (const nlohmann::json::exception& e) {
      throw ruvo::FormatError(std::string("ToObject: ") + e.what());
    }
  }

  /// Reading into a type known only at run time is not offered: always NotSupportedError.
  [[noreturn]] static std::any ToObject(const std::type_info& objectType, const std::string& json);

 private:
  static nlohmann::json Parse(const std::string& json);
};

}  // namespace Ruvo
