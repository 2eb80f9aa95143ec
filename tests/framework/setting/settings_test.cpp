/*
 * Checks the Settings store by itself, without an engine: typed values under text keys, held in
 * memory, read by Load and written by Save as one JSON file. Much of it concerns damage: a file
 * that cannot be parsed is moved aside, a file with single bad values is loaded without them and
 * copied, and a failed Save leaves the old file as it was. Save and Load share one size limit, so
 * that whatever Save accepts can be loaded again. The tests compare file bytes and folder listings
 * as well as values, because leftover or lost files count as failures.
 */
#include "framework/setting/settings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <limits>
#include <map>
#include <set>
#include <sstream>

#include "common/errors.h"
#include "framework/log/log.h"
#include "support/temp_folder.h"

namespace ruvo::framework {
namespace {

namespace fs = std::filesystem;

// Reads in binary mode, so the bytes can be compared exactly on platforms that translate line ends
// in text mode.
std::string ReadAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void WriteAll(const fs::path& p, const std::string& text) {
  // The stream is a temporary that closes at the end of this statement, so the text is in the file
  // before the caller goes on.
  std::ofstream(p, std::ios::binary) << text;
}

// Sorted because a directory iterator gives no fixed order. Tests rely on "settings.json" coming
// before "settings.json.corrupt-...", its own name being a prefix of the longer one.
std::vector<std::string> FolderNames(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

class SettingsTest : public ::testing::Test {
 protected:
  // Has to be declared before file, whose initialiser uses it.
  ruvo::testing::TempFolder dir;
  fs::path file = dir / "settings.json";
};

TEST_F(SettingsTest, TypedValuesRoundTripThroughTheFile) {
  {
    Settings s(file);
    // With no file there is nothing to load, and that is a normal result and not an error; the
    // store can be filled and saved straight away.
    EXPECT_EQ(s.Load(), SettingsLoadResult::Missing);
    s.SetBool("Ruvo.Setting.MusicMuted", true);
    s.SetInt("Ruvo.Setting.QualityLevel", -7);
    s.SetFloat("Ruvo.Setting.MusicVolume", 0.3f);
    s.SetFloat("whole", 1.0f);
    // The smallest positive float would turn into 0 if writing or reading dropped denormal values.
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
  // The comma right after 0.3 rules out longer forms such as 0.30000001. It also means that this
  // value must not be the last one in the file.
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
  // The fraction is cut off towards zero: -2.75 becomes -2, where rounding down would give -3.
  EXPECT_EQ(s.GetInt("f"), -2);
  // 3e9 is above 2,147,483,647, the largest 32-bit integer, so the default is returned and not a
  // wrapped or clamped number.
  EXPECT_EQ(s.GetInt("huge", 11), 11);
  // A bool does not count as a number and text is not parsed: true and "1" could both pass for 1,
  // yet each gives the default 4.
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
  // The keys were set in the order b, a, c and come back sorted by name.
  EXPECT_EQ(s.GetAllSettingNames(), (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_TRUE(s.RemoveSetting("b"));
  EXPECT_FALSE(s.RemoveSetting("b"));
  EXPECT_FALSE(s.HasSetting("b"));
  EXPECT_TRUE(s.HasSetting("a"));
  s.RemoveAllSettings();
  EXPECT_EQ(s.Count(), 0);
  // An emptied store still writes a file, and that file loads as Loaded with no values, which
  // differs from Missing.
  s.Save();
  Settings again(file);
  EXPECT_EQ(again.Load(), SettingsLoadResult::Loaded);
  EXPECT_EQ(again.Count(), 0);
}

TEST_F(SettingsTest, ValuesJsonCannotHoldAreRefused) {
  Settings s(file);
  // Values are checked when they are set, before anything is stored, so Count is still 0 after the
  // four refusals and the Save at the end has nothing bad to write.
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
  // The second Save meets an existing file and has to replace it; the listing then shows that the
  // temporary file is gone too.
  s.SetInt("n", 2);
  s.Save();
  EXPECT_EQ(FolderNames(dir.Path()), std::vector<std::string>{"settings.json"});
  Settings again(file);
  again.Load();
  EXPECT_EQ(again.GetInt("n"), 2);
}

TEST_F(SettingsTest, SaveCreatesAMissingFolder) {
  // Neither "a" nor "a/b" exists, so Save has to create two levels of folders.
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
  // Kept as bytes, so the comparison after the failed Save would notice even a rewrite that holds
  // the same values.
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
  // Written as try and catch because the message is checked too: it has to name the path, or the
  // user could not tell which place is at fault.
  try {
    nowhere.Save();
    ADD_FAILURE() << "Save into an impossible folder succeeded";
  } catch (const IOError& e) {
    EXPECT_NE(std::string(e.what()).find("plain"), std::string::npos) << e.what();
  }
}

TEST_F(SettingsTest, MalformedFileIsMovedAsideAndKeptWithAWarning) {
  const std::string cases[] = {
      "{\"a\": 1,",            // cut short
      "[1, 2]",                // not an object
      "{\"a\": \"\xff\"}",     // text that is not UTF-8
      "{\"a\": \"\\ud800\"}",  // a lone surrogate escape
      "",                      // empty
  };
  for (const std::string& text : cases) {
    SCOPED_TRACE(text);
    ruvo::testing::TempFolder d;
    const fs::path f = d / "settings.json";
    WriteAll(f, text);
    LogCapture capture;
    Settings s(f);
    // A value set before Load must not survive it: even though the file turns out to be unusable,
    // the store ends up empty.
    s.SetInt("stale", 1);
    EXPECT_EQ(s.Load(), SettingsLoadResult::MovedAside);
    EXPECT_EQ(s.Count(), 0);
    const auto names = FolderNames(d.Path());
    ASSERT_EQ(names.size(), 1u);
    // rfind with position 0 can match only at the very start, so a result of 0 means that the name
    // begins with this prefix.
    EXPECT_EQ(names[0].rfind("settings.json.corrupt-", 0), 0u) << names[0];
    // The file set aside keeps its bytes unchanged, so its content can still be recovered by hand.
    EXPECT_EQ(ReadAll(d / names[0]), text);
    const auto entries = capture.Entries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].level, LogLevel::Warning);
    // The warning has to name both the original path and the new one, so that the reader can find
    // the file that was moved.
    EXPECT_NE(entries[0].message.find(f.string()), std::string::npos);
    EXPECT_NE(entries[0].message.find((d / names[0]).string()), std::string::npos);
  }
}

TEST_F(SettingsTest, OneBadValueIsLeftOutWithAWarningAndTheOthersAreKept) {
  struct Case {
    const char* value;
    const char* reason;
  };
  // Each value is valid JSON, so the file parses and only this one entry is dropped. 4294967296 is
  // 2 to the power 32, -2147483649 is one below the smallest 32-bit integer, and 1e300 is far
  // above the largest float, about 3.4e38.
  const Case cases[] = {
      {"null", "not a bool, number or string"},
      {"[1]", "not a bool, number or string"},
      {"{\"x\": 1}", "not a bool, number or string"},
      {"4294967296", "an integer out of the 32-bit range"},
      {"-2147483649", "an integer out of the 32-bit range"},
      {"1e300", "a number out of the float range"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    testing::TempFolder d;
    const fs::path f = d / "settings.json";
    // The bad entry stands between two good ones, so a loader that stopped at the first problem
    // would lose the music volume and fail the test.
    const std::string text = std::string("{\"Ruvo.Setting.Language\": \"Korean\", \"bad\": ") +
                             c.value + ", \"Ruvo.Setting.MusicVolume\": 0.5}";
    WriteAll(f, text);
    LogCapture capture;
    Settings s(f);
    EXPECT_EQ(s.Load(), SettingsLoadResult::LoadedPartly);
    EXPECT_EQ(s.GetAllSettingNames(),
              (std::vector<std::string>{"Ruvo.Setting.Language", "Ruvo.Setting.MusicVolume"}));
    EXPECT_EQ(s.GetString("Ruvo.Setting.Language"), "Korean");
    EXPECT_EQ(s.GetFloat("Ruvo.Setting.MusicVolume"), 0.5f);
    EXPECT_TRUE(capture.Contains(LogLevel::Warning, std::string("Setting 'bad' in '") + f.string() +
                                                        "' cannot be loaded (" + c.reason + ")"));
    // The file stays as it was, and a copy keeps the dropped value once the store is saved.
    EXPECT_EQ(ReadAll(f), text);
    auto names = FolderNames(d.Path());
    ASSERT_EQ(names.size(), 2u);
    // In the sorted listing names[0] is settings.json itself, so names[1] is the copy.
    EXPECT_EQ(names[1].rfind("settings.json.corrupt-", 0), 0u) << names[1];
    EXPECT_EQ(ReadAll(d / names[1]), text);
    EXPECT_TRUE(capture.Contains(LogLevel::Warning, (d / names[1]).string()));
    // Loading the same file again keeps no second copy.
    Settings again(f);
    EXPECT_EQ(again.Load(), SettingsLoadResult::LoadedPartly);
    // Compares the names and not just their number, so a copy replaced by another under a new name
    // would fail as well.
    EXPECT_EQ(FolderNames(d.Path()), names);
  }
}

TEST_F(SettingsTest, AFileOverTheCapIsMovedAside) {
  // The value alone fills the limit and the text around it adds 9 bytes. The JSON is well formed,
  // so size is the only ground for moving it aside.
  std::string text = "{\"a\": \"" + std::string(Settings::kMaxFileBytes, 'x') + "\"}";
  WriteAll(file, text);
  LogCapture capture;
  Settings s(file);
  EXPECT_EQ(s.Load(), SettingsLoadResult::MovedAside);
  EXPECT_EQ(s.Count(), 0);
  EXPECT_FALSE(fs::exists(file));
  EXPECT_TRUE(capture.Contains(LogLevel::Warning, "larger than 16777216 bytes"));
}

// The text Save writes for one string value under the key "k" is the value and 14 bytes.
TEST_F(SettingsTest, SaveRefusesWhatLoadWouldRefuseAndKeepsTheStoredFile) {
  constexpr std::size_t kFraming = 14;
  {
    Settings s(file);
    // The value is 16,777,216 - 14 = 16,777,202 characters long, which makes the file exactly
    // 16,777,216 bytes. A file that reaches the limit without passing it has to be both written
    // and loaded.
    s.SetString("k", std::string(Settings::kMaxFileBytes - kFraming, 'a'));
    s.Save();  // exactly at the cap
    EXPECT_EQ(fs::file_size(file), Settings::kMaxFileBytes);
    Settings again(file);
    ASSERT_EQ(again.Load(), SettingsLoadResult::Loaded);
    EXPECT_EQ(again.GetString("k").size(), Settings::kMaxFileBytes - kFraming);
  }
  {
    // Replaces the huge file with a small one, which the cases below must then leave untouched.
    Settings s(file);
    s.SetString("k", "small");
    s.Save();
  }
  const std::string before = ReadAll(file);
  struct Case {
    const char* label;
    std::vector<std::pair<std::string, std::size_t>> values;  // key, length of its text
    // The key that the message has to name, so that the user learns which value to shorten.
    const char* largest;
  };
  // In the last case both values fit alone, at 9,437,184 and 9,437,185 characters, but together
  // they need 18,874,369, so the limit has to apply to the whole file. The one extra character
  // makes "two" the clear largest.
  const Case cases[] = {
      {"one byte over the cap", {{"k", Settings::kMaxFileBytes - kFraming + 1}}, "k"},
      {"17 MiB under one key", {{"Ruvo.Setting.Big", 17u << 20}}, "Ruvo.Setting.Big"},
      {"two values that fit alone", {{"one", 9u << 20}, {"two", (9u << 20) + 1}}, "two"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    Settings s(file);
    ASSERT_EQ(s.Load(), SettingsLoadResult::Loaded);
    // This stands outside the try block, so the test also requires that values of this size can be
    // set; the limit is applied by Save.
    for (const auto& [key, length] : c.values) s.SetString(key, std::string(length, 'b'));
    try {
      s.Save();
      ADD_FAILURE() << "Save wrote a file that Load would refuse";
    } catch (const InvalidOperationError& e) {
      const std::string message = e.what();
      EXPECT_NE(message.find(file.string()), std::string::npos) << message;
      EXPECT_NE(message.find("more than the 16777216 bytes"), std::string::npos) << message;
      EXPECT_NE(message.find(std::string("'") + c.largest + "'"), std::string::npos) << message;
    }
    EXPECT_EQ(ReadAll(file), before);
    // The refusal leaves no temporary file behind and sets nothing aside.
    EXPECT_EQ(FolderNames(dir.Path()), std::vector<std::string>{"settings.json"});
  }
}

TEST_F(SettingsTest, EverythingSaveWritesLoadsBackTheSame) {
  // Values at the edges of their types, with keys that are empty or not ASCII. For a float, min()
  // is the smallest normal positive number and lowest() the most negative one. The control text
  // gives its length because it holds NUL characters: ten characters and the literal's closing NUL
  // make 11, while without a length the string would stop after "a".
  const std::map<std::string, Settings::Value> values = {
      {"", std::string("empty key")},
      {"max float", std::numeric_limits<float>::max()},
      {"lowest float", std::numeric_limits<float>::lowest()},
      {"smallest normal", std::numeric_limits<float>::min()},
      {"negative zero", -0.0f},
      {"min int", std::numeric_limits<std::int32_t>::min()},
      {"control text", std::string("a\0b\x01\x1f\"\\\n\t\x7f", 11)},
      {"four-byte text", std::string("\xf0\x9f\x8e\xb5")},
      {"\xe4\xb8\xad key", false},
  };
  Settings s(file);
  for (const auto& [key, value] : values) {
    // Calls the setter that belongs to the type held. The types are compared exactly so that no
    // value converts on the way, as a bool would to an int. The key is bound to k because plain
    // capture of a structured binding is not allowed before C++20.
    std::visit(
        [&, &k = key](const auto& v) {
          using T = std::decay_t<decltype(v)>;
          if constexpr (std::is_same_v<T, bool>) s.SetBool(k, v);
          if constexpr (std::is_same_v<T, std::int32_t>) s.SetInt(k, v);
          if constexpr (std::is_same_v<T, float>) s.SetFloat(k, v);
          if constexpr (std::is_same_v<T, std::string>) s.SetString(k, v);
        },
        value);
  }
  s.Save();
  Settings again(file);
  ASSERT_EQ(again.Load(), SettingsLoadResult::Loaded);
  ASSERT_EQ(again.Count(), static_cast<int>(values.size()));
  for (const auto& [key, value] : values) {
    SCOPED_TRACE(key);
    ASSERT_NE(again.Find(key), nullptr);
    // Compares variants, so the stored type has to match as well as the value.
    EXPECT_EQ(*again.Find(key), value);
  }
}

TEST_F(SettingsTest, OnlyTheNewestSetAsideFilesAreKept) {
  // Sets a broken file aside in a folder that holds `existing`; the folder's names after it,
  // with the file just set aside named "NEW".
  auto setAsideAmong = [](const std::vector<std::string>& existing) {
    testing::TempFolder d;
    // Each file holds its own name as its text, so none of them can be mistaken for the one that
    // reads "broken".
    for (const auto& name : existing) WriteAll(d / name, name);
    WriteAll(d / "settings.json", "broken");
    Settings s(d / "settings.json");
    EXPECT_EQ(s.Load(), SettingsLoadResult::MovedAside);
    std::vector<std::string> names;
    for (const auto& n : FolderNames(d.Path())) {
      // The name of the new file is not known in advance, so it is recognised by its content and
      // given a fixed name to compare.
      names.push_back(ReadAll(d / n) == "broken" ? "NEW" : n);
    }
    std::sort(names.begin(), names.end());
    return names;
  };
  const std::string base = "settings.json.corrupt-";
  // Files that are not set-aside settings files are never removed.
  const std::vector<std::string> others = {base + "notes.txt", base + "20000101T000000Z-x",
                                           "other.json.corrupt-20000101T000000Z"};
  // Adds the three lookalike files to the input and to the expected result alike, so they may
  // neither be removed nor take up one of the three places. In the first call below, four old
  // files and the new one make five: -10 and -11 stay and -9 goes, although "-9" would sort last
  // as text.
  auto with = [&](std::vector<std::string> names) {
    names.insert(names.end(), others.begin(), others.end());
    std::sort(names.begin(), names.end());
    return names;
  };
  // Same-second files are ordered by their number.
  EXPECT_EQ(setAsideAmong(with({base + "20000101T000000Z", base + "20000101T000000Z-9",
                                base + "20000101T000000Z-10", base + "20000101T000000Z-11"})),
            with({"NEW", base + "20000101T000000Z-10", base + "20000101T000000Z-11"}));
  // A clock that ran ahead never costs the file just set aside.
  EXPECT_EQ(setAsideAmong(with({base + "29991231T235959Z", base + "29991231T235959Z-1",
                                base + "29991231T235959Z-2"})),
            with({"NEW", base + "29991231T235959Z-1", base + "29991231T235959Z-2"}));

  // Repeated bad starts keep the newest three.
  for (int i = 0; i < 6; ++i) {
    // The six starts may fall within the same second, so the time in a name may not be enough to
    // tell which files are newest. The number in each text shows which ones survived.
    WriteAll(file, "broken " + std::to_string(i));
    Settings s(file);
    ASSERT_EQ(s.Load(), SettingsLoadResult::MovedAside);
  }
  std::set<std::string> kept;
  for (const auto& n : FolderNames(dir.Path())) kept.insert(ReadAll(dir / n));
  EXPECT_EQ(kept, (std::set<std::string>{"broken 3", "broken 4", "broken 5"}));
}

TEST_F(SettingsTest, SecondCorruptFileDoesNotOverwriteTheFirst) {
  for (int i = 0; i < 2; ++i) {
    WriteAll(file, "broken " + std::to_string(i));
    Settings s(file);
    EXPECT_EQ(s.Load(), SettingsLoadResult::MovedAside);
  }
  const auto names = FolderNames(dir.Path());
  ASSERT_EQ(names.size(), 2u);
  // Compares the contents as a set, so it does not matter which of the two names sorts first.
  std::set<std::string> contents{ReadAll(dir / names[0]), ReadAll(dir / names[1])};
  EXPECT_EQ(contents, (std::set<std::string>{"broken 0", "broken 1"}));
}

TEST_F(SettingsTest, UnreadableSettingsPathIsAnIOErrorAndKeepsTheStore) {
  fs::create_directory(file);  // a folder where the file should be
  Settings s(file);
  s.SetInt("kept", 1);
  // Unlike a malformed file, which empties the store and is moved aside, a path that cannot be
  // read at all throws before the store changes and is left where it is.
  EXPECT_THROW(s.Load(), IOError);
  EXPECT_EQ(s.GetInt("kept"), 1);
  EXPECT_TRUE(fs::is_directory(file));
}

}  // namespace
}  // namespace ruvo::framework
