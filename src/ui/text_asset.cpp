/*
 * Reads a whole text asset synchronously and reports failure in the result instead of throwing.
 * Every failure goes through one helper that fills `missing` and `reason` and leaves `text` unset.
 */
#include "ui/text_asset.h"

#include "framework/resource/asset_locator.h"
#include "framework/resource/resource_component.h"
#include "ui/service_lookup.h"

namespace Ruvo {

namespace detail {

TextAssetRead ReadTextAsset(std::string_view name) {
  TextAssetRead read;
  auto fail = [&read](bool missing, std::string reason) {
    read.missing = missing;
    read.reason = std::move(reason);
    return std::move(read);
  };
  if (name.empty()) return fail(true, "No asset is set.");
  const auto* resource = ServiceOr<ruvo::framework::ResourceComponent>(Game::Resource());
  if (resource == nullptr) {
    return fail(true, "No resource manager to read asset '" +
                          ruvo::framework::PrintableAssetName(name) + "'.");
  }
  ruvo::framework::AssetReadResult asset = resource->LoadAssetNow(name);
  if (!asset.Ok()) {
    // Only NotExist counts as missing; other statuses mean the asset is there but unusable.
    return fail(asset.status == ruvo::framework::LoadResourceStatus::NotExist, asset.message);
  }
  std::string& text = asset.bytes;
  // A file holding just the three mark bytes yields an empty but present text, not a failure.
  if (text.size() >= 3 && text.compare(0, 3, "\xEF\xBB\xBF") == 0) text.erase(0, 3);
  read.text = std::move(text);
  return read;
}

}  // namespace detail

}  // namespace Ruvo
