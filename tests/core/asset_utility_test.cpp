/*
 * Checks how asset names are put together from fixed folders and the caller's relative name, and
 * how a leading UTF-8 byte order mark is cut from a buffer.
 */
#include "core/asset_utility.h"

#include <gtest/gtest.h>

namespace Ruvo {
namespace {

TEST(AssetUtility, BuildsAssetNamesUnderBundleResources) {
  EXPECT_EQ(AssetUtility::GetPrefabPath("Hero"), "Assets/BundleResources/Prefabs/Hero.prefab");
  EXPECT_EQ(AssetUtility::GetMusicAsset("click.wav"), "Assets/BundleResources/Sounds/click.wav");
  // Only the prefab form adds an extension; the others keep the name as given.
  EXPECT_EQ(AssetUtility::GetUIImagePath("Common/icon"), "Assets/BundleResources/UI/Common/icon");
  EXPECT_EQ(AssetUtility::GetAssetPath("Configs/level.json"),
            "Assets/BundleResources/Configs/level.json");
}

// The mark goes only if something follows it: four bytes shrink to one, three stay three.
TEST(AssetUtility, CleanUTF8BomDropsOnlyALeadingMarkBeforeContent) {
  const struct {
    Bytes in;
    Bytes out;
  } cases[] = {
      {{0xEF, 0xBB, 0xBF, 0x41}, {0x41}},
      {{0xEF, 0xBB, 0xBF, 0xEF, 0xBB, 0xBF, 0x41}, {0xEF, 0xBB, 0xBF, 0x41}},  // only one mark
      {{0xEF, 0xBB, 0xBF}, {0xEF, 0xBB, 0xBF}},                                // a mark alone stays
      {{}, {}},
      {{0xEF, 0xBB, 0x41, 0x42}, {0xEF, 0xBB, 0x41, 0x42}},
      {{0x41, 0xEF, 0xBB, 0xBF}, {0x41, 0xEF, 0xBB, 0xBF}},
  };
  for (const auto& c : cases) {
    Bytes bytes = c.in;
    // The buffer is edited in place and returned by reference.
    EXPECT_EQ(&AssetUtility::CleanUTF8Bom(bytes), &bytes);
    EXPECT_EQ(bytes, c.out);
  }
}

}  // namespace
}  // namespace Ruvo
