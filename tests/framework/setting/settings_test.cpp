#include "framework/setting/settings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <limits>
#include <set>
#include <sstream>

#include "common/errors.h"
#include "framework/log/log.h"
#include "support/temp_folder.h"

namespace ruvo::framework {
namespace {

namespace fs = std::filesystem;

std::string ReadAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void WriteAll(const fs::path& p, const std::string& text) {
  std::ofstream(p, std::ios::binary) << text;
}

std::vector<std::string> FolderNames(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

class SettingsTest : public ::testing::Test {
 protected:
  ruvo::testing::TempFolder dir;
  fs::path file = dir / "settings.json";
};

TEST_F(SettingsTest, TypedValuesRoundTripThroughTheFile) {
  {
    Settings s(file);
    EXPECT_EQ(s.Load(), SettingsLoadResult::Missing);
    s.SetBool("Ruvo.Setting.MusicMuted", true);
    s.SetInt("Ruvo.Setting.QualityLevel", -7);
    s.SetFloat("Ruvo.Setting.MusicVolume", 0.3f);
    s.SetFloat("whole", 1.0f);
    s.SetFloat("tiny", std::numeric_limits<float>::denorm_min());
    s.SetString("Ruvo.Setting.Language", "ChineseSimplified \xe4\xb8\xad {0}");
    s.SetInt("max", std::numeric_limits<std::int32_t>::max());
    s.Save();
  }
  Settings s(file);
  ASSERT_EQ(s.Load(), SettingsLoadResult::Loaded);
  EXPECT_EQ(s.Count(), 7);
  EXPECT_TRUE(s.GetBool("Ruvo.Setting.MusicMuted"));
  EXPECT_EQ(s.GetInt("Ruvo.Setting.QualityLevel", 5), -7);
  EXPECT_EQ(s.GetFloat("Ruvo.Setting.MusicVolume"), 0.3f);
  EXPECT_EQ(s.GetFloat("tiny"), std::numeric_limits<float>::denorm_min());
  EXPECT_EQ(s.GetString("Ruvo.Setting.Language"), "ChineseSimplified \xe4\xb8\xad {0}");
  EXPECT_EQ(s.GetInt("max"), std::numeric_limits<std::int32_t>::max());
  // A whole float stays a float, not an int, after the round trip.
  ASSERT_NE(s.Find("whole"), nullptr);
  EXPECT_TRUE(std::holds_alternative<float>(*s.Find("whole")));
  EXPECT_NE(ReadAll(file).find("0.3,"), std::string::npos) << "floats are written shortest";
}

TEST_F(SettingsTest, GetOfAnotherTypeConvertsNumbersAndOtherwiseGivesTheDefault) {
  Settings s(file);
  s.SetInt("i", 7);
  s.SetFloat("f", -2.75f);
  s.SetFloat("huge", 3e9f);
  s.SetBool("b", true);
  s.SetString("s", "1");
  EXPECT_EQ(s.GetFloat("i"), 7.0f);
  EXPECT_EQ(s.GetInt("f"), -2);
  EXPECT_EQ(s.GetInt("huge", 11), 11);
  EXPECT_EQ(s.GetInt("b", 4), 4);
  EXPECT_EQ(s.GetInt("s", 4), 4);
  EXPECT_EQ(s.GetString("i", "d"), "d");
  EXPECT_FALSE(s.GetBool("i", false));
  EXPECT_EQ(s.GetFloat("missing", 0.5f), 0.5f);
  s.SetString("i", "now text");  // a set replaces the type
  EXPECT_EQ(s.GetString("i"), "now text");
}

TEST_F(SettingsTest, KeysCanBeListedAndRemoved) {
  Settings s(file);
  s.SetInt("b", 1);
  s.SetInt("a", 2);
  s.SetInt("c", 3);
  EXPECT_EQ(s.GetAllSettingNames(), (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_TRUE(s.RemoveSetting("b"));
  EXPECT_FALSE(s.RemoveSetting("b"));
  EXPECT_FALSE(s.HasSetting("b"));
  EXPECT_TRUE(s.HasSetting("a"));
  s.RemoveAllSettings();
  EXPECT_EQ(s.Count(), 0);
  s.Save();
  Settings again(file);
  EXPECT_EQ(again.Load(), SettingsLoadResult::Loaded);
  EXPECT_EQ(again.Count(), 0);
}

TEST_F(SettingsTest, ValuesJsonCannotHoldAreRefused) {
  Settings s(file);
  EXPECT_THROW(s.SetFloat("v", std::numeric_limits<float>::quiet_NaN()), ArgumentError);
  EXPECT_THROW(s.SetFloat("v", std::numeric_limits<float>::infinity()), ArgumentError);
  EXPECT_THROW(s.SetString("v", "\xff\xfe"), ArgumentError);
  EXPECT_THROW(s.SetInt("\xc0\xaf", 1), ArgumentError);  // overlong encoding of '/'
  EXPECT_EQ(s.Count(), 0);
  s.Save();  // still saveable
}

TEST_F(SettingsTest, SaveReplacesTheFileAndLeavesNoTemporaryBehind) {
  Settings s(file);
  s.SetInt("n", 1);
  s.Save();
  s.SetInt("n", 2);
  s.Save();
  EXPECT_EQ(FolderNames(dir.Path()), std::vector<std::string>{"settings.json"});
  Settings again(file);
  again.Load();
  EXPECT_EQ(again.GetInt("n"), 2);
}

TEST_F(SettingsTest, SaveCreatesAMissingFolder) {
  Settings s(dir / "a/b/settings.json");
  s.SetBool("x", true);
  s.Save();
  Settings again(dir / "a/b/settings.json");
  EXPECT_EQ(again.Load(), SettingsLoadResult::Loaded);
  EXPECT_TRUE(again.GetBool("x"));
}

TEST_F(SettingsTest, SaveFailureIsAnIOErrorAndKeepsTheOldFile) {
  {
    Settings s(file);
    s.SetInt("n", 1);
    s.Save();
  }
  const std::string before = ReadAll(file);
  // A directory where the temporary file must go makes the write fail, even for root.
  fs::create_directory(dir / "settings.json.tmp");
  Settings s(file);
  s.Load();
  s.SetInt("n", 2);
  EXPECT_THROW(s.Save(), IOError);
  EXPECT_EQ(ReadAll(file), before);

  // A folder that cannot exist (its parent is a file).
  WriteAll(dir / "plain", "x");
  Settings nowhere(dir / "plain/settings.json");
  nowhere.SetInt("n", 1);
  try {
    nowhere.Save();
    ADD_FAILURE() << "Save into an impossible folder succeeded";
  } catch (const IOError& e) {
    EXPECT_NE(std::string(e.what()).find("plain"), std::string::npos) << e.what();
  }
}

TEST_F(SettingsTest, MalformedFileIsMovedAsideAndKeptWithAWarning) {
  const std::string cases[] = {
      "{\"a\": 1,",           // cut short
      "[1, 2]",               // not an object
      "{\"a\": [1]}",         // a value of no setting type
      "{\"a\": null}",        //
      "{\"a\": 4294967296}",  // out of the int range
      "{\"a\": 1e300}",       // out of the float range
      "",                     // empty
  };
  for (const std::string& text : cases) {
    SCOPED_TRACE(text);
    ruvo::testing::TempFolder d;
    const fs::path f = d / "settings.json";
    WriteAll(f, text);
    LogCapture capture;
    Settings s(f);
    s.SetInt("stale", 1);
    EXPECT_EQ(s.Load(), SettingsLoadResult::MovedAside);
    EXPECT_EQ(s.Count(), 0);
    const auto names = FolderNames(d.Path());
    ASSERT_EQ(names.size(), 1u);
    EXPECT_EQ(names[0].rfind("settings.json.corrupt-", 0), 0u) << names[0];
    EXPECT_EQ(ReadAll(d / names[0]), text);
    const auto entries = capture.Entries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].level, LogLevel::Warning);
    EXPECT_NE(entries[0].message.find(f.string()), std::string::npos);
    EXPECT_NE(entries[0].message.find((d / names[0]).string()), std::string::npos);
  }
}

TEST_F(SettingsTest, SecondCorruptFileDoesNotOverwriteTheFirst) {
  for (int i = 0; i < 2; ++i) {
    WriteAll(file, "broken " + std::to_string(i));
    Settings s(file);
    EXPECT_EQ(s.Load(), SettingsLoadResult::MovedAside);
  }
  const auto names = FolderNames(dir.Path());
  ASSERT_EQ(names.size(), 2u);
  std::set<std::string> contents{ReadAll(dir / names[0]), ReadAll(dir / names[1])};
  EXPECT_EQ(contents, (std::set<std::string>{"broken 0", "broken 1"}));
}

TEST_F(SettingsTest, UnreadableSettingsPathIsAnIOErrorAndKeepsTheStore) {
  fs::create_directory(file);  // a folder where the file should be
  Settings s(file);
  s.SetInt("kept", 1);
  EXPECT_THROW(s.Load(), IOError);
  EXPECT_EQ(s.GetInt("kept"), 1);
  EXPECT_TRUE(fs::is_directory(file));
}

}  // namespace
}  // namespace ruvo::framework
