#pragma once
// Sprites and sprite atlases as assets of the resource manager. Nothing is drawn, so a sprite
// is what a front end needs to find and size its image: its name and pixel size.
//
// Kinds are told by the file name, and the resource manager decodes them on its worker as it
// loads them, once per cached asset:
//   - "*.png": a sprite named after the file (without folder and extension); its size comes
//     from the PNG header. A file that is not a PNG fails the load (AssetError).
//   - "*.spriteatlas": a JSON object {"sprites": [...]} whose entries are sprite names or
//     objects {"name": "coin", "width": 32, "height": 32}; names are unique and not empty, and
//     at most kMaxAtlasSprites. Anything else fails the load (AssetError).
// Other assets stay plain bytes. A decoded sprite or atlas lives as long as its loaded asset.
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "common/trackable.h"

namespace ruvo::framework {

// Trackable: scripts hold sprites and atlases, and they go with their asset.
class Sprite : public Trackable {
 public:
  Sprite(std::string name, int width, int height)
      : name_(std::move(name)), width_(width), height_(height) {}

  /// The sprite's name ("coin").
  const std::string& Name() const { return name_; }
  /// Width in pixels (0 when unknown).
  int Width() const { return width_; }
  /// Height in pixels (0 when unknown).
  int Height() const { return height_; }

 private:
  std::string name_;
  int width_;
  int height_;
};

class SpriteAtlas : public Trackable {
 public:
  /// Most sprites one atlas file may list.
  static constexpr std::size_t kMaxAtlasSprites = 4096;

  SpriteAtlas(std::string name, std::vector<std::unique_ptr<Sprite>> sprites)
      : name_(std::move(name)), sprites_(std::move(sprites)) {}

  /// The atlas's name: its file name without folder and extension ("Common").
  const std::string& Name() const { return name_; }
  /// Number of sprites it holds.
  int SpriteCount() const { return static_cast<int>(sprites_.size()); }
  /// The sprite named `name`, or null when the atlas has none.
  Sprite* GetSprite(std::string_view name) const;

 private:
  std::string name_;
  std::vector<std::unique_ptr<Sprite>> sprites_;
};

/// The kind of an asset, told by its file name.
enum class AssetKind { Bytes, Sprite, SpriteAtlas };

/// The kind that `assetName` is decoded as.
AssetKind AssetKindOf(std::string_view assetName);

/// A sprite decoded from a PNG file's bytes; FormatError naming the asset when it is not one.
std::shared_ptr<Sprite> DecodeSprite(std::string_view assetName, std::string_view bytes);
/// An atlas decoded from its JSON text; FormatError naming the asset and the fault.
std::shared_ptr<SpriteAtlas> DecodeSpriteAtlas(std::string_view assetName, std::string_view text);

}  // namespace ruvo::framework
