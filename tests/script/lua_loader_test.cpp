// Finding, reading, deciphering and running script files.
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "common/errors.h"
#include "framework/resource/resource_component.h"
#include "game/game.h"
#include "script/crypt.h"
#include "script/lua_loader.h"
#include "support/host_fixture.h"

namespace ruvo::testing {
namespace {
using framework::LogLevel;
using Ruvo::LuaLoader;

class LuaLoaderTest : public HostFixture {
 protected:
  // EncryptLuaScripts works in place on the copy made by ToBytes and uses the password in force at
  // the time. The host must load the file under that same password.
  void WriteEnciphered(const std::string& relative, const std::string& source) {
    Bytes bytes = ToBytes(source);
    Ruvo::Crypt::EncryptLuaScripts(bytes);
    WriteFile(packaged_ / relative, bytes);
  }
};

// Both folders hold the same module, so the returned text tells which one was read.
TEST_F(LuaLoaderTest, PersistentFolderTakesPrecedenceOverPackaged) {
  WritePackaged("Lua/m.dat", "return 'packaged'");
  WritePersistent("Lua/m.dat", "return 'persistent'");
  StartHost();
  EXPECT_EQ(LuaLoader::CallScript("m").As<std::string>(), "persistent");
}

// Both files have the same extension, so the loader has to tell them apart by content. The cache
// key is the slash form, although require was given dots.
TEST_F(LuaLoaderTest, EncipheredAndPlainModulesLoadSideBySide) {
  WriteEnciphered("Lua/game/secret.dat", "return { name = 'secret' }");
  WritePackaged("Lua/game/plain.dat", "return { name = 'plain' }");
  StartHost();
  auto results = Run("return require('game.secret').name, require('game.plain').name");
  ASSERT_EQ(results.size(), 2u);
  EXPECT_EQ(results[0].As<std::string>(), "secret");
  EXPECT_EQ(results[1].As<std::string>(), "plain");
  EXPECT_TRUE(Lua().HasCachedScript("game/secret"));
}

TEST_F(LuaLoaderTest, DottedModuleNameMapsToNestedFile) {
  WritePackaged("Lua/ui/main/form.dat", "return 42");
  StartHost();
  // Outside editor mode the path is relative: "Lua/", the name and ".dat". The caller passes
  // slashes here; require maps the dots itself.
  EXPECT_EQ(LuaLoader::GetScriptPath("ui/main/form"), "Lua/ui/main/form.dat");
  EXPECT_EQ(Run("return require('ui.main.form')")[0].As<int>(), 42);
}

TEST_F(LuaLoaderTest, EditorModeReadsSourcesUnderProduct) {
  TempFolder work("work");
  WriteFile(work / "Product/Lua/ui/main/form.lua", ToBytes("return 'source'"));
  const auto previous = std::filesystem::current_path();
  // Editor mode looks for Product under the working directory, so this must change before the host
  // starts.
  std::filesystem::current_path(work.Path());
  StartHost(/*editorResourceMode=*/true);
  const std::string path = LuaLoader::GetScriptPath("ui/main/form");
  // The temporary folder may be reached through a symbolic link, so the expected path is resolved
  // before comparing.
  EXPECT_EQ(std::filesystem::path(path),
            std::filesystem::canonical(work.Path()) / "Product/Lua/ui/main/form.lua");
  EXPECT_EQ(Run("return require('ui.main.form')")[0].As<std::string>(), "source");
  // The host stops while its folder still exists. The working directory is then restored, or later
  // tests would run in a folder that TempFolder has removed.
  StopHost();
  std::filesystem::current_path(previous);
}

TEST_F(LuaLoaderTest, ByteOrderMarkIsRemovedFromPlainScripts) {
  WritePackaged("Lua/bom.dat", "\xEF\xBB\xBFreturn 'no mark'");
  WritePackaged("Lua/only.dat", "\xEF\xBB\xBF");
  StartHost();
  EXPECT_EQ(LuaLoader::CallScript("bom").As<std::string>(), "no mark");
  EXPECT_TRUE(log_.Contains(LogLevel::Info, "Bom"));
  // A file holding just the mark loads as an empty script. The optional keeps that apart from a
  // file that was not found.
  auto only = LuaLoader::LoadScript("only");
  ASSERT_TRUE(only.has_value());
  EXPECT_TRUE(only->empty());
}

TEST_F(LuaLoaderTest, MissingModuleWarnsAndFailsTheRequire) {
  StartHost();
  // pcall keeps the failed require from ending the script, so its result and the log entries can
  // both be checked.
  auto results = Run("local ok, err = pcall(require, 'no.such'); return ok, err");
  EXPECT_FALSE(results[0].As<bool>());
  EXPECT_TRUE(log_.Has(LogLevel::Warning, "File not exit:Lua/no/such.dat"));
  EXPECT_TRUE(log_.Has(LogLevel::Error, "not find no/such"));
  // Called from C++, a missing module gives nil and does not throw.
  EXPECT_TRUE(LuaLoader::CallScript("no/such").IsNil());
}

TEST_F(LuaLoaderTest, MissingFilesRaiseTheirMessages) {
  StartHost();
  // The inner catch checks the message and throws again, so that EXPECT_THROW still sees the type.
  // Without the rethrow the outer check would fail.
  EXPECT_THROW(
      {
        try {
          LuaLoader::LoadPersistent("x.txt");
        } catch (const FileNotFoundError& e) {
          EXPECT_STREQ(e.what(), "Not exist PersistentData path: x.txt");
          throw;
        }
      },
      FileNotFoundError);
  // From a script, the C++ exception arrives as a Lua error whose text contains the same kind of
  // message.
  auto results = Run("local ok, err = pcall(Ruvo.LuaLoader.LoadStreamAsset, 'y.txt'); return err");
  EXPECT_NE(results[0].As<std::string>().find("Not exist Streaming Assets path:y.txt"),
            std::string::npos);
}

TEST_F(LuaLoaderTest, ReadingHelpersRefuseWhatIsNotARegularFileOrIsTooLarge) {
  WritePackaged("nine.txt", "123456789");
  WritePackaged("eight.txt", "12345678");
  std::filesystem::create_directories(packaged_ / "folder");
  // Opening a pipe for reading blocks until something writes to it, so the file type has to be
  // checked before the open. Otherwise this test would hang.
  const std::string fifo = (packaged_ / "pipe").string();
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  StartHost();
  // The limit belongs to the resource service, which exists once the host has started. At 8 bytes,
  // nine.txt is one over and eight.txt fits exactly.
  Ruvo::Game::Resource()->SetMaxAssetBytes(8);
  const std::string root = packaged_.Path().string() + "/";
  struct Case {
    std::string call;  // a script's call that must fail
    std::string message;
  };
  // /dev/zero never ends, so reading it until the end would not return. In the row with "\\0", Lua
  // receives an embedded zero byte; a C file call would stop there and open eight.txt, which
  // exists, so the path must be refused first.
  const Case cases[] = {
      {"Ruvo.LuaLoader.ReadAllBytes('" + fifo + "')",
       "The path '" + fifo + "' is not a regular file."},
      {"Ruvo.LuaLoader.ReadAllBytes('/dev/zero')", "The path '/dev/zero' is not a regular file."},
      {"Ruvo.LuaLoader.ReadAllBytes('" + root + "folder')",
       "Access to the path '" + root + "folder' is denied."},
      {"Ruvo.LuaLoader.ReadAllBytes('" + root + "nine.txt')",
       "The file '" + root + "nine.txt' is 9 bytes, more than the limit of 8 bytes."},
      {"Ruvo.LuaLoader.ReadAllBytes('" + root + "none.txt')",
       "Could not find file '" + root + "none.txt'."},
      {"Ruvo.LuaLoader.ReadAllBytes('" + root + "eight.txt\\0.bin')",
       "Illegal characters in path."},
      {"Ruvo.LuaLoader.LoadStreamAsset('nine.txt')", "is 9 bytes, more than the limit of 8 bytes."},
      {"Ruvo.AndroidUtility.GetAssetBytes('pipe')",
       "The path '" + fifo + "' is not a regular file."},
      {"Ruvo.AndroidUtility.GetAssetString('nine.txt')", "more than the limit of 8 bytes."},
  };
  for (const Case& c : cases) {
    // The call sits inside a function so that it is evaluated under pcall, where its error can be
    // caught.
    auto results =
        Run("local ok, err = pcall(function() return " + c.call + " end); return ok, err");
    EXPECT_FALSE(results[0].As<bool>()) << c.call;
    EXPECT_NE(results[1].As<std::string>().find(c.message), std::string::npos)
        << c.call << " gave " << results[1].As<std::string>();
  }
  // At the cap a file still reads whole, and the host goes on.
  EXPECT_EQ(Run("return Ruvo.LuaLoader.ReadAllBytes('" + root + "eight.txt')")[0].As<std::string>(),
            "12345678");
  EXPECT_EQ(Run("return Ruvo.AndroidUtility.GetAssetString('eight.txt')")[0].As<std::string>(),
            "12345678");
}

TEST_F(LuaLoaderTest, WrongPasswordOrTruncatedFileNamesTheModule) {
  Bytes other = ToBytes("return 1");
  const std::string password = Ruvo::Crypt::ABPassWord();
  // This password has a valid length, so enciphering works and the failure comes when the module
  // is loaded. It is put back before the second file is made, which leaves that file damaged by
  // the cut alone.
  Ruvo::Crypt::SetABPassWord("0123456789abcdef");
  Ruvo::Crypt::EncryptLuaScripts(other);
  Ruvo::Crypt::SetABPassWord(password);
  WriteFile(packaged_ / "Lua/other.dat", other);
  Bytes truncated = ToBytes("return 2");
  Ruvo::Crypt::EncryptLuaScripts(truncated);
  // Removes the last five bytes, so the enciphered data ends too early.
  truncated.resize(truncated.size() - 5);
  WriteFile(packaged_ / "Lua/cut.dat", truncated);
  StartHost();
  for (const char* module : {"other", "cut"}) {
    auto results = Run(std::string("local ok, err = pcall(require, '") + module +
                       "'); return ok, err");
    EXPECT_FALSE(results[0].As<bool>()) << module;
    // The error must name the module in quotes, so that a script author can see which file failed
    // to load.
    EXPECT_NE(results[1].As<std::string>().find(std::string("'") + module + "'"),
              std::string::npos)
        << results[1].As<std::string>();
  }
  EXPECT_EQ(Run("return 1 + 1")[0].As<int>(), 2);  // the host keeps running
}

TEST_F(LuaLoaderTest, RuntimeErrorIsLoggedAndTheCacheKeepsTheBytes) {
  WritePackaged("Lua/bad.dat", "error('boom')");
  StartHost();
  EXPECT_TRUE(LuaLoader::CallScript("bad").IsNil());
  EXPECT_TRUE(log_.Contains(LogLevel::Error, "DoString failed.bad- "));
  EXPECT_TRUE(log_.Contains(LogLevel::Error, "boom"));
  // The bytes enter the cache although running them failed, so a corrected file is not read until
  // the entry is dropped.
  EXPECT_TRUE(Lua().HasCachedScript("bad"));
}

// The script counts its runs in a global. The second call returns 2 with the file already deleted:
// the cache holds the bytes, not the result, and the script runs again on each call.
TEST_F(LuaLoaderTest, ModuleIsReadOncePerRun) {
  WritePackaged("Lua/once.dat", "count = (count or 0) + 1; return count");
  StartHost();
  EXPECT_EQ(LuaLoader::CallScript("once").As<int>(), 1);
  std::filesystem::remove(packaged_ / "Lua/once.dat");
  EXPECT_EQ(LuaLoader::CallScript("once").As<int>(), 2);  // from the cache, though gone
}

}  // namespace
}  // namespace ruvo::testing
