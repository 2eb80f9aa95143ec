// `ruvo pack` on source trees with links, and on outputs it cannot write.
#include "app/pack_command.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "common/errors.h"
#include "support/temp_folder.h"

namespace ruvo::app {
namespace {

namespace fs = std::filesystem;
using ruvo::testing::TempFolder;
using ruvo::testing::WriteTextFile;

// Opened as binary so the bytes are compared as written. A file that cannot be opened reads as an
// empty string.
std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Every file below `root`, as sorted relative paths.
std::vector<std::string> FilesBelow(const fs::path& root) {
  std::vector<std::string> files;
  // Iterating a folder that does not exist would throw; an empty list lets a test look at an
  // output that was never created.
  if (!fs::exists(root)) return files;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    // The iterator does not descend into linked folders by default, and is_directory follows
    // links, so a linked folder adds nothing to the list.
    if (!entry.is_directory()) files.push_back(entry.path().lexically_relative(root).string());
  }
  std::sort(files.begin(), files.end());
  return files;
}

// A source tree <temp>/src with two scripts, and <temp>/shared beside it.
struct Tree {
  // The members are initialised before this body runs, so the paths are ready for use here.
  Tree() {
    WriteTextFile(src / "ruvo_lua/main.lua", "return 1");
    WriteTextFile(src / "lib/util.lua", "return 'inside'");
    WriteTextFile(temp / "shared/util.lua", "return 'outside'");
  }
  // Must stay the first member: src and out are built from it, and members are initialised in the
  // order they are declared.
  TempFolder temp{"pack"};
  const fs::path src = temp / "src";
  const fs::path out = temp / "out";
};

TEST(PackCommandTest, LinksInsideTheTreeArePackedAtTheirOwnPlace) {
  Tree tree;
  // A relative link target counts from the folder that holds the link: from src/ruvo_lua,
  // "../lib/util.lua" is src/lib/util.lua.
  fs::create_symlink("../lib/util.lua", tree.src / "ruvo_lua/util.lua");
  fs::create_directory_symlink("lib", tree.src / "ui");
  // Two real scripts, main.lua and lib/util.lua, plus util.lua reached once through the file link
  // and once through the folder link, make 4.
  EXPECT_EQ(PackScripts({tree.src, tree.out, true}), 4);
  EXPECT_THAT(FilesBelow(tree.out),
              ::testing::ElementsAre("Lua/lib/util.dat", "Lua/ruvo_lua/main.dat",
                                     "Lua/ruvo_lua/util.dat", "Lua/ui/util.dat"));
  EXPECT_EQ(ReadText(tree.out / "Lua/ruvo_lua/util.dat"), "return 'inside'");
  EXPECT_EQ(ReadText(tree.out / "Lua/ui/util.dat"), "return 'inside'");
}

TEST(PackCommandTest, FaultyTreesAndOutputsAreRefusedWritingNothingOutside) {
  struct Case {
    const char* what;
    std::function<void(const fs::path& src, const fs::path& out)> arrange;
    const char* fragment;
  };
  // Each `arrange` spoils a fresh tree before packing. From src/ruvo_lua, "../../shared" climbs to
  // the temp folder and so leaves src. "lib/loop" points to src itself, so following it would go
  // through lib/loop/lib/loop without end. The last case puts a folder at the path where the
  // packed lib/util.lua has to go.
  const Case cases[] = {
      {"a script linked from outside the tree",
       [](const fs::path& src, const fs::path&) {
         fs::create_symlink("../../shared/util.lua", src / "ruvo_lua/util.lua");
       },
       "ruvo_lua/util.lua' links to '"},
      {"a script linked by an absolute path outside",
       [](const fs::path& src, const fs::path&) {
         fs::create_symlink(src.parent_path() / "shared/util.lua", src / "lib/far.lua");
       },
       "outside the source folder"},
      {"a folder linked from outside",
       [](const fs::path& src, const fs::path&) {
         fs::create_directory_symlink("../shared", src / "shared");
       },
       "/src/shared' links to '"},
      {"a folder linked into itself",
       [](const fs::path& src, const fs::path&) {
         fs::create_directory_symlink("..", src / "lib/loop");
       },
       "lib/loop' links back into a folder that holds it"},
      {"a broken script link",
       [](const fs::path& src, const fs::path&) {
         fs::create_symlink("gone.lua", src / "lib/gone.lua");
       },
       "lib/gone.lua' is a broken link"},
      {"a folder where a packed file goes",
       [](const fs::path&, const fs::path& out) {
         fs::create_directories(out / "Lua/lib/util.dat");
       },
       "out/Lua/lib/util.dat': a folder is in the way"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Built anew for each case, so one case's links and partial output do not reach the next.
    Tree tree;
    c.arrange(tree.src, tree.out);
    try {
      PackScripts({tree.src, tree.out, true});
      ADD_FAILURE() << "packed without an error";
    } catch (const ruvo::Error& e) {
      EXPECT_THAT(e.what(), ::testing::HasSubstr(c.fragment));
    }
    // Whatever was written stays below the output's Lua folder.
    EXPECT_THAT(FilesBelow(tree.out), ::testing::Each(::testing::StartsWith("Lua/")));
    // The folder beside the source must still hold just its own script, which shows that nothing
    // was written through a link into it.
    EXPECT_EQ(FilesBelow(tree.temp / "shared"), std::vector<std::string>{"util.lua"});
  }
}

// The first call has an empty output and the second an empty source. Both must throw before
// anything is created, hence the check that `out` does not exist.
TEST(PackCommandTest, EmptyFoldersAreRefused) {
  Tree tree;
  EXPECT_THROW(PackScripts({tree.src, "", true}), ruvo::ArgumentError);
  EXPECT_THROW(PackScripts({"", tree.out, true}), ruvo::ArgumentError);
  EXPECT_FALSE(fs::exists(tree.out));
}

}  // namespace
}  // namespace ruvo::app
