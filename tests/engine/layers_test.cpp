/*
 * Checks the two-way table between layer indices 0 to 31 and names: the names a fresh table holds,
 * what failed lookups return, and which registrations are refused.
 */
#include "engine/layers.h"

#include <gtest/gtest.h>

#include "common/errors.h"

namespace ruvo::engine {
namespace {

TEST(Layers, BuiltInNamesAndLookups) {
  Layers layers;
  struct Case {
    int index;
    const char* name;
  } builtIn[] = {
      {0, "Default"}, {1, "TransparentFX"}, {2, "Ignore Raycast"}, {4, "Water"}, {5, "UI"}};
  for (const Case& c : builtIn) {
    EXPECT_EQ(layers.NameToLayer(c.name), c.index);
    EXPECT_EQ(layers.LayerToName(c.index), c.name);
  }
  EXPECT_EQ(layers.NameToLayer("Grid"), -1);
  EXPECT_EQ(layers.NameToLayer(""), -1);
  EXPECT_EQ(layers.NameToLayer("default"), -1);  // exact case
  // Index 3 is in range but has no name, while 32 and -1 are out of range; all three read as an
  // empty name and none throws.
  EXPECT_EQ(layers.LayerToName(3), "");
  EXPECT_EQ(layers.LayerToName(32), "");
  EXPECT_EQ(layers.LayerToName(-1), "");
}

TEST(Layers, ProjectNamesAreRegisteredWithChecks) {
  Layers layers;
  layers.SetLayerName(8, "Grid");
  layers.SetLayerName(9, "Fighter");
  EXPECT_EQ(layers.NameToLayer("Grid"), 8);
  // The unknown name adds no bit, so the mask is 256 + 512 = 768.
  EXPECT_EQ(layers.GetMask({"Grid", "Fighter", "Nope"}), (1 << 8) | (1 << 9));
  layers.SetLayerName(31, "Top");
  // Bit 31 is the sign bit, so the mask is the lowest 32-bit value.
  EXPECT_EQ(layers.GetMask({"Top"}), static_cast<std::int32_t>(0x80000000u));
  EXPECT_THROW(layers.SetLayerName(10, "Grid"), ArgumentError);  // already used
  EXPECT_THROW(layers.SetLayerName(10, ""), ArgumentError);
  EXPECT_THROW(layers.SetLayerName(5, "Grid2"), InvalidOperationError);
  EXPECT_THROW(layers.SetLayerName(32, "x"), ArgumentOutOfRangeError);
  layers.SetLayerName(8, "Grid");  // same name on the same layer is fine
  layers.SetLayerName(8, "Board");
  EXPECT_EQ(layers.NameToLayer("Grid"), -1);
}

}  // namespace
}  // namespace ruvo::engine
