#pragma once
// The event records of UIExtension.LoadAsset's results, fired into the event pool with no
// sender. Pooled: the event pool releases a record after delivering it, which clears it, so a
// handler reads it during its call. A record a script makes with Create is the script's own and
// goes back to the pool when the script drops it.
#include <memory>
#include <string>

#include "common/trackable.h"
#include "framework/event/game_event_args.h"
#include "framework/resource/load_asset_callbacks.h"
#include "script/bind/lua_value.h"

namespace Ruvo {

class LoadAssetSuccessEventArgs
    : public ruvo::framework::GameEventArgsOf<LoadAssetSuccessEventArgs>,
      public ruvo::Trackable {
 public:
  /// A record from the reference pool with every property set, in this order.
  static LoadAssetSuccessEventArgs* Create(std::string assetName,
                                           ruvo::framework::AssetHandle asset, float duration,
                                           ruvo::bind::LuaValue userData);
  /// The same, owned by a script: back to the pool when the last owner lets it go.
  static std::shared_ptr<LoadAssetSuccessEventArgs> CreateOwned(std::string assetName,
                                                                ruvo::framework::AssetHandle asset,
                                                                float duration,
                                                                ruvo::bind::LuaValue userData);

  /// The asset's name, as it was asked for.
  const std::string& AssetName() const { return mAssetName; }
  /// The loaded asset; null when cleared.
  const ruvo::framework::AssetHandle& Asset() const { return mAsset; }
  /// Seconds the load took.
  float Duration() const { return mDuration; }
  /// What the caller passed as user data; nil when none.
  const ruvo::bind::LuaValue& UserData() const { return mUserData; }

  void Clear() override;

 private:
  void Set(std::string assetName, ruvo::framework::AssetHandle asset, float duration,
           ruvo::bind::LuaValue userData);

  std::string mAssetName;
  ruvo::framework::AssetHandle mAsset;
  float mDuration = 0.0f;
  ruvo::bind::LuaValue mUserData;
};

class LoadAssetFailureEventArgs
    : public ruvo::framework::GameEventArgsOf<LoadAssetFailureEventArgs>,
      public ruvo::Trackable {
 public:
  /// A record from the reference pool with every property set, in this order.
  static LoadAssetFailureEventArgs* Create(std::string assetName,
                                           ruvo::framework::LoadResourceStatus status,
                                           std::string message, ruvo::bind::LuaValue userData);
  /// The same, owned by a script: back to the pool when the last owner lets it go.
  static std::shared_ptr<LoadAssetFailureEventArgs> CreateOwned(
      std::string assetName, ruvo::framework::LoadResourceStatus status, std::string message,
      ruvo::bind::LuaValue userData);

  /// The asset's name, as it was asked for.
  const std::string& AssetName() const { return mAssetName; }
  /// Why it failed; Success when cleared.
  ruvo::framework::LoadResourceStatus Status() const { return mStatus; }
  /// What went wrong.
  const std::string& Message() const { return mMessage; }
  /// What the caller passed as user data; nil when none.
  const ruvo::bind::LuaValue& UserData() const { return mUserData; }

  void Clear() override;

 private:
  void Set(std::string assetName, ruvo::framework::LoadResourceStatus status, std::string message,
           ruvo::bind::LuaValue userData);

  std::string mAssetName;
  ruvo::framework::LoadResourceStatus mStatus = ruvo::framework::LoadResourceStatus::Success;
  std::string mMessage;
  ruvo::bind::LuaValue mUserData;
};

}  // namespace Ruvo
