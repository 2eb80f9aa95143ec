/*
 * Checks which asset names are accepted and how files are found and read across a persistent
 * folder and a packaged one. The locator tests write real files below a temporary folder, build a
 * locator over both folders and compare what Find and Read report, so a lookup and the read that
 * follows it are held to the same rules. One test hands the locator an index made by a scan, then
 * changes the folder to show whether the index or the disk was asked.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>
#include <string>

#include "framework/resource/asset_locator.h"
#include "support/temp_folder.h"

namespace ruvo::framework {
namespace {

namespace fs = std::filesystem;

// The assertion returns from this helper, not from the test that calls it: a failed write marks
// the test as failed, and the test still runs on.
void WriteFile(const fs::path& path, const std::string& text) {
  ASSERT_TRUE(ruvo::testing::WriteTextFile(path, text)) << path;
}

class AssetLocatorTest : public ::testing::Test {
 protected:
  // Has to stay above rw and ro, because their initialisers use it and members are initialised in
  // the order of declaration.
  ruvo::testing::TempFolder dir;
  fs::path rw = dir / "rw";
  fs::path ro = dir / "ro";
  void SetUp() override {
    fs::create_directories(rw);
    fs::create_directories(ro);
  }
};

TEST(AssetNameTest, RefusesNamesThatCouldLeaveTheFolder) {
  // The last name is given with its length, 7 for "Assets/" plus a, the zero byte and b, because a
  // plain literal would be cut at the zero.
  const std::string refused[] = {"",
                                 "/etc/passwd",
                                 "../secret.txt",
                                 "Assets/../../x",
                                 "./Assets/x",
                                 "Assets/./x",
                                 "Assets//x",
                                 "Assets/",
                                 "..",
                                 "Assets\\..\\x",
                                 std::string("Assets/a\0b", 10)};
  for (const std::string& name : refused) {
    // An empty result means that the name is accepted; any text is the reason for refusing it.
    EXPECT_FALSE(CheckAssetName(name).empty()) << PrintableAssetName(name);
  }
  // Dots are refused as whole segments, not as characters: "a..b", ".c" and "d." pass.
  const std::string accepted[] = {"Assets/BundleResources/Prefabs/grid.prefab", "x", "a..b/.c/d."};
  for (const std::string& name : accepted) EXPECT_EQ(CheckAssetName(name), "") << name;

  EXPECT_EQ(PrintableAssetName(std::string("a\0b\n", 4)), "a\\x00b\\x0a");
}

TEST_F(AssetLocatorTest, PersistentFolderComesFirstAndRefusedNamesNeverReadOutside) {
  WriteFile(rw / "Assets/both.txt", "persistent");
  WriteFile(ro / "Assets/both.txt", "packaged");
  WriteFile(ro / "Assets/only.txt", "packaged only");
  WriteFile(dir / "secret.txt", "secret");  // beside both folders
  const AssetLocator locator(rw, ro);

  EXPECT_EQ(locator.Find("Assets/both.txt"), AssetLocation::ReadWrite);
  EXPECT_EQ(locator.Read("Assets/both.txt", 100).bytes, "persistent");
  EXPECT_EQ(locator.Find("Assets/only.txt"), AssetLocation::ReadOnly);
  EXPECT_EQ(locator.Read("Assets/only.txt", 100).bytes, "packaged only");
  EXPECT_EQ(locator.Find("Assets"), AssetLocation::None);  // a folder is no asset

  // The three names reach an existing file by climbing, by an absolute path and by climbing after
  // a valid segment. Since the file is there, the word "refused" in the message shows that the
  // name was turned down rather than looked up.
  for (const std::string& name : {std::string("../secret.txt"), (dir / "secret.txt").string(),
                                  std::string("Assets/../../secret.txt")}) {
    EXPECT_EQ(locator.Find(name), AssetLocation::None) << name;
    const AssetReadResult read = locator.Read(name, 100);
    EXPECT_EQ(read.status, LoadResourceStatus::NotExist) << name;
    EXPECT_NE(read.message.find("refused"), std::string::npos) << read.message;
    EXPECT_TRUE(read.bytes.empty());
  }
  const AssetReadResult missing = locator.Read("Assets/none.txt", 100);
  EXPECT_EQ(missing.status, LoadResourceStatus::NotExist);
  EXPECT_EQ(missing.message, "Asset 'Assets/none.txt' does not exist.");
}

TEST_F(AssetLocatorTest, SizeCapRefusesBiggerFiles) {
  WriteFile(ro / "eight", "12345678");
  const AssetLocator locator(rw, ro);
  // The cap is inclusive: 8 bytes pass a cap of 8, while a cap of 7 gives an error and no partial
  // bytes.
  EXPECT_TRUE(locator.Read("eight", 8).Ok());
  EXPECT_EQ(locator.Read("eight", 8).bytes, "12345678");
  const AssetReadResult over = locator.Read("eight", 7);
  EXPECT_EQ(over.status, LoadResourceStatus::AssetError);
  EXPECT_EQ(over.message, "Asset 'eight' is 8 bytes, more than the limit of 7 bytes.");
  EXPECT_TRUE(over.bytes.empty());
  // The largest cap must not overflow the read's arithmetic.
  EXPECT_EQ(locator.Read("eight", std::numeric_limits<std::size_t>::max()).bytes, "12345678");
}

TEST_F(AssetLocatorTest, ASmallFileIsReadIntoABufferOfItsSize) {
  // Growing the buffer by a whole read chunk zero-filled a megabyte for every small asset.
  WriteFile(ro / "small.prefab", std::string(300, 'x'));
  const AssetReadResult read =
      AssetLocator(rw, ro).Read("small.prefab", std::numeric_limits<std::size_t>::max());
  ASSERT_TRUE(read.Ok());
  EXPECT_EQ(read.bytes.size(), 300u);
  // The bound is loose because a string may reserve more than its 300 bytes.
  EXPECT_LT(read.bytes.capacity(), 4096u);
}

TEST_F(AssetLocatorTest, IndexStandsForThePackagedFolder) {
  WriteFile(ro / "Assets/Prefabs/grid.prefab", "{}");
  WriteFile(ro / "top.txt", "t");
  fs::create_directories(ro / "Assets/Empty");
  auto index = std::make_shared<AssetIndex>(AssetIndex::Build(ro));
  // The empty folder adds nothing to the count.
  EXPECT_EQ(index->Count(), 2u);
  EXPECT_TRUE(index->Contains("Assets/Prefabs/grid.prefab"));
  EXPECT_TRUE(index->Contains("top.txt"));
  EXPECT_EQ(index->Warning(), "");

  // Files added after the scan are unknown to it; an indexed file that went is missing.
  WriteFile(ro / "late.txt", "late");
  fs::remove(ro / "top.txt");
  const AssetLocator locator(rw, ro, index);
  // The file is on disk, so None shows that the index was asked instead.
  EXPECT_EQ(locator.Find("late.txt"), AssetLocation::None);
  EXPECT_EQ(locator.Find("Assets/Prefabs/grid.prefab"), AssetLocation::ReadOnly);
  EXPECT_EQ(locator.Read("top.txt", 100).status, LoadResourceStatus::NotExist);

  const AssetIndex none = AssetIndex::Build(dir / "no-such-folder");
  EXPECT_EQ(none.Count(), 0u);
  EXPECT_NE(none.Warning().find("does not exist"), std::string::npos);
}

TEST_F(AssetLocatorTest, StopsReadingWhenCancelled) {
  WriteFile(ro / "file", "bytes");
  // Set before the read starts, so the outcome does not depend on timing.
  const std::atomic<bool> stop{true};
  const AssetReadResult read = AssetLocator(rw, ro).Read("file", 100, &stop);
  EXPECT_TRUE(read.cancelled);
  EXPECT_FALSE(read.Ok());
  EXPECT_TRUE(read.bytes.empty());
}

}  // namespace
}  // namespace ruvo::framework
