/*
 * Exercises the text, enum, array and byte conversions of Tools. DictToSplitStr and SplitToDict
 * are checked against each other as well as against literal text, while Split carries the detailed
 * rules for parsing numbers and booleans. Malformed text is expected to raise FormatError and a
 * well-formed number outside the target type ArgumentOutOfRangeError, so the two must not be
 * merged. The struct and UTF-16 tests compare exact byte layouts and probe the array bounds from
 * both sides.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "common/errors.h"
#include "core/tools.h"
#include "framework/log/log.h"

namespace Ruvo {

// The values are neither zero-based nor consecutive, so a conversion that returned a name's index
// in the table would fail.
enum class Weather { Sunny = 1, Rainy = 5 };

// A specialization has to be declared in a namespace that encloses its template, so this stands
// before the unnamed namespace opens, and ahead of the first ToEnum<Weather> that uses it.
template <>
struct EnumNames<Weather> {
  static constexpr std::pair<std::string_view, Weather> Entries[] = {
      {"Sunny", Weather::Sunny},
      {"Rainy", Weather::Rainy},
  };
};

namespace {

using ruvo::framework::LogCapture;
using ruvo::framework::LogLevel;

TEST(ToolsConvert, DictToSplitStrEndsEachEntryWithTheFirstDelimiter) {
  // A vector of pairs keeps its own order, so "b" comes out first; a std::map would have sorted it
  // behind "a".
  const std::vector<std::pair<std::string, int>> ordered = {{"b", 2}, {"a", 1}};
  EXPECT_EQ(Tools::DictToSplitStr(ordered, U',', U':'), "b:2,a:1,");
  // Booleans are written with a capital letter, as True and False.
  EXPECT_EQ(Tools::DictToSplitStr(std::map<int, bool>{{1, true}, {2, false}}, U'|', U'='),
            "1=True|2=False|");
  EXPECT_EQ(
      Tools::DictToSplitStr(std::map<std::string, double>{{"x", 0.5}, {"y", 1e20}}, U';', U'→'),
      "x→0.5;y→1E+20;");
  EXPECT_EQ(Tools::DictToSplitStr(std::map<std::string, int>{}, U',', U':'), "");
}

TEST(ToolsConvert, SplitToDictRoundTrips) {
  const std::map<std::string, int> dict = {{"a", 1}, {"b", 2}};
  const std::string text = Tools::DictToSplitStr(dict, U',', U':');
  EXPECT_EQ(text, "a:1,b:2,");
  EXPECT_EQ((Tools::SplitToDict<std::string, int>(text, U',', U':')), dict);
  // The trailing delimiter that DictToSplitStr writes is optional on the way back.
  EXPECT_EQ((Tools::SplitToDict<std::string, int>("a:1,b:2", U',', U':')), dict);
}

TEST(ToolsConvert, SplitToDictPieces) {
  using Dict = std::map<std::string, int>;
  EXPECT_EQ((Tools::SplitToDict<std::string, int>("", U',', U':')), Dict{});
  // Pieces are trimmed and empty ones skipped; the parts inside a piece keep their blanks,
  // which integers tolerate.
  EXPECT_EQ((Tools::SplitToDict<std::string, int>(" a: 1 ,, b :2", U',', U':')),
            (Dict{{"a", 1}, {"b ", 2}}));
  // A later key replaces the earlier one; a piece without exactly two parts gets the default.
  EXPECT_EQ((Tools::SplitToDict<std::string, int>("k:1,k:7,solo,x:1:2", U',', U':')),
            (Dict{{"k", 7}, {"solo", 0}, {"x", 0}}));
  // Keys are converted like values, so "-2" becomes the int key -2 and "1e3" the float 1000.
  EXPECT_EQ((Tools::SplitToDict<int, float>("1=0.5;-2=1e3", U';', U'=')),
            (std::map<int, float>{{1, 0.5f}, {-2, 1000.0f}}));

  EXPECT_THROW((Tools::SplitToDict<std::string, int>("a:x", U',', U':')), ruvo::FormatError);
  EXPECT_THROW((Tools::SplitToDict<int, int>("a:1", U',', U':')), ruvo::FormatError);
  // 200 is a valid integer but lies above 127, the largest int8_t, hence a range error and not a
  // format error.
  EXPECT_THROW((Tools::SplitToDict<std::string, std::int8_t>("a:200", U',', U':')),
               ruvo::ArgumentOutOfRangeError);
}

TEST(ToolsConvert, SplitConvertsTrimmedNonEmptyPieces) {
  EXPECT_EQ(Tools::Split<int>("1| 2||3"), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(Tools::Split("a|b"), (std::vector<std::string>{"a", "b"}));  // "|" by default
  // Each character of the separator text splits on its own: "a, b;c" is cut at the comma and at
  // the semicolon, and the blank before b is trimmed.
  EXPECT_EQ(Tools::Split<std::string>("a, b;c", U",;"), (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(Tools::Split<int>(""), std::vector<int>{});
  EXPECT_EQ(Tools::Split<int>(" | \t|"), std::vector<int>{});
  EXPECT_EQ(Tools::Split<bool>("true|FALSE| True "), (std::vector<bool>{true, false, true}));
  // Signs are accepted for unsigned types as long as the value fits: 4294967295 is the largest
  // uint32_t and -0 is plain zero, whereas -1 is out of range further down.
  EXPECT_EQ(Tools::Split<std::uint32_t>("+7|4294967295|-0"),
            (std::vector<std::uint32_t>{7, 4294967295u, 0}));
  EXPECT_EQ(Tools::Split<double>("1,000.5|-2.5e-3|.5"),
            (std::vector<double>{1000.5, -0.0025, 0.5}));
  // NaN compares unequal to itself, so these elements are tested one by one instead of against an
  // expected vector.
  const std::vector<double> special = Tools::Split<double>("Infinity|-infinity|NaN");
  ASSERT_EQ(special.size(), 3u);
  EXPECT_TRUE(std::isinf(special[0]) && special[0] > 0);
  EXPECT_TRUE(std::isinf(special[1]) && special[1] < 0);
  EXPECT_TRUE(std::isnan(special[2]));

  // The leading "1" is valid in every sample, so one bad piece is enough to fail the whole call.
  // Fractions, hex prefixes, double signs and inner blanks do not count as integers.
  for (const char* bad : {"1|x", "1|2.5", "1|0x10", "1|--1", "1|1 2"}) {
    EXPECT_THROW(Tools::Split<int>(bad), ruvo::FormatError) << bad;
  }
  EXPECT_THROW(Tools::Split<double>("inf"), ruvo::FormatError);
  EXPECT_THROW(Tools::Split<double>("1e"), ruvo::FormatError);
  EXPECT_THROW(Tools::Split<bool>("yes"), ruvo::FormatError);
  // One more than INT_MAX.
  EXPECT_THROW(Tools::Split<int>("2147483648"), ruvo::ArgumentOutOfRangeError);
  EXPECT_THROW(Tools::Split<std::uint16_t>("-1"), ruvo::ArgumentOutOfRangeError);
  // The magnitude of INT64_MIN is one more than INT64_MAX, so a parser that built the positive
  // number first and negated it would overflow here.
  EXPECT_EQ(Tools::Split<std::int64_t>("-9223372036854775808"),
            (std::vector<std::int64_t>{INT64_MIN}));
}

TEST(ToolsConvert, ToEnumByName) {
  EXPECT_EQ(Tools::ToEnum<Weather>("Rainy"), Weather::Rainy);
  EXPECT_EQ(Tools::ToEnum<Weather>("Sunny"), Weather::Sunny);
  // Names are matched with their case.
  EXPECT_THROW(Tools::ToEnum<Weather>("rainy"), ruvo::ArgumentError);
  EXPECT_THROW(Tools::ToEnum<Weather>("Snowy"), ruvo::ArgumentError);
}

TEST(ToolsConvert, ArraysEqual) {
  const std::vector<int> a = {1, 2, 3};
  const std::vector<int> same = {1, 2, 3};
  const std::vector<int> other = {1, 2, 4};
  const std::vector<int> shorter = {1, 2};
  EXPECT_TRUE(Tools::ArraysEqual(&a, &a));
  EXPECT_TRUE(Tools::ArraysEqual(&a, &same));
  EXPECT_FALSE(Tools::ArraysEqual(&a, &other));
  EXPECT_FALSE(Tools::ArraysEqual(&a, &shorter));
  // One null pointer makes the arrays unequal, whichever side it is on, and does not throw.
  EXPECT_FALSE(Tools::ArraysEqual(&a, static_cast<const std::vector<int>*>(nullptr)));
  EXPECT_FALSE(Tools::ArraysEqual(static_cast<const std::vector<int>*>(nullptr), &a));
  // NaN differs from itself, so the true result below can come only from an identity check made
  // before the elements are compared.
  const std::vector<double> nan = {std::nan("")};
  EXPECT_TRUE(Tools::ArraysEqual(nan, nan));  // the same array, whatever its elements
  EXPECT_TRUE(Tools::ArraysEqual(std::array<int, 0>{}, std::array<int, 0>{}));
}

// The members take 10 bytes; with the usual 4-byte alignment the struct is padded to 12, and the
// image includes that padding.
struct Record {
  std::int32_t id;
  float speed;
  std::uint16_t flags;
};

TEST(ToolsConvert, StructImagesRoundTripAndStayInsideTheArray) {
  const Record record{7, 2.5f, 0xBEEF};
  const Bytes image = Tools::StructToBytes(record);
  ASSERT_EQ(image.size(), sizeof(Record));

  // Offset 3 is not a multiple of the struct's alignment, so the bytes have to be copied out
  // rather than read through a cast pointer. With a 12-byte image the buffer holds 15 bytes: a
  // read at 3 ends exactly at its end, one at 4 would need a 16th.
  Bytes buffer(3 + image.size(), 0xAA);  // the record image starts at offset 3
  std::copy(image.begin(), image.end(), buffer.begin() + 3);
  const Record back = Tools::BytesToStruct<Record>(buffer, 3);
  EXPECT_EQ(back.id, 7);
  EXPECT_EQ(back.speed, 2.5f);
  EXPECT_EQ(back.flags, 0xBEEF);

  // Exactly one byte short, past the end, negative, and far out: refused, nothing read.
  for (const int offset : {4, static_cast<int>(buffer.size()), -1, INT32_MAX}) {
    EXPECT_THROW(Tools::BytesToStruct<Record>(buffer, offset), ruvo::ArgumentOutOfRangeError)
        << offset;
  }
  // Offset 0 is refused as well when there is no byte to read.
  EXPECT_THROW(Tools::BytesToStruct<std::uint8_t>(Bytes{}, 0), ruvo::ArgumentOutOfRangeError);
  EXPECT_EQ(Tools::BytesToStruct<std::uint8_t>(Bytes{9}, 0), 9);
}

TEST(ToolsConvert, StrBytesToArrayReadsUtf16LittleEndianElements) {
  // "AB中" is 41 00 42 00 2D 4E in UTF-16LE.
  EXPECT_EQ(Tools::StrBytesToArray<std::uint8_t>("AB中", 8),
            (std::vector<std::uint8_t>{0x41, 0, 0x42, 0, 0x2D, 0x4E, 0, 0}));
  // The count is in elements, not bytes: three 16-bit elements hold the six bytes exactly, while
  // eight 8-bit ones above leave two zeros at the end.
  EXPECT_EQ(Tools::StrBytesToArray<std::uint16_t>("AB中", 3),
            (std::vector<std::uint16_t>{0x41, 0x42, 0x4E2D}));
  EXPECT_EQ(Tools::StrBytesToArray<std::int16_t>("\uFFFF", 2), (std::vector<std::int16_t>{-1, 0}));
  // Two UTF-16 units share an element, the earlier one in the low half: 0x41 and 0x42 give
  // 0x00420041. The third unit fills half of the second element and the rest stays zero.
  EXPECT_EQ(Tools::StrBytesToArray<std::uint32_t>("AB中", 2),
            (std::vector<std::uint32_t>{0x00420041u, 0x00004E2Du}));
  EXPECT_EQ(Tools::StrBytesToArray<std::int32_t>("", 1), (std::vector<std::int32_t>{0}));
  EXPECT_EQ(Tools::StrBytesToArray<std::uint64_t>("AB中", 1),
            (std::vector<std::uint64_t>{0x00004E2D00420041ull}));
  // The pair's four bytes fill the low half; the upper half stays zero, so the signed result is
  // positive.
  EXPECT_EQ(Tools::StrBytesToArray<std::int64_t>("😀", 1),  // D83D DE00
            (std::vector<std::int64_t>{static_cast<std::int64_t>(0xDE00D83Dull)}));

  // Six bytes do not fit into five, nor into one 32-bit element.
  EXPECT_THROW(Tools::StrBytesToArray<std::uint8_t>("AB中", 5), ruvo::ArgumentOutOfRangeError);
  EXPECT_THROW(Tools::StrBytesToArray<std::uint32_t>("AB中", 1), ruvo::ArgumentOutOfRangeError);
  // A negative count is refused even though the empty text would fit anywhere.
  EXPECT_THROW(Tools::StrBytesToArray<std::uint8_t>("", -1), ruvo::ArgumentOutOfRangeError);
}

TEST(ToolsConvert, StrBytesToArrayOfAnUnsupportedTypeLogsEachElement) {
  LogCapture log;
  const std::vector<float> floats = Tools::StrBytesToArray<float>("AB", 3);
  EXPECT_EQ(floats, (std::vector<float>{0, 0, 0}));
  // One error for each of the three requested elements, however short the text is.
  EXPECT_EQ(log.Count(LogLevel::Error), 3u);
  EXPECT_TRUE(
      log.Has(LogLevel::Error, "Unsupport Type Single in StrBytesToArray(), You can custom this."));
  // Cleared so that the next check cannot be met by a message from the float call.
  log.Clear();
  Tools::StrBytesToArray<std::int8_t>("", 1);
  EXPECT_TRUE(
      log.Has(LogLevel::Error, "Unsupport Type SByte in StrBytesToArray(), You can custom this."));
}

}  // namespace
}  // namespace Ruvo
