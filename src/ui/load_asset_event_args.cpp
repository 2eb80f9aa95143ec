/*
 * Fills, hands out and empties the success and failure records of asset loads. Create and
 * CreateOwned both acquire a record from the reference pool and move their arguments through Set
 * into its fields; they differ in the pooled type and in who gives the record back. Clear goes
 * through the same Set with empty values, so a property added to Set has to be supplied by all
 * three.
 */
#include "ui/load_asset_event_args.h"

#include <utility>

#include "ui/load_event_args_pool.h"

namespace Ruvo {
namespace fw = ruvo::framework;
using ruvo::bind::LuaValue;

namespace {
// These types add no fields of their own, so the Set and Clear of their bases cover them
// completely; they exist to be separate pool types.
class OwnedLoadAssetSuccess final : public LoadAssetSuccessEventArgs {};
class OwnedLoadAssetFailure final : public LoadAssetFailureEventArgs {};
}  // namespace

void LoadAssetSuccessEventArgs::Set(std::string assetName, fw::AssetHandle asset, float duration,
                                    LuaValue userData) {
  mAssetName = std::move(assetName);
  mAsset = std::move(asset);
  mDuration = duration;
  mUserData = std::move(userData);
}

LoadAssetSuccessEventArgs* LoadAssetSuccessEventArgs::Create(std::string assetName,
                                                             fw::AssetHandle asset, float duration,
                                                             LuaValue userData) {
  // The caller receives a plain pointer, so nothing returns this record to the pool unless its
  // holder releases it.
  auto* record = fw::ReferencePool::Acquire<LoadAssetSuccessEventArgs>();
  record->Set(std::move(assetName), std::move(asset), duration, std::move(userData));
  return record;
}

std::shared_ptr<LoadAssetSuccessEventArgs> LoadAssetSuccessEventArgs::CreateOwned(
    std::string assetName, fw::AssetHandle asset, float duration, LuaValue userData) {
  // The pointer's deleter releases the record, so a holder must not release it by hand as well.
  auto owned = detail::OwnRecord<LoadAssetSuccessEventArgs, OwnedLoadAssetSuccess>();
  owned->Set(std::move(assetName), std::move(asset), duration, std::move(userData));
  return owned;
}

// The null handle and nil value matter most: an idle record no longer refers to the last asset or
// script value.
void LoadAssetSuccessEventArgs::Clear() { Set({}, nullptr, 0.0f, {}); }

void LoadAssetFailureEventArgs::Set(std::string assetName, fw::LoadResourceStatus status,
                                    std::string message, LuaValue userData) {
  mAssetName = std::move(assetName);
  mStatus = status;
  mMessage = std::move(message);
  mUserData = std::move(userData);
}

LoadAssetFailureEventArgs* LoadAssetFailureEventArgs::Create(std::string assetName,
                                                             fw::LoadResourceStatus status,
                                                             std::string message,
                                                             LuaValue userData) {
  auto* record = fw::ReferencePool::Acquire<LoadAssetFailureEventArgs>();
  record->Set(std::move(assetName), status, std::move(message), std::move(userData));
  return record;
}

std::shared_ptr<LoadAssetFailureEventArgs> LoadAssetFailureEventArgs::CreateOwned(
    std::string assetName, fw::LoadResourceStatus status, std::string message, LuaValue userData) {
  auto owned = detail::OwnRecord<LoadAssetFailureEventArgs, OwnedLoadAssetFailure>();
  owned->Set(std::move(assetName), status, std::move(message), std::move(userData));
  return owned;
}

// Success matches the field's initial value, so a reused record starts out like a newly
// constructed one.
void LoadAssetFailureEventArgs::Clear() { Set({}, fw::LoadResourceStatus::Success, {}, {}); }

}  // namespace Ruvo
