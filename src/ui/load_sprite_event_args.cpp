/*
 * Fills, hands out and empties the success and failure records of sprite loads. A success record
 * has two pairs of fields for the sprite and its atlas: shared pointers that own them, and object
 * references that the getters read. Create fills both pairs, while CreateOwned fills only the
 * references, so the lifetime of what a script names stays with its other owners. Set writes every
 * field in both cases, and Clear uses it to empty them.
 */
#include "ui/load_sprite_event_args.h"

#include <utility>

#include "ui/load_event_args_pool.h"

namespace Ruvo {
namespace fw = ruvo::framework;
using ruvo::bind::LuaValue;

namespace {
// Acquiring by these types keeps script-made records in a pool apart from those Create acquires,
// with no change in behaviour.
class OwnedLoadSpriteSuccess final : public LoadSpriteSuccessEventArgs {};
class OwnedLoadSpriteFailure final : public LoadSpriteFailureEventArgs {};
}  // namespace

void LoadSpriteSuccessEventArgs::Set(std::string spriteName, std::string atlasName,
                                     SpritePtr sprite, AtlasPtr spriteAtlas, float duration,
                                     LuaValue userData) {
  mSpriteName = std::move(spriteName);
  mAtlasName = std::move(atlasName);
  // Both references have to be taken before the shared pointers are moved below. A moved-from
  // shared pointer is null, so with the order reversed Sprite() would give null although mSprite
  // held the sprite.
  mSpriteRef = sprite.get();
  mSpriteAtlasRef = spriteAtlas.get();
  mSprite = std::move(sprite);
  mSpriteAtlas = std::move(spriteAtlas);
  mDuration = duration;
  mUserData = std::move(userData);
}

LoadSpriteSuccessEventArgs* LoadSpriteSuccessEventArgs::Create(std::string spriteName,
                                                               std::string atlasName,
                                                               SpritePtr sprite,
                                                               AtlasPtr spriteAtlas, float duration,
                                                               LuaValue userData) {
  auto* record = fw::ReferencePool::Acquire<LoadSpriteSuccessEventArgs>();
  record->Set(std::move(spriteName), std::move(atlasName), std::move(sprite),
              std::move(spriteAtlas), duration, std::move(userData));
  return record;
}

std::shared_ptr<LoadSpriteSuccessEventArgs> LoadSpriteSuccessEventArgs::CreateOwned(
    std::string spriteName, std::string atlasName, fw::Sprite* sprite, fw::SpriteAtlas* spriteAtlas,
    float duration, LuaValue userData) {
  auto owned = detail::OwnRecord<LoadSpriteSuccessEventArgs, OwnedLoadSpriteSuccess>();
  // The two nulls leave the owning pointers empty, so this record does not prolong the life of the
  // sprite or atlas.
  owned->Set(std::move(spriteName), std::move(atlasName), nullptr, nullptr, duration,
             std::move(userData));
  // This has to follow Set, which has just reset both references to null.
  owned->mSpriteRef = sprite;
  owned->mSpriteAtlasRef = spriteAtlas;
  return owned;
}

// Emptying the shared pointers gives up the record's share of the sprite and atlas, which are
// freed here if it was the last one.
void LoadSpriteSuccessEventArgs::Clear() { Set({}, {}, nullptr, nullptr, 0.0f, {}); }

void LoadSpriteFailureEventArgs::Set(std::string spriteName, std::string atlasName,
                                     fw::LoadResourceStatus status, std::string message,
                                     LuaValue userData) {
  mSpriteName = std::move(spriteName);
  mAtlasName = std::move(atlasName);
  mStatus = status;
  mMessage = std::move(message);
  mUserData = std::move(userData);
}

LoadSpriteFailureEventArgs* LoadSpriteFailureEventArgs::Create(std::string spriteName,
                                                               std::string atlasName,
                                                               fw::LoadResourceStatus status,
                                                               std::string message,
                                                               LuaValue userData) {
  auto* record = fw::ReferencePool::Acquire<LoadSpriteFailureEventArgs>();
  record->Set(std::move(spriteName), std::move(atlasName), status, std::move(message),
              std::move(userData));
  return record;
}

std::shared_ptr<LoadSpriteFailureEventArgs> LoadSpriteFailureEventArgs::CreateOwned(
    std::string spriteName, std::string atlasName, fw::LoadResourceStatus status,
    std::string message, LuaValue userData) {
  // The failure type has no sprite or atlas to hold, so Set alone completes the record.
  auto owned = detail::OwnRecord<LoadSpriteFailureEventArgs, OwnedLoadSpriteFailure>();
  owned->Set(std::move(spriteName), std::move(atlasName), status, std::move(message),
             std::move(userData));
  return owned;
}

void LoadSpriteFailureEventArgs::Clear() { Set({}, {}, fw::LoadResourceStatus::Success, {}, {}); }

}  // namespace Ruvo
