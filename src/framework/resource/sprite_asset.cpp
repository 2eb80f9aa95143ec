/*
 * Turns the bytes of a loaded asset into a sprite or an atlas. AssetKindOf picks the kind from the
 * file name, and each decoder either returns a complete object or throws a FormatError that names
 * the asset, so a caller never gets a half-filled one. For a PNG just the header is read; the
 * pixel data is neither decoded nor checked.
 */
#include "framework/resource/sprite_asset.h"

#include <cstdint>
#include <nlohmann/json.hpp>
#include <unordered_set>

#include "common/errors.h"
#include "framework/resource/asset_locator.h"

namespace ruvo::framework {

namespace {

bool EndsWith(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

// "UI/Icons/Common.spriteatlas" -> "Common".
std::string Stem(std::string_view assetName) {
  const auto slash = assetName.rfind('/');
  std::string_view file = slash == std::string_view::npos ? assetName : assetName.substr(slash + 1);
  const auto dot = file.rfind('.');
  // A dot in first place does not count as the start of an extension, so "UI/.png" keeps the name
  // ".png" instead of ending up empty.
  if (dot != std::string_view::npos && dot > 0) file = file.substr(0, dot);
  return std::string(file);
}

std::uint32_t BigEndian32(std::string_view bytes, std::size_t at) {
  std::uint32_t v = 0;
  // Most significant byte first: 00 00 01 40 gives 256 + 64 = 320. The cast keeps a byte of 0x80
  // or more from being sign-extended over the higher bits. The caller must make sure that four
  // bytes exist from `at` on.
  for (std::size_t i = 0; i < 4; ++i) v = (v << 8) | static_cast<unsigned char>(bytes[at + i]);
  return v;
}

[[noreturn]] void Fail(std::string_view assetName, const std::string& why) {
  throw FormatError("Asset '" + PrintableAssetName(assetName) + "' " + why + ".");
}

int Dimension(const nlohmann::json& entry, const char* key, std::string_view assetName) {
  if (!entry.contains(key)) return 0;
  const auto& v = entry[key];
  // The type is tested before the value is read, and the range before it is narrowed to int; 65536
  // itself passes.
  if (!v.is_number_integer() || v.get<std::int64_t>() < 0 || v.get<std::int64_t>() > 1 << 16) {
    Fail(assetName,
         std::string("has a sprite whose \"") + key + "\" is not a whole number from 0 to 65536");
  }
  return v.get<int>();
}

}  // namespace

Sprite* SpriteAtlas::GetSprite(std::string_view name) const {
  for (const auto& sprite : sprites_) {
    if (sprite->Name() == name) return sprite.get();
  }
  return nullptr;
}

AssetKind AssetKindOf(std::string_view assetName) {
  if (EndsWith(assetName, ".png")) return AssetKind::Sprite;
  if (EndsWith(assetName, ".spriteatlas")) return AssetKind::SpriteAtlas;
  return AssetKind::Bytes;
}

std::shared_ptr<Sprite> DecodeSprite(std::string_view assetName, std::string_view bytes) {
  // The signature, then the IHDR chunk (length 13) with width and height first.
  static constexpr std::string_view kSignature("\x89PNG\r\n\x1a\n", 8);
  // The 24 bytes are 8 of signature, 4 of chunk length, 4 of chunk type and 4 each for width and
  // height. Testing the size first keeps the reads at 12, 16 and 20 inside the buffer.
  if (bytes.size() < 24 || bytes.substr(0, 8) != kSignature || bytes.substr(12, 4) != "IHDR") {
    Fail(assetName, "is not a PNG image");
  }
  const std::uint32_t width = BigEndian32(bytes, 16);
  const std::uint32_t height = BigEndian32(bytes, 20);
  if (width == 0 || height == 0 || width > (1u << 16) || height > (1u << 16)) {
    Fail(assetName, "has an image size outside 1 to 65536 pixels");
  }
  return std::make_shared<Sprite>(Stem(assetName), static_cast<int>(width),
                                  static_cast<int>(height));
}

std::shared_ptr<SpriteAtlas> DecodeSpriteAtlas(std::string_view assetName, std::string_view text) {
  // With exceptions off, text that does not parse comes back as a discarded value, so the error
  // below can name the asset.
  const nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
  if (doc.is_discarded()) Fail(assetName, "is not JSON");
  if (!doc.is_object() || !doc.contains("sprites") || !doc["sprites"].is_array()) {
    Fail(assetName, "is not a sprite atlas: it needs an object with an array \"sprites\"");
  }
  const auto& entries = doc["sprites"];
  if (entries.size() > SpriteAtlas::kMaxAtlasSprites) {
    Fail(assetName,
         "lists more than " + std::to_string(SpriteAtlas::kMaxAtlasSprites) + " sprites");
  }
  std::vector<std::unique_ptr<Sprite>> sprites;
  std::unordered_set<std::string> names;
  for (const auto& entry : entries) {
    std::string name;
    int width = 0;
    int height = 0;
    if (entry.is_string()) {
      name = entry.get<std::string>();
    } else if (entry.is_object() && entry.contains("name") && entry["name"].is_string()) {
      name = entry["name"].get<std::string>();
      width = Dimension(entry, "width", assetName);
      height = Dimension(entry, "height", assetName);
    } else {
      Fail(assetName, "has a sprite that is neither a name nor an object with a \"name\"");
    }
    if (name.empty()) Fail(assetName, "has a sprite with an empty name");
    // The set takes a copy, because the name itself is moved into the sprite right after.
    if (!names.insert(name).second) Fail(assetName, "lists the sprite '" + name + "' twice");
    sprites.push_back(std::make_unique<Sprite>(std::move(name), width, height));
  }
  return std::make_shared<SpriteAtlas>(Stem(assetName), std::move(sprites));
}

}  // namespace ruvo::framework
