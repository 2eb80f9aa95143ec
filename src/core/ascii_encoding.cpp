#include "core/ascii_encoding.h"

namespace Ruvo::Ascii {
namespace {

// Length of the UTF-8 unit that starts at text[0] (text is not empty): a whole well-formed
// sequence, or the maximal ill-formed part of one (at least one byte), so that a broken
// sequence never swallows the ASCII byte that follows it.
std::size_t Utf8UnitLength(std::string_view text) {
  const auto lead = static_cast<unsigned char>(text[0]);
  std::size_t length = 0;
  unsigned char low = 0x80;
  unsigned char high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;   // overlong forms
    if (lead == 0xED) high = 0x9F;  // surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;   // overlong forms
    if (lead == 0xF4) high = 0x8F;  // beyond U+10FFFF
  } else {
    return 1;  // a stray continuation byte or a byte that never starts a sequence
  }
  std::size_t i = 1;
  for (; i < length && i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c < low || c > high) break;
    low = 0x80;
    high = 0xBF;
  }
  return i;
}

}  // namespace

Bytes Encode(std::string_view text) {
  Bytes out;
  out.reserve(text.size());
  while (!text.empty()) {
    const auto c = static_cast<unsigned char>(text[0]);
    if (c < 0x80) {
      out.push_back(c);
      text.remove_prefix(1);
    } else {
      out.push_back('?');
      text.remove_prefix(Utf8UnitLength(text));
    }
  }
  return out;
}

std::string Decode(std::span<const std::uint8_t> bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (const std::uint8_t b : bytes) out.push_back(b < 0x80 ? static_cast<char>(b) : '?');
  return out;
}

}  // namespace Ruvo::Ascii
