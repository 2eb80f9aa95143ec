/*
 * Turns a form template into a parsed prefab: one already held is returned at once, otherwise the
 * named asset is read and parsed. Only success is kept, so a failed load is tried again on the
 * next call.
 */
#include "ui/form_template.h"

#include "common/errors.h"
#include "framework/log/log.h"
#include "ui/text_asset.h"

namespace Ruvo {

using ruvo::framework::Log;

const ruvo::engine::Prefab* FormTemplate::Resolve() {
  if (mPrefab) return &*mPrefab;
  if (mAssetName.empty()) return nullptr;
  const detail::TextAssetRead read = detail::ReadTextAsset(mAssetName);
  if (!read.text) {
    Log::Error("Can not load form template '{0}'. {1}", mAssetName, read.reason);
    return nullptr;
  }
  try {
    mPrefab = ruvo::engine::Prefab::Parse(*read.text);
  } catch (const ruvo::Error& e) {
    Log::Error("Form template '{0}' is invalid: {1}", mAssetName, e.what());
    return nullptr;
  }
  return &*mPrefab;
}

}  // namespace Ruvo
