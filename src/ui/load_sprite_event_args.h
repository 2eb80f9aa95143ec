#pragma once
// The event records of UIExtension.LoadSprite's and LoadSpriteFromAtlas's results (and of the
// late atlas loader's failures), fired into the event pool with the caller's image as the
// sender. Pooled as the asset records are (load_asset_event_args.h). A record keeps its sprite
// and atlas alive until it is cleared.
#include <memory>
#include <string>

#include "common/trackable.h"
#include "framework/event/game_event_args.h"
#include "framework/resource/load_asset_callbacks.h"
#include "framework/resource/sprite_asset.h"
#include "script/bind/lua_value.h"
#include "ui/object_ref.h"

namespace Ruvo {

class LoadSpriteSuccessEventArgs
    : public ruvo::framework::GameEventArgsOf<LoadSpriteSuccessEventArgs>,
      public ruvo::Trackable {
 public:
  using SpritePtr = std::shared_ptr<ruvo::framework::Sprite>;
  using AtlasPtr = std::shared_ptr<ruvo::framework::SpriteAtlas>;

  /// A record from the reference pool with every property set, in this order.
  static LoadSpriteSuccessEventArgs* Create(std::string spriteName, std::string atlasName,
                                            SpritePtr sprite, AtlasPtr spriteAtlas, float duration,
                                            ruvo::bind::LuaValue userData);

  /// The sprite's short name, as the caller gave it or as taken out of the atlas name.
  const std::string& SpriteName() const { return mSpriteName; }
  /// The atlas's name ("Icons/Common.spriteatlas"); empty for a sprite loaded on its own.
  const std::string& AtlasName() const { return mAtlasName; }
  /// The sprite; null when cleared or once it is gone.
  ruvo::framework::Sprite* Sprite() const { return mSpriteRef.Get(); }
  /// The atlas it came out of; null for a sprite loaded on its own, or once it is gone.
  ruvo::framework::SpriteAtlas* SpriteAtlas() const { return mSpriteAtlasRef.Get(); }
  /// A record a script makes names the sprite and atlas without keeping them.
  static std::shared_ptr<LoadSpriteSuccessEventArgs> CreateOwned(
      std::string spriteName, std::string atlasName, ruvo::framework::Sprite* sprite,
      ruvo::framework::SpriteAtlas* spriteAtlas, float duration, ruvo::bind::LuaValue userData);
  /// Seconds the load took.
  float Duration() const { return mDuration; }
  /// The user data; nil when none.
  const ruvo::bind::LuaValue& UserData() const { return mUserData; }

  void Clear() override;

 private:
  void Set(std::string spriteName, std::string atlasName, SpritePtr sprite, AtlasPtr spriteAtlas,
           float duration, ruvo::bind::LuaValue userData);

  std::string mSpriteName;
  std::string mAtlasName;
  SpritePtr mSprite;  // keeps what the refs name alive (host records)
  AtlasPtr mSpriteAtlas;
  detail::ObjectRef<ruvo::framework::Sprite> mSpriteRef;
  detail::ObjectRef<ruvo::framework::SpriteAtlas> mSpriteAtlasRef;
  float mDuration = 0.0f;
  ruvo::bind::LuaValue mUserData;
};

class LoadSpriteFailureEventArgs
    : public ruvo::framework::GameEventArgsOf<LoadSpriteFailureEventArgs>,
      public ruvo::Trackable {
 public:
  /// A record from the reference pool with every property set, in this order.
  static LoadSpriteFailureEventArgs* Create(std::string spriteName, std::string atlasName,
                                            ruvo::framework::LoadResourceStatus status,
                                            std::string message, ruvo::bind::LuaValue userData);
  /// The same, owned by a script: back to the pool when the last owner lets it go.
  static std::shared_ptr<LoadSpriteFailureEventArgs> CreateOwned(
      std::string spriteName, std::string atlasName, ruvo::framework::LoadResourceStatus status,
      std::string message, ruvo::bind::LuaValue userData);

  /// The sprite's short name.
  const std::string& SpriteName() const { return mSpriteName; }
  /// The atlas's name; empty for a sprite loaded on its own.
  const std::string& AtlasName() const { return mAtlasName; }
  /// Why it failed; Success when cleared.
  ruvo::framework::LoadResourceStatus Status() const { return mStatus; }
  /// What went wrong.
  const std::string& Message() const { return mMessage; }
  /// The user data; nil when none.
  const ruvo::bind::LuaValue& UserData() const { return mUserData; }

  void Clear() override;

 private:
  void Set(std::string spriteName, std::string atlasName,
           ruvo::framework::LoadResourceStatus status, std::string message,
           ruvo::bind::LuaValue userData);

  std::string mSpriteName;
  std::string mAtlasName;
  ruvo::framework::LoadResourceStatus mStatus = ruvo::framework::LoadResourceStatus::Success;
  std::string mMessage;
  ruvo::bind::LuaValue mUserData;
};

}  // namespace Ruvo
