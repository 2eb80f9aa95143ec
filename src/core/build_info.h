#pragma once
// The packaged build information: one JSON object whose members are named as the fields.
#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <string>

namespace Ruvo {

class BuildInfo {
 public:
  /// The application's version text.
  std::string GameVersion;
  /// Internal build number.
  std::int32_t InternalGameVersion = 0;
  /// Base address of the version service; the product name is appended to it directly.
  std::string CheckVersionUrl;
};

/// Writes the three members by name.
void to_json(nlohmann::json& json, const BuildInfo& info);
/// Reads the members present by name; absent ones (and null strings) keep their empty values.
/// A non-object, or a member of the wrong type or out of the 32-bit range, is a FormatError.
void from_json(const nlohmann::json& json, BuildInfo& info);

}  // namespace Ruvo
