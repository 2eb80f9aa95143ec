// AssetUtility::SaveFile: confined to the persistent data folder, written whole or not at all.
#include <gtest/gtest.h>

#include <fstream>
#include <set>

#include "common/errors.h"
#include "core/asset_utility.h"
#include "support/temp_folder.h"

namespace Ruvo {
namespace {
namespace fs = std::filesystem;

// Points the static persistent data path at a folder under a fresh temporary root for each test.
// That folder is not created here, so a test that finds it in Tree() knows SaveFile made it.
class SaveFile : public ::testing::Test {
 protected:
  void SetUp() override { AssetUtility::SetPersistentDataPath(persistent_); }
  // The path is static state that outlives the fixture, so it is cleared before the temporary root
  // goes away.
  void TearDown() override { AssetUtility::SetPersistentDataPath({}); }

  // Binary mode keeps the bytes as written. A missing file also reads as an empty string, so
  // Tree() is what proves that a file exists.
  static std::string Read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  // Every entry under the test's root, relative to it.
  std::set<std::string> Tree() const {
    std::set<std::string> entries;
    for (const auto& entry : fs::recursive_directory_iterator(root_.Path())) {
      entries.insert(entry.path().lexically_relative(root_.Path()).generic_string());
    }
    return entries;
  }

  ruvo::testing::TempFolder root_{"save-file"};
  // Built from root_, so it must stay declared after it.
  fs::path persistent_ = root_ / "persistent";
};

TEST_F(SaveFile, WritesUtf8TextWithoutMarkAndCreatesSubfolders) {
  AssetUtility::SaveFile("save.txt", "caf\xC3\xA9");
  // A "." inside the path is dropped, so the file lands in sub/dir/f.json; as the last part it is
  // refused, as tested below.
  AssetUtility::SaveFile("sub/dir/./f.json", "{}");
  AssetUtility::SaveFile("empty.txt", "");
  EXPECT_EQ(Read(persistent_ / "save.txt"), "caf\xC3\xA9");
  EXPECT_EQ(Read(persistent_ / "sub/dir/f.json"), "{}");
  EXPECT_EQ(Read(persistent_ / "empty.txt"), "");
  // No temporary file stays behind.
  EXPECT_EQ(Tree(), (std::set<std::string>{"persistent", "persistent/save.txt", "persistent/sub",
                                           "persistent/sub/dir", "persistent/sub/dir/f.json",
                                           "persistent/empty.txt"}));
}

TEST_F(SaveFile, ReplacesAnExistingFileWhole) {
  // The first text is the longer one on purpose: writing over it without truncating would leave
  // its tail behind "short".
  AssetUtility::SaveFile("save.txt", "a long first version of the file");
  AssetUtility::SaveFile("save.txt", "short");
  EXPECT_EQ(Read(persistent_ / "save.txt"), "short");
}

TEST_F(SaveFile, RefusesNamesThatLeaveTheFolderOrNameNoFile) {
  const std::string outside = (root_ / "outside.txt").string();
  // "a/../x" is refused although it would resolve inside the folder. The last name carries its
  // length, 11, because without it the string would end at the embedded NUL and become a plain
  // "ok".
  const std::string cases[] = {
      "",
      outside,
      "/x",
      "../x",
      "a/../../x",
      "a/../x",
      "..",
      "sub/",
      ".",
      "sub/.",
      std::string("ok\0/../../x", 11),
  };
  for (const std::string& name : cases) {
    SCOPED_TRACE(name);
    EXPECT_THROW(AssetUtility::SaveFile(name, "data"), ruvo::ArgumentError);
  }
  // Not even the persistent folder exists, so the names are refused before anything is created.
  EXPECT_TRUE(Tree().empty());
}

TEST_F(SaveFile, FileSystemFailuresAreIOErrorsAndLeaveNoTemporaryFile) {
  fs::create_directories(persistent_ / "taken");
  AssetUtility::SaveFile("plain", "x");
  EXPECT_THROW(AssetUtility::SaveFile("taken", "data"), ruvo::IOError);    // a folder is there
  EXPECT_THROW(AssetUtility::SaveFile("plain/x", "data"), ruvo::IOError);  // a file is in the way
  EXPECT_EQ(Tree(), (std::set<std::string>{"persistent", "persistent/taken", "persistent/plain"}));
  EXPECT_EQ(Read(persistent_ / "plain"), "x");
}

TEST_F(SaveFile, UnsetFolderIsRefused) {
  AssetUtility::SetPersistentDataPath({});
  EXPECT_THROW(AssetUtility::SaveFile("save.txt", "data"), ruvo::InvalidOperationError);
}

}  // namespace
}  // namespace Ruvo
