// Sprites and atlases decoded from their files: sizes from the PNG header, atlas entries as
// names or objects, and the files that are refused with a message naming the fault.
#include "framework/resource/sprite_asset.h"

#include <gtest/gtest.h>

#include <string>

#include "common/errors.h"

namespace ruvo::framework {
namespace {

// Builds only as much of a PNG as the decoder looks at: 16 fixed bytes, then width and height with
// the highest byte first, then five zero bytes. A width of 640, 0x280, becomes 00 00 02 80.
std::string Png(unsigned width, unsigned height) {
  std::string b("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16);
  for (unsigned v : {width, height}) {
    for (int shift = 24; shift >= 0; shift -= 8)
      b.push_back(static_cast<char>((v >> shift) & 0xFF));
  }
  return b + std::string(5, '\0');
}

TEST(SpriteAsset, KindsAreToldByTheFileName) {
  EXPECT_EQ(AssetKindOf("UI/Icons/coin.png"), AssetKind::Sprite);
  EXPECT_EQ(AssetKindOf("UI/Icons.spriteatlas"), AssetKind::SpriteAtlas);
  EXPECT_EQ(AssetKindOf("UI/Forms/Main.prefab"), AssetKind::Bytes);
  // There is no dot before "png", so this is a name and not an extension.
  EXPECT_EQ(AssetKindOf("UI/png"), AssetKind::Bytes);
}

TEST(SpriteAsset, ASpriteIsNamedAfterItsFileAndSizedByItsHeader) {
  const auto sprite = DecodeSprite("UI/Icons/coin.big.png", Png(640, 2));
  // Only the last extension is cut off.
  EXPECT_EQ(sprite->Name(), "coin.big");
  EXPECT_EQ(sprite->Width(), 640);
  EXPECT_EQ(sprite->Height(), 2);

  struct Case {
    std::string bytes;
    const char* message;
  };
  // The second case is cut to 23 bytes, one short of the end of the height. The third is long
  // enough but has the wrong signature. The last two have a readable header with a width just
  // outside the range at either end.
  const Case bad[] = {
      {"", "is not a PNG image"},
      {Png(1, 1).substr(0, 23), "is not a PNG image"},
      {"GIF89a" + std::string(30, '\0'), "is not a PNG image"},
      {Png(0, 5), "outside 1 to 65536"},
      {Png(70000, 5), "outside 1 to 65536"},
  };
  for (const Case& c : bad) {
    try {
      DecodeSprite("UI/x.png", c.bytes);
      ADD_FAILURE() << "accepted: " << c.message;
    } catch (const FormatError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
      // The message must name the file too, so that a failed load can be traced.
      EXPECT_NE(std::string(e.what()).find("'UI/x.png'"), std::string::npos) << e.what();
    }
  }
}

TEST(SpriteAsset, AnAtlasListsItsSpritesByName) {
  const auto atlas = DecodeSpriteAtlas(
      "UI/Icons/Common.spriteatlas",
      R"({"sprites": ["gem", {"name": "coin", "width": 32, "height": 16}, {"name": "x"}]})");
  EXPECT_EQ(atlas->Name(), "Common");
  // The three entries show the accepted forms: a bare name, an object with a size and an object
  // with a name alone.
  EXPECT_EQ(atlas->SpriteCount(), 3);
  ASSERT_NE(atlas->GetSprite("coin"), nullptr);
  EXPECT_EQ(atlas->GetSprite("coin")->Width(), 32);
  EXPECT_EQ(atlas->GetSprite("gem")->Height(), 0) << "a bare name has no size";
  EXPECT_EQ(atlas->GetSprite("ruby"), nullptr);
  // An empty list is a valid atlas, unlike a missing one.
  EXPECT_EQ(DecodeSpriteAtlas("A.spriteatlas", R"({"sprites": []})")->SpriteCount(), 0);

  struct Case {
    const char* text;
    const char* message;
  };
  // The cases go from the outside in: the text as JSON, the outer object, the kind of each entry,
  // its name, repeated names across both forms, and last the sizes.
  const Case bad[] = {
      {"{", "is not JSON"},
      {"[]", "needs an object with an array \"sprites\""},
      {R"({"sprites": {}})", "needs an object with an array \"sprites\""},
      {R"({"sprites": [3]})", "neither a name nor an object"},
      {R"({"sprites": [{"width": 3}]})", "neither a name nor an object"},
      {R"({"sprites": [""]})", "an empty name"},
      {R"({"sprites": ["a", {"name": "a"}]})", "lists the sprite 'a' twice"},
      {R"({"sprites": [{"name": "a", "width": -1}]})", "\"width\" is not a whole number"},
      {R"({"sprites": [{"name": "a", "height": 1.5}]})", "\"height\" is not a whole number"},
  };
  for (const Case& c : bad) {
    try {
      DecodeSpriteAtlas("A.spriteatlas", c.text);
      ADD_FAILURE() << "accepted: " << c.text;
    } catch (const FormatError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
  }
  std::string many = R"({"sprites": [)";
  // The <= gives one name more than the limit. The names s0, s1 and so on all differ, so the
  // duplicate rule cannot be what refuses them.
  for (std::size_t i = 0; i <= SpriteAtlas::kMaxAtlasSprites; ++i) {
    many += (i ? ",\"s" : "\"s") + std::to_string(i) + "\"";
  }
  EXPECT_THROW(DecodeSpriteAtlas("A.spriteatlas", many + "]}"), FormatError);
}

}  // namespace
}  // namespace ruvo::framework
