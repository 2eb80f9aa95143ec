#pragma once
// Which implementation serves each platform service, read from "PlatformSettings.json" (the
// persistent folder's copy wins over the packaged one; no file means the defaults):
//   {"ads": {"service": "development", "initSeconds": 0, "loadSeconds": 1, "showSeconds": 3,
//            "failLoads": 0, "grantReward": true},
//    "attribution": {"endpoint": ""}, "analytics": {"endpoint": ""},
//    "notifications": {"service": "desktop"}}
// "ads.service" is "development" or "none"; "notifications.service" is "desktop" (the desktop's
// notification bus when one is reachable, the log otherwise) or "log". Every member is
// optional. An endpoint is an http or https address that receives the outbox's batches.
#include <filesystem>
#include <string>

#include "platform/development_rewarded_ad_service.h"

namespace Ruvo {

struct PlatformSettings {
  static constexpr const char* kFileName = "PlatformSettings.json";

  std::string adService = "development";
  DevelopmentAdSettings developmentAds;
  std::string attributionEndpoint;
  std::string analyticsEndpoint;
  std::string notificationService = "desktop";

  /// Parses settings text; malformed JSON, a member of the wrong type or an unknown service is
  /// a FormatError that names it.
  static PlatformSettings Parse(const std::string& text);
  /// Reads the settings file of the two folders; a file that does not parse is logged as an
  /// error naming its problem, and the defaults are used.
  static PlatformSettings Load(const std::filesystem::path& persistentFolder,
                               const std::filesystem::path& packagedFolder);
};

}  // namespace Ruvo
