/*
 * Turns text into integers, floating-point numbers, booleans and single characters, writes
 * floating-point numbers back as text, and splits text at separators. Numeric parsing has two
 * stages: a helper checks the form of the text, then the public function applies the integer range
 * or hands the cleaned text to the C library. Malformed text and out-of-range integers raise
 * different exceptions, both quoting the caller's untrimmed text. The only state kept between
 * calls is one C locale, created on first use.
 */
#include "core/tools_convert.h"

#include <locale.h>

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>

#include "common/errors.h"

namespace Ruvo::TextConvert {
namespace {

bool IsAsciiSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

std::string_view TrimAscii(std::string_view text) {
  while (!text.empty() && IsAsciiSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsAsciiSpace(text.back())) text.remove_suffix(1);
  return text;
}

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    // The casts keep bytes from 0x80 up from turning negative where char is signed. Bytes are
    // compared one by one, without decoding UTF-8.
    if (Unicode::ToLower(static_cast<unsigned char>(a[i])) !=
        Unicode::ToLower(static_cast<unsigned char>(b[i]))) {
      return false;
    }
  }
  return true;
}

[[noreturn]] void Malformed(std::string_view text) {
  throw ruvo::FormatError("Input string was not in a correct format: '" + std::string(text) + "'");
}

// Reads an optional sign and the digits of an integer; false when the text is not one.
bool ReadInteger(std::string_view text, bool& negative, std::uint64_t& magnitude, bool& overflow) {
  text = TrimAscii(text);
  negative = false;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  if (text.empty()) return false;
  magnitude = 0;
  overflow = false;
  for (const char c : text) {
    // Scanning goes on after an overflow, so a long number with a stray letter still counts as
    // malformed rather than too large.
    if (c < '0' || c > '9') return false;
    const auto digit = static_cast<std::uint64_t>(c - '0');
    // Tests before multiplying, because unsigned arithmetic would wrap silently. With magnitude
    // 1844674407370955161, digit 5 still fits and gives UINT64_MAX, while digit 6 lowers the bound
    // to 1844674407370955160 and sets overflow.
    if (magnitude > (UINT64_MAX - digit) / 10) overflow = true;
    if (!overflow) magnitude = magnitude * 10 + digit;
  }
  return true;
}

[[noreturn]] void TooLarge(std::string_view text, std::string_view typeName) {
  throw ruvo::ArgumentOutOfRangeError("Value '" + std::string(text) +
                                      "' was either too large or too small for " +
                                      std::string(typeName));
}

locale_t CLocale() {
  static const locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
  return locale;
}

// Checks the form [+-] digits [, digits]* [. digits] [e [+-] digits] (a digit somewhere in
// the mantissa) and returns it without group separators; "Infinity" and "NaN" (any case) pass
// as they are. Empty when the text is malformed.
std::string FloatingForm(std::string_view text) {
  text = TrimAscii(text);
  std::string out;
  std::size_t i = 0;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) out += text[i++];
  const std::string_view rest = text.substr(i);
  if (EqualsIgnoreCase(rest, "Infinity") || EqualsIgnoreCase(rest, "NaN")) {
    return out + std::string(rest);
  }
  bool digits = false;
  bool point = false;
  // Commas are dropped without checking group sizes, so "1,234.5" becomes "1234.5" and "1,23"
  // becomes "123". A comma before the first digit or after the point ends the loop and makes the
  // text malformed.
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (c >= '0' && c <= '9') {
      digits = true;
      out += c;
    } else if (c == ',' && digits && !point) {
      // a group separator between integer digits
    } else if (c == '.' && !point) {
      point = true;
      out += c;
    } else {
      break;
    }
  }
  if (!digits) return {};
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    out += text[i++];
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) out += text[i++];
    bool exponentDigits = false;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
      exponentDigits = true;
      out += text[i];
    }
    if (!exponentDigits) return {};
  }
  // Anything left over, such as the "x" in "1e5x", makes the whole text malformed.
  return i == text.size() ? out : std::string{};
}

// The platform's general format: fixed notation unless the decimal exponent is at least
// `precision` or below -5, then "d.dddE+XX".
template <typename F>
std::string GeneralText(F value, int precision) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
  if (value == 0) return "0";
  char buffer[64];
  // Without a precision argument, to_chars yields the fewest digits that read back to the same F,
  // so a float must not be widened to double first. 1234.5 gives "1.2345e+03", which is then taken
  // apart into digits "12345" and exponent 3.
  const auto result =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
  const std::string_view sci(buffer, static_cast<std::size_t>(result.ptr - buffer));
  const std::size_t e = sci.find('e');
  std::string_view mantissa = sci.substr(0, e);
  const int exponent = std::stoi(std::string(sci.substr(e + 1)));
  std::string out;
  if (mantissa.front() == '-') {
    out += '-';
    mantissa.remove_prefix(1);
  }
  std::string digits;
  for (const char c : mantissa) {
    if (c != '.') digits += c;
  }
  // For 1e20 this gives "1E+20"; the exponent is padded to at least two digits, as in "1E-06".
  if (exponent >= precision || exponent < -5) {
    out += digits[0];
    if (digits.size() > 1) out += "." + digits.substr(1);
    out += exponent < 0 ? "E-" : "E+";
    const std::string magnitude = std::to_string(exponent < 0 ? -exponent : exponent);
    if (magnitude.size() < 2) out += '0';
    out += magnitude;
  } else if (exponent < 0) {
    // 1.5e-3 has digits "15" and exponent -3, so two zeros follow the point: "0.0015".
    out += "0." + std::string(static_cast<std::size_t>(-exponent - 1), '0') + digits;
  } else if (digits.size() <= static_cast<std::size_t>(exponent) + 1) {
    // 1.2e3 has digits "12" and needs four integer places, so two zeros are added: "1200".
    out += digits + std::string(static_cast<std::size_t>(exponent) + 1 - digits.size(), '0');
  } else {
    const auto split = static_cast<std::size_t>(exponent) + 1;
    out += digits.substr(0, split) + "." + digits.substr(split);
  }
  return out;
}

}  // namespace

std::int64_t ParseSigned(std::string_view text, std::int64_t min, std::int64_t max,
                         std::string_view typeName) {
  bool negative = false;
  bool overflow = false;
  std::uint64_t magnitude = 0;
  if (!ReadInteger(text, negative, magnitude, overflow)) Malformed(text);
  // The magnitude limit for negatives is -min, computed unsigned because negating INT64_MIN would
  // overflow. With min -128 the limit is 128, so "-128" passes and "-129" is too large. This
  // relies on min <= 0 <= max.
  const std::uint64_t limit = negative ? std::uint64_t{0} - static_cast<std::uint64_t>(min)
                                       : static_cast<std::uint64_t>(max);
  if (overflow || magnitude > limit) TooLarge(text, typeName);
  return negative ? static_cast<std::int64_t>(std::uint64_t{0} - magnitude)
                  : static_cast<std::int64_t>(magnitude);
}

std::uint64_t ParseUnsigned(std::string_view text, std::uint64_t max, std::string_view typeName) {
  bool negative = false;
  bool overflow = false;
  std::uint64_t magnitude = 0;
  if (!ReadInteger(text, negative, magnitude, overflow)) Malformed(text);
  if (overflow || magnitude > max || (negative && magnitude != 0)) TooLarge(text, typeName);
  return magnitude;
}

double ParseDouble(std::string_view text) {
  const std::string form = FloatingForm(text);
  if (form.empty()) Malformed(text);
  // The fixed locale keeps '.' as the decimal point whatever the process locale is. The form is
  // already checked, so no end pointer is needed. Values beyond the range of double come back as
  // infinity, not as an exception.
  return strtod_l(form.c_str(), nullptr, CLocale());
}

float ParseFloat(std::string_view text) {
  const std::string form = FloatingForm(text);
  if (form.empty()) Malformed(text);
  return strtof_l(form.c_str(), nullptr, CLocale());
}

bool ParseBool(std::string_view text) {
  const std::string_view trimmed = Unicode::Trim(text);
  if (EqualsIgnoreCase(trimmed, "True")) return true;
  if (EqualsIgnoreCase(trimmed, "False")) return false;
  throw ruvo::FormatError("String '" + std::string(text) +
                          "' was not recognized as a valid Boolean.");
}

char32_t ParseChar(std::string_view text) {
  // Nothing is trimmed, since a lone space is itself a valid character. The length is counted
  // after decoding, so one character may take several bytes.
  const std::u32string code = Unicode::DecodeUtf8(text);
  if (code.size() != 1) throw ruvo::FormatError("String must be exactly one character long.");
  return code[0];
}

// The 15 only decides when exponent notation starts; it does not round. 1e14 is written out in
// full, 1e15 becomes "1E+15", and 0.1 + 0.2 still shows all 17 digits.
std::string DoubleText(double value) { return GeneralText(value, 15); }

std::string FloatText(float value) { return GeneralText(value, 7); }

// The pieces are views into `text`, so its storage must outlive them.
std::vector<std::string_view> SplitAny(std::string_view text, std::u32string_view separators) {
  std::vector<std::string> encoded;
  for (const char32_t c : separators) {
    std::string s;
    Unicode::AppendUtf8(s, c);
    encoded.push_back(std::move(s));
  }
  std::vector<std::string_view> pieces;
  std::size_t start = 0;
  std::size_t i = 0;
  while (i < text.size()) {
    std::size_t matched = 0;
    for (const std::string& s : encoded) {
      // Comparing at every byte offset is sound for valid UTF-8, because an encoded character
      // never matches in the middle of another. Nor is one a prefix of another, so the order of
      // separators does not matter.
      if (text.substr(i).starts_with(s)) {
        matched = s.size();
        break;
      }
    }
    if (matched == 0) {
      ++i;
      continue;
    }
    pieces.push_back(text.substr(start, i - start));
    i += matched;
    start = i;
  }
  // The tail is added even when empty: "a," split at ',' gives "a" and "", and empty text gives
  // one empty piece.
  pieces.push_back(text.substr(start));
  return pieces;
}

}  // namespace Ruvo::TextConvert
