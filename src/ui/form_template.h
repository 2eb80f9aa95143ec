#pragma once
// The template of a built-in form as the start scene sets it: a prefab, given either as the
// resource manager's asset name (read and parsed on first use, then kept) or as a parsed
// document.
#include <optional>
#include <string>

#include "engine/prefab.h"

namespace Ruvo {

class FormTemplate {
 public:
  FormTemplate() = default;
  /// A template read from the asset `assetName` on first use.
  explicit FormTemplate(std::string assetName) : mAssetName(std::move(assetName)) {}
  /// A template of an already parsed prefab.
  explicit FormTemplate(ruvo::engine::Prefab prefab) : mPrefab(std::move(prefab)) {}

  /// The asset name; empty for a parsed template or none.
  const std::string& AssetName() const { return mAssetName; }
  /// True when an asset name or a prefab is set.
  bool IsSet() const { return mPrefab.has_value() || !mAssetName.empty(); }
  /// The prefab, read through the resource manager on first use; null (with an error logged)
  /// when nothing is set, the asset cannot be read or is no valid prefab.
  const ruvo::engine::Prefab* Resolve();

 private:
  std::string mAssetName;
  std::optional<ruvo::engine::Prefab> mPrefab;
};

}  // namespace Ruvo
