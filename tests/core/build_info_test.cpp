// BuildInfo read and written by member name through the JSON text helper.
#include "core/build_info.h"

#include <gtest/gtest.h>

#include "common/errors.h"
#include "core/json_text_helper.h"

namespace Ruvo {
namespace {

TEST(BuildInfo, ReadsMembersByName) {
  // Members the record does not know, such as the array here, are skipped without an error.
  const auto info = JsonTextHelper::ToObject<BuildInfo>(
      R"({"GameVersion":"1.2.3","InternalGameVersion":42,"CheckVersionUrl":"https://v.example/",)"
      R"("Unknown":[1,2]})");
  EXPECT_EQ(info.GameVersion, "1.2.3");
  EXPECT_EQ(info.InternalGameVersion, 42);
  EXPECT_EQ(info.CheckVersionUrl, "https://v.example/");
}

TEST(BuildInfo, MissingMembersKeepTheEmptyValues) {
  // A null string counts as missing. The number is stricter: null for InternalGameVersion is a
  // format error.
  const auto info =
      JsonTextHelper::ToObject<BuildInfo>(R"({"GameVersion":null,"CheckVersionUrl":"u"})");
  EXPECT_EQ(info.GameVersion, "");
  EXPECT_EQ(info.InternalGameVersion, 0);
  EXPECT_EQ(info.CheckVersionUrl, "u");
  const auto empty = JsonTextHelper::ToObject<BuildInfo>("{}");
  EXPECT_EQ(empty.GameVersion, "");
  EXPECT_EQ(empty.InternalGameVersion, 0);
  EXPECT_EQ(empty.CheckVersionUrl, "");
}

TEST(BuildInfo, ThirtyTwoBitLimitsAreAccepted) {
  EXPECT_EQ(JsonTextHelper::ToObject<BuildInfo>(R"({"InternalGameVersion":2147483647})")
                .InternalGameVersion,
            2147483647);
  // Written as a subtraction because 2147483648 does not fit an int, so its negation would have a
  // wider type.
  EXPECT_EQ(JsonTextHelper::ToObject<BuildInfo>(R"({"InternalGameVersion":-2147483648})")
                .InternalGameVersion,
            -2147483647 - 1);
}

TEST(BuildInfo, MalformedTextIsAFormatError) {
  // Numbers are not coerced: 7.5 is not truncated, "7" is not parsed, and values one past either
  // 32-bit limit are refused instead of wrapping.
  const char* cases[] = {
      "",
      "{",
      "not json",
      "[]",
      "\"text\"",
      R"({"GameVersion":1})",
      R"({"CheckVersionUrl":{}})",
      R"({"InternalGameVersion":"7"})",
      R"({"InternalGameVersion":7.5})",
      R"({"InternalGameVersion":null})",
      R"({"InternalGameVersion":2147483648})",
      R"({"InternalGameVersion":-2147483649})",
  };
  for (const char* json : cases) {
    SCOPED_TRACE(json);
    EXPECT_THROW(JsonTextHelper::ToObject<BuildInfo>(json), ruvo::FormatError);
  }
}

// GameVersion is valid here and only the number is bad, yet neither may change. The conversion
// must read all members before it assigns the first. It also has to raise FormatError itself,
// since the text helper is not involved in this call.
TEST(BuildInfo, WrongTypeLeavesTheRecordAsItWas) {
  BuildInfo info{"1.0", 3, "url"};
  EXPECT_THROW(
      nlohmann::json::parse(R"({"GameVersion":"2.0","InternalGameVersion":true})").get_to(info),
      ruvo::FormatError);
  EXPECT_EQ(info.GameVersion, "1.0");
  EXPECT_EQ(info.InternalGameVersion, 3);
}

TEST(BuildInfo, RoundTripsThroughJsonText) {
  const BuildInfo info{"2.0.1 \"beta\"", -5, "http://host/check?p="};
  const std::string json = JsonTextHelper::ToJson(info);
  // Parsed without BuildInfo first, because a member name misspelled alike in reading and writing
  // would survive the round trip unnoticed.
  const auto parsed = nlohmann::json::parse(json);
  EXPECT_EQ(parsed.at("GameVersion"), "2.0.1 \"beta\"");
  EXPECT_EQ(parsed.at("InternalGameVersion"), -5);
  const auto back = JsonTextHelper::ToObject<BuildInfo>(json);
  EXPECT_EQ(back.GameVersion, info.GameVersion);
  EXPECT_EQ(back.InternalGameVersion, info.InternalGameVersion);
  EXPECT_EQ(back.CheckVersionUrl, info.CheckVersionUrl);
}

TEST(JsonTextHelper, InvalidUtf8IsAFormatErrorWhenWriting) {
  // The byte 0xFF occurs in no valid UTF-8 text, so writing must fail instead of producing broken
  // JSON.
  const BuildInfo info{"\xFF", 0, ""};
  EXPECT_THROW(JsonTextHelper::ToJson(info), ruvo::FormatError);
}

TEST(JsonTextHelper, TypeObjectFormIsNotSupported) {
  // Caught by hand because the exact message is checked too.
  try {
    JsonTextHelper::ToObject(typeid(BuildInfo), "{}");
    FAIL() << "no error";
  } catch (const ruvo::NotSupportedError& e) {
    EXPECT_STREQ(e.what(), "ToObject(Type objectType, string json)");
  }
}

}  // namespace
}  // namespace Ruvo
