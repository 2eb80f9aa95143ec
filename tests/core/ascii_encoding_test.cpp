#include "core/ascii_encoding.h"

#include <gtest/gtest.h>

namespace Ruvo {
namespace {

TEST(AsciiEncoding, EachCharacterBecomesOneByte) {
  const std::pair<std::string, std::string> cases[] = {
      {"", ""},
      {"plain ASCII \x01\x7F", "plain ASCII \x01\x7F"},
      {std::string("nul\0byte", 8), std::string("nul\0byte", 8)},
      {"caf\xC3\xA9", "caf?"},             // two-byte character
      {"\xE6\x97\xA5\xE6\x9C\xAC", "??"},  // two three-byte characters
      {"\xF0\x9F\x98\x80!", "?!"},         // four-byte character
      // Broken UTF-8: one "?" per maximal ill-formed part, never eating the next ASCII byte.
      {"\xC3", "?"},
      {"\xE6\x97"
       "A",
       "?A"},
      {"\xF0\x9F\x98"
       "A",
       "?A"},
      {"\x80\xBF", "??"},            // stray continuation bytes
      {"\xC0\xAF", "??"},            // overlong lead byte
      {"\xED\xA0\x80", "???"},       // encoded surrogate
      {"\xF4\x90\x80\x80", "????"},  // beyond U+10FFFF
      {"\xFF"
       "x",
       "?x"},
  };
  for (const auto& [text, ascii] : cases) {
    SCOPED_TRACE(text);
    const Bytes bytes = Ascii::Encode(text);
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), ascii);
  }
}

TEST(AsciiEncoding, DecodeMapsHighBytesToQuestionMarks) {
  const Bytes bytes = {'A', 0x00, 0x7F, 0x80, 0xC3, 0xA9, 0xFF};
  EXPECT_EQ(Ascii::Decode(bytes), std::string("A\0\x7F????", 7));
}

}  // namespace
}  // namespace Ruvo
