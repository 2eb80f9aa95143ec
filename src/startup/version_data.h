#pragma once
// The version service's reply: one JSON object whose members are named as the fields.
#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <string>

namespace Ruvo {

class VersionData {
 public:
  /// The installed application must be replaced before play.
  bool ForceGameUpdate = false;
  /// Base address of the resource update server.
  std::string GameUpdateUrl;
  /// Store or download page of the desktop build.
  std::string StandaloneAppUrl;
  /// Store page of the iOS build.
  std::string IosAppUrl;
  /// Store page of the Android build; the forced-update dialog opens it.
  std::string AndroidAppUrl;
  /// Latest application version, for the log.
  std::string LatestGameVersion;
  /// Latest internal build number.
  std::int32_t InternalGameVersion = 0;
  /// Internal version of the latest resources.
  std::int32_t InternalResourceVersion = 0;
  /// Length of the latest version list.
  std::int32_t VersionListLength = 0;
  /// Hash code of the latest version list.
  std::int32_t VersionListHashCode = 0;
  /// Length of the compressed latest version list.
  std::int32_t VersionListZipLength = 0;
  /// Hash code of the compressed latest version list.
  std::int32_t VersionListZipHashCode = 0;
};

/// Writes every member by name.
void to_json(nlohmann::json& json, const VersionData& data);
/// Reads the members present by name; absent ones (and null strings) keep their values. A
/// non-object, or a member of the wrong type or out of the 32-bit range, is a FormatError.
void from_json(const nlohmann::json& json, VersionData& data);

}  // namespace Ruvo
