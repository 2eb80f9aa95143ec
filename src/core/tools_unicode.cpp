/*
 * Converts text between UTF-8, code points and UTF-16, trims it and maps letter case. DecodeOne is
 * the one reader of UTF-8: the decoding loops and Trim call it and cut off the length it reports,
 * so they treat broken input alike. Encoding to UTF-8 goes through AppendUtf8, which replaces
 * values that have no valid form. The case mappings take one code point at a time and share a
 * locale object that is created on first use.
 */
#include "core/tools_unicode.h"

#include <locale.h>
#include <wctype.h>

namespace Ruvo::Unicode {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Decodes the unit that starts text[0] (text is not empty) and sets `length` to its bytes: a
// whole well-formed sequence, or the maximal ill-formed part of one (at least one byte).
char32_t DecodeOne(std::string_view text, std::size_t& length) {
  const auto lead = static_cast<unsigned char>(text[0]);
  if (lead < 0x80) {
    length = 1;
    return lead;
  }
  std::size_t need = 0;
  char32_t value = 0;
  // Range allowed for the next byte. Some lead bytes narrow it for the second byte only, and the
  // loop widens it again after that.
  unsigned char low = 0x80;
  unsigned char high = 0xBF;
  // C0 and C1 could only start overlong forms, so they fall through to the last branch, as does a
  // stray continuation byte.
  if (lead >= 0xC2 && lead <= 0xDF) {
    need = 2;
    value = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    need = 3;
    value = lead & 0x0F;
    if (lead == 0xE0) low = 0xA0;   // overlong forms
    if (lead == 0xED) high = 0x9F;  // surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    need = 4;
    value = lead & 0x07;
    if (lead == 0xF0) low = 0x90;   // overlong forms
    if (lead == 0xF4) high = 0x8F;  // beyond U+10FFFF
  } else {
    length = 1;
    return kReplacement;
  }
  std::size_t i = 1;
  for (; i < need && i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    // The offending byte is not counted in the length, so it is read afresh next time: E2 82 41
    // gives U+FFFD for two bytes and then "A".
    if (c < low || c > high) break;
    // Each continuation byte adds six bits: E4 BD A0 goes 0x4, 0x13D, 0x4F60.
    value = (value << 6) | (c & 0x3F);
    low = 0x80;
    high = 0xBF;
  }
  length = i;
  return i == need ? value : kReplacement;
}

// The built-in UTF-8 locale carries the Unicode case tables; a system without it falls back
// to ASCII mappings.
locale_t CaseLocale() {
  // Created once and kept for the life of the process; it is null when the system lacks this
  // locale.
  static const locale_t locale = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
  return locale;
}

}  // namespace

std::u32string DecodeUtf8(std::string_view text) {
  std::u32string out;
  out.reserve(text.size());
  while (!text.empty()) {
    std::size_t length = 0;
    out.push_back(DecodeOne(text, length));
    text.remove_prefix(length);
  }
  return out;
}

void AppendUtf8(std::string& out, char32_t c) {
  if ((c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) c = kReplacement;
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (c >> 18)));
    out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

std::string EncodeUtf8(std::u32string_view codePoints) {
  std::string out;
  out.reserve(codePoints.size());
  for (const char32_t c : codePoints) AppendUtf8(out, c);
  return out;
}

Bytes EncodeUtf16Le(std::string_view text) {
  Bytes out;
  // Two bytes per input byte is an upper bound: even a four-byte sequence yields only four bytes.
  out.reserve(text.size() * 2);
  const auto unit = [&out](char32_t u) {
    out.push_back(static_cast<std::uint8_t>(u & 0xFF));
    out.push_back(static_cast<std::uint8_t>(u >> 8));
  };
  while (!text.empty()) {
    std::size_t length = 0;
    const char32_t c = DecodeOne(text, length);
    text.remove_prefix(length);
    if (c < 0x10000) {
      unit(c);
    } else {
      // U+1F600 leaves 0xF600 after the subtraction, which splits into D83D and DE00. DecodeOne
      // does not return surrogates, so the branch above cannot emit a lone one.
      unit(0xD800 + ((c - 0x10000) >> 10));
      unit(0xDC00 + ((c - 0x10000) & 0x3FF));
    }
  }
  return out;
}

bool IsWhiteSpace(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
         c == 0x3000;
}

std::string_view Trim(std::string_view text) {
  // Broken bytes read as U+FFFD, which is not white space, so trimming stops at them.
  while (!text.empty()) {
    std::size_t length = 0;
    if (!IsWhiteSpace(DecodeOne(text, length))) break;
    text.remove_prefix(length);
  }
  while (!text.empty()) {
    // The last character is whichever well-formed sequence of 1 to 4 bytes ends the text.
    std::size_t cut = 0;
    // Tries longer endings until one decodes as a whole: for U+3000 (E3 80 80) the endings of one
    // and two bytes are stray continuation bytes, and k = 3 fits.
    for (std::size_t k = 1; k <= 4 && k <= text.size() && cut == 0; ++k) {
      std::size_t length = 0;
      const char32_t c = DecodeOne(text.substr(text.size() - k), length);
      if (length == k && IsWhiteSpace(c)) cut = k;
    }
    if (cut == 0) break;
    text.remove_suffix(cut);
  }
  return text;
}

char32_t ToUpper(char32_t c) {
  // ASCII is settled by arithmetic, so it does not depend on the locale being available.
  if (c < 0x80) return (c >= 'a' && c <= 'z') ? c - 0x20 : c;
  const locale_t locale = CaseLocale();
  if (locale == static_cast<locale_t>(0)) return c;
  return static_cast<char32_t>(towupper_l(static_cast<wint_t>(c), locale));
}

char32_t ToLower(char32_t c) {
  if (c < 0x80) return (c >= 'A' && c <= 'Z') ? c + 0x20 : c;
  const locale_t locale = CaseLocale();
  if (locale == static_cast<locale_t>(0)) return c;
  return static_cast<char32_t>(towlower_l(static_cast<wint_t>(c), locale));
}

}  // namespace Ruvo::Unicode
