#include "ui/text_asset.h"

#include "framework/log/log.h"
#include "framework/resource/resource_component.h"
#include "ui/service_lookup.h"

namespace Ruvo {

using ruvo::framework::Log;

namespace detail {

std::optional<std::string> ReadTextAsset(std::string_view name) {
  if (name.empty()) return std::nullopt;
  const auto* resource = ServiceOr<ruvo::framework::ResourceComponent>(Game::Resource());
  if (resource == nullptr) {
    Log::Debug("No resource manager to read '{0}'.", name);
    return std::nullopt;
  }
  ruvo::framework::AssetReadResult read = resource->LoadAssetNow(name);
  if (!read.Ok()) {
    Log::Debug("Can not read asset '{0}': {1}", name, read.message);
    return std::nullopt;
  }
  std::string& text = read.bytes;
  if (text.size() >= 3 && text.compare(0, 3, "\xEF\xBB\xBF") == 0) text.erase(0, 3);
  return std::move(text);
}

}  // namespace detail

}  // namespace Ruvo
