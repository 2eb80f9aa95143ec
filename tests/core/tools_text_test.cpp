#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "common/errors.h"
#include "core/tools.h"
#include "framework/log/log.h"

namespace Ruvo {
namespace {

using ruvo::framework::LogCapture;
using ruvo::framework::LogLevel;

TEST(ToolsText, HumanizeNumberPicksTheFirstUnitThatApplies) {
  const std::pair<int, std::string> cases[] = {
      {10000, "10000"},   {10001, "1万"},       {99999, "9万"},         {1000000, "100万"},
      {1000001, "1百万"}, {10000000, "10百万"}, {10000001, "1千万"},    {100000000, "10千万"},
      {100000001, "1亿"}, {2147483647, "21亿"}, {-5000000, "-5000000"}, {0, "0"},
  };
  for (const auto& [n, text] : cases) {
    EXPECT_EQ(Tools::HumanizeNumber(n), text) << n;
  }
}

TEST(ToolsText, HumanizeTimeStringWritesTheNonZeroParts) {
  const std::pair<int, std::string> cases[] = {
      {59, "59秒"},
      {60, "1分钟"},
      {3661, "1小时1分钟1秒"},
      {86400, "1天"},
      {90061, "1天1小时1分钟1秒"},
      {86400 + 59, "1天59秒"},
      {0, ""},
      {-3661, "-1小时-1分钟-1秒"},  // each negative part has its own sign
  };
  for (const auto& [seconds, text] : cases) {
    EXPECT_EQ(Tools::HumanizeTimeString(seconds), text) << seconds;
  }
}

TEST(ToolsText, NumberFormatTo3FollowsTheInvariantPattern) {
  const struct {
    std::int64_t num;
    const char* sp;
    const char* text;
  } cases[] = {
      {1234567, ",", "1,234,567"},
      {999, ",", "999"},
      {1000, ",", "1,000"},
      {0, ",", ""},  // no mandatory digit
      {-1234567, ",", "-1,234,567"},
      {INT64_MIN, ",", "-9,223,372,036,854,775,808"},
      {1234567, ".", "1234567"},
      {0, ".", ""},
      {1234567, "", "1234567"},
      {1234567, "-", "1234-567"},  // a literal stands between the placeholders
      {12, "-", "-12"},
      {1234567, " ", "1234 567"},
      {1234567, ",.", "1234.567"},  // "," before the point scales by 1000
      {1500, "0,", "1,500"},        // "0" makes four digits mandatory
      {-400, "0,", "-0,400"},
      {1234567891, ",,.", "1234.568"},  // scaled by 10^6, rounded half away from zero
      {-600, ",,.", "-.001"},
      {-400, ",,.", ""},  // rounded to zero loses its sign
      {5, ";", "5"},      // "##", then a negative section "###"
      {-5, ";", "5"},     // the negative section writes no sign
      {7, "'#'", "#7"},   // quoted text is literal
      {7, "\\#", "#7"},
      {1234567, "万", "1234万567"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Tools::NumberFormatTo3(c.num, c.sp), c.text) << c.num << " '" << c.sp << "'";
  }
  EXPECT_THROW(Tools::NumberFormatTo3(5, "E0"), ruvo::NotSupportedError);
}

TEST(ToolsText, CaseChanges) {
  const std::pair<std::string, std::string> title[] = {
      {"hELLO", "Hello"}, {"a", "A"}, {"ÉCOLE", "École"}, {"ωμέγα", "Ωμέγα"}, {"1ABC", "1abc"},
  };
  for (const auto& [in, out] : title) EXPECT_EQ(Tools::ToTitleCase(in), out) << in;

  const std::pair<std::string, std::string> sentence[] = {
      {"HelloWorld", "hello_world"},      {"PlayerHP", "player_hP"}, {"aBcD", "a_bc_d"},
      {"already_snake", "already_snake"}, {"Élan", "élan"},          {"x", "x"},
  };
  for (const auto& [in, out] : sentence) EXPECT_EQ(Tools::ToSentenceCase(in), out) << in;

  EXPECT_THROW(Tools::ToTitleCase(""), ruvo::ArgumentError);
  EXPECT_THROW(Tools::ToSentenceCase(""), ruvo::ArgumentError);
}

TEST(ToolsText, IsNumberCountsTheDigitsOfEveryScript) {
  const std::pair<std::string, bool> cases[] = {
      {"0123456789", true},
      {"\u0661\u0662\u0663", true},  // Arabic-Indic
      {"\u0967\u0968\u0969", true},  // Devanagari
      {"\uFF11\uFF12\uFF13", true},  // fullwidth
      {"12\u0663\u0969", true},      // mixed scripts
      {"12a", false},
      {"-1", false},
      {"1.5", false},
      {" 1", false},
      {"\u2460", false},  // circled one is not a decimal digit
      {"\u00BD", false},  // nor a fraction
      {std::string("1\xFF"
                   "2"),
       false},  // a broken byte is not a digit
  };
  for (const auto& [text, number] : cases) {
    EXPECT_EQ(Tools::IsNumber(text), number) << text;
  }
}

TEST(ToolsText, IsNumberOfTheEmptyTextWarns) {
  LogCapture log;
  EXPECT_FALSE(Tools::IsNumber(""));
  EXPECT_TRUE(log.Has(LogLevel::Warning, "传入的值为空！请检查"));
}

TEST(ToolsText, IsContainsComparesWholePieces) {
  EXPECT_TRUE(Tools::IsContains("1,22,3", "22", U','));
  EXPECT_FALSE(Tools::IsContains("1,22,3", "2", U','));
  EXPECT_TRUE(Tools::IsContains("1,,3", "", U','));  // empty pieces count
  EXPECT_TRUE(Tools::IsContains("甲、乙", "乙", U'、'));
  EXPECT_FALSE(Tools::IsContains("", "", U','));
  EXPECT_TRUE(Tools::IsContains("abc", "abc", U','));
}

TEST(ToolsText, MatchFillsGroupsUpToTheFirstEmptyCapture) {
  using Slots = std::optional<std::vector<std::string>>;
  const struct {
    const char* find;
    const char* pattern;
    Slots slots;
  } cases[] = {
      {"id=42;name=bob", "id=(\\d+);name=(\\w+)", Slots({"42", "bob"})},
      {"abc", "abc", std::nullopt},                      // no capturing group
      {"xyz", "(a)(b)", Slots({"", ""})},                // failed match: empty slots
      {"ac", "(a)(b?)(c)", Slots({"a", "", ""})},        // stops at the empty group
      {"c", "(a)?(c)", Slots({"", ""})},                 // an unset group stops as well
      {"价格：٣٥", "：(\\d+)", Slots({"٣٥"})},           // Unicode digits
      {"key", "(?:k)(e)(?<last>y)", Slots({"e", "y"})},  // non-capturing groups have no slot
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Tools::Match(c.find, c.pattern), c.slots) << c.find << " ~ " << c.pattern;
  }
  EXPECT_THROW(Tools::Match("x", "(unclosed"), ruvo::ArgumentError);
}

TEST(ToolsText, FormatToAssetUrlNormalisesSeparators) {
  const std::pair<std::string, std::string> cases[] = {
      {" a\\b//c ", "a/b/c"},
      {"a////b", "a//b"},  // four slashes fold to two
      {"a///b", "a//b"},   // "//" first, then there is no "///" left
      {"\\\\server\\share", "/server/share"},
      {"\u3000Assets/x.prefab\t", "Assets/x.prefab"},  // Unicode white space is trimmed
      {"", ""},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(Tools::FormatToAssetUrl(in), out) << in;
}

}  // namespace
}  // namespace Ruvo
