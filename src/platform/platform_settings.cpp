/*
 * Reads the choice of platform services from JSON over built-in defaults. Load finds the first
 * settings file and gives its text to Parse, which reads member by member through Section and Read
 * and then checks the service names and endpoints. Parse throws at the first problem; Load turns
 * that into a logged error and the defaults, so its callers get either the whole file's settings
 * or none of them.
 */
#include "platform/platform_settings.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "common/errors.h"
#include "framework/log/log.h"

namespace Ruvo {
namespace {

using nlohmann::json;

// Gives null for an absent section, which Read takes as nothing to read. A section that is present
// but not an object throws, and that includes a JSON null.
const json* Section(const json& root, const char* name) {
  const auto it = root.find(name);
  if (it == root.end()) return nullptr;
  if (!it->is_object()) throw ruvo::FormatError(std::string("\"") + name + "\" must be an object");
  return &*it;
}

// Copies one member into out after checking its type. An absent section or member leaves out as it
// was, which is how the defaults survive.
template <class T>
void Read(const json* section, const char* section_name, const char* name, T& out) {
  if (section == nullptr) return;
  const auto it = section->find(name);
  if (it == section->end()) return;
  const std::string where = std::string("\"") + section_name + "." + name + "\"";
  if constexpr (std::is_same_v<T, std::string>) {
    if (!it->is_string()) throw ruvo::FormatError(where + " must be a string");
  } else if constexpr (std::is_same_v<T, bool>) {
    // This branch has to stand before the integral one, because bool is an integral type too.
    if (!it->is_boolean()) throw ruvo::FormatError(where + " must be true or false");
  } else if constexpr (std::is_integral_v<T>) {
    if (!it->is_number_integer()) throw ruvo::FormatError(where + " must be an integer");
    const auto v = it->get<std::int64_t>();
    // The range is tested on the 64-bit value, before a narrower T could cut it: 4294967297 is
    // refused rather than becoming 1. Both bounds are allowed.
    if (v < -1 || v > 1000000) throw ruvo::FormatError(where + " is out of range");
  } else {
    if (!it->is_number()) throw ruvo::FormatError(where + " must be a number");
    const double v = it->get<double>();
    // Both ends are allowed: 86400 passes and 86400.5 throws. Whole numbers such as 3 are accepted
    // as well, since is_number covers integers.
    if (!(v >= 0.0 && v <= 86400.0)) throw ruvo::FormatError(where + " must be 0 to 86400 seconds");
  }
  out = it->get<T>();
}

void CheckEndpoint(const std::string& endpoint, const char* where) {
  if (endpoint.empty()) return;
  if (endpoint.rfind("http://", 0) != 0 && endpoint.rfind("https://", 0) != 0) {
    throw ruvo::FormatError(std::string("\"") + where + "\" must be an http or https address");
  }
}

}  // namespace

PlatformSettings PlatformSettings::Parse(const std::string& text) {
  // With exceptions turned off, a syntax error gives a discarded value, which the next line turns
  // into a FormatError like the other problems.
  const json root = json::parse(text, nullptr, false);
  if (root.is_discarded()) throw ruvo::FormatError("the text is not JSON");
  if (!root.is_object()) throw ruvo::FormatError("the settings must be a JSON object");
  PlatformSettings s;
  const json* ads = Section(root, "ads");
  Read(ads, "ads", "service", s.adService);
  Read(ads, "ads", "initSeconds", s.developmentAds.initSeconds);
  Read(ads, "ads", "loadSeconds", s.developmentAds.loadSeconds);
  Read(ads, "ads", "showSeconds", s.developmentAds.showSeconds);
  Read(ads, "ads", "failLoads", s.developmentAds.failLoads);
  Read(ads, "ads", "grantReward", s.developmentAds.grantReward);
  if (s.adService != "development" && s.adService != "none") {
    throw ruvo::FormatError("\"ads.service\" must be \"development\" or \"none\", not \"" +
                            s.adService + "\"");
  }
  Read(Section(root, "attribution"), "attribution", "endpoint", s.attributionEndpoint);
  Read(Section(root, "analytics"), "analytics", "endpoint", s.analyticsEndpoint);
  CheckEndpoint(s.attributionEndpoint, "attribution.endpoint");
  CheckEndpoint(s.analyticsEndpoint, "analytics.endpoint");
  Read(Section(root, "notifications"), "notifications", "service", s.notificationService);
  if (s.notificationService != "desktop" && s.notificationService != "log") {
    throw ruvo::FormatError("\"notifications.service\" must be \"desktop\" or \"log\", not \"" +
                            s.notificationService + "\"");
  }
  return s;
}

PlatformSettings PlatformSettings::Load(const std::filesystem::path& persistentFolder,
                                        const std::filesystem::path& packagedFolder) {
  // The first folder that has the file decides. If the persistent copy is invalid the result is
  // the defaults; the packaged copy is not tried.
  for (const auto& folder : {persistentFolder, packagedFolder}) {
    // An empty folder would make the path relative to the working directory.
    if (folder.empty()) continue;
    const auto path = folder / kFileName;
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) continue;
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    try {
      return Parse(text.str());
    } catch (const std::exception& e) {
      ruvo::framework::Log::Error("{0} is not valid ({1}); the default platform services are used.",
                                  kFileName, e.what());
      return PlatformSettings{};
    }
  }
  return PlatformSettings{};
}

}  // namespace Ruvo
