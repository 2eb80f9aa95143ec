/*
 * Checks percent-escaping of byte strings and its inverse, with fixed pairs, malformed input and a
 * round trip over the 256 byte values.
 */
#include "core/web_utility.h"

#include <gtest/gtest.h>

namespace Ruvo {
namespace {

TEST(WebUtility, EscapesAllButTheUnreservedSet) {
  const std::pair<std::string, std::string> cases[] = {
      {"", ""},
      {"AZaz09-._~", "AZaz09-._~"},
      {"a b&c=d/e?f#g+h%", "a%20b%26c%3Dd%2Fe%3Ff%23g%2Bh%25"},
      {"!*'()", "%21%2A%27%28%29"},
      {"caf\xC3\xA9", "caf%C3%A9"},
      {std::string("\0\n\x7F\xFF", 4), "%00%0A%7F%FF"},
  };
  // Each pair is checked both ways, so the escaped column must use upper-case hex digits.
  for (const auto& [text, escaped] : cases) {
    EXPECT_EQ(WebUtility::EscapeString(text), escaped);
    EXPECT_EQ(WebUtility::UnescapeString(escaped), text);
  }
}

TEST(WebUtility, UnescapeKeepsMalformedEscapesAsTheyStand) {
  const std::pair<std::string, std::string> cases[] = {
      {"%c3%a9", "\xC3\xA9"},  // either case of hex digits
      {"%", "%"},
      {"100%", "100%"},
      {"%4", "%4"},
      {"%G1%1G", "%G1%1G"},
      {"%%41", "%A"},
      {"%2541", "%41"},  // decoded once, not twice
      {"a+b", "a+b"},
  };
  // A percent sign without two hex digits after it is copied, and reading goes on at the next
  // character: in "%%41" the first sign stays and "%41" becomes "A".
  for (const auto& [escaped, text] : cases) EXPECT_EQ(WebUtility::UnescapeString(escaped), text);
}

TEST(WebUtility, EveryByteRoundTrips) {
  std::string all;
  for (int b = 0; b < 256; ++b) all.push_back(static_cast<char>(b));
  const std::string escaped = WebUtility::EscapeString(all);
  // 52 letters, 10 digits and 4 marks stay single; the other 190 bytes take three characters each,
  // 636 in all.
  EXPECT_EQ(escaped.size(), 66 + 3 * (256 - 66));  // 66 unreserved characters
  EXPECT_EQ(WebUtility::UnescapeString(escaped), all);
}

}  // namespace
}  // namespace Ruvo
