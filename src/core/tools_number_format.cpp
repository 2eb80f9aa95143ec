#include "core/tools_number_format.h"

#include <algorithm>
#include <vector>

#include "common/errors.h"
#include "core/tools_unicode.h"

namespace Ruvo::NumberFormat {
namespace {

// A decimal number as significant digits (no trailing zeros) and the position of the decimal
// point counted from the first digit; zero has no digits.
struct Number {
  std::string digits;
  long long scale = 0;
  bool negative = false;
};

Number ToNumber(std::int64_t value) {
  Number n;
  n.negative = value < 0;
  const std::uint64_t magnitude = n.negative ? std::uint64_t{0} - static_cast<std::uint64_t>(value)
                                             : static_cast<std::uint64_t>(value);
  if (magnitude != 0) {
    n.digits = std::to_string(magnitude);
    n.scale = static_cast<long long>(n.digits.size());
    while (n.digits.back() == '0') n.digits.pop_back();
  } else {
    n.negative = false;
  }
  return n;
}

// Keeps the digits before `pos`, rounding half away from zero; a number that rounds away
// entirely becomes (unsigned) zero.
void Round(Number& n, long long pos) {
  std::size_t i = 0;
  while (static_cast<long long>(i) < pos && i < n.digits.size()) ++i;
  if (static_cast<long long>(i) == pos && i < n.digits.size() && n.digits[i] >= '5') {
    while (i > 0 && n.digits[i - 1] == '9') --i;
    if (i > 0) {
      ++n.digits[i - 1];
    } else {
      ++n.scale;
      n.digits[0] = '1';
      i = 1;
    }
  } else {
    while (i > 0 && n.digits[i - 1] == '0') --i;
  }
  n.digits.resize(i);
  if (i == 0) {
    n.negative = false;
    n.scale = 0;
  }
}

// Steps `src` over the literal that `opener` (a quote or a backslash, just read) starts: the
// quoted text and its closing quote, or the one escaped character.
void SkipLiteral(const std::u32string& f, std::size_t& src, char32_t opener) {
  if (opener == U'\\') {
    if (src < f.size() && f[src] != 0) ++src;
    return;
  }
  while (src < f.size() && f[src] != 0 && f[src++] != opener) {
  }
}

// Start of section `section` (0: positive, 1: negative, 2: zero); 0 when that section is
// missing or empty, so the first section stands in for it.
std::size_t FindSection(const std::u32string& f, int section) {
  if (section == 0) return 0;
  std::size_t src = 0;
  while (src < f.size()) {
    const char32_t ch = f[src++];
    switch (ch) {
      case U'\'':
      case U'"':
      case U'\\':
        SkipLiteral(f, src, ch);
        break;
      case U';':
        if (--section != 0) break;
        if (src < f.size() && f[src] != 0 && f[src] != U';') return src;
        return 0;
      case 0:
        return 0;
      default:
        break;
    }
  }
  return 0;
}

// What one section says about placeholders, grouping and scaling.
struct Layout {
  long long digitCount = 0;
  long long decimalPos = -1;
  long long firstDigit = 0x7FFFFFFF;
  long long lastDigit = 0;
  long long scaleAdjust = 0;
  bool thousandSeps = false;
  bool scientific = false;
};

Layout Scan(const std::u32string& f, std::size_t src) {
  Layout l;
  long long thousandPos = -1;
  long long thousandCount = 0;
  while (src < f.size()) {
    const char32_t ch = f[src++];
    if (ch == 0 || ch == U';') break;
    switch (ch) {
      case U'#':
        ++l.digitCount;
        break;
      case U'0':
        if (l.firstDigit == 0x7FFFFFFF) l.firstDigit = l.digitCount;
        ++l.digitCount;
        l.lastDigit = l.digitCount;
        break;
      case U'.':
        if (l.decimalPos < 0) l.decimalPos = l.digitCount;
        break;
      case U',':
        if (l.digitCount > 0 && l.decimalPos < 0) {
          if (thousandPos >= 0) {
            if (thousandPos == l.digitCount) {
              ++thousandCount;
              break;
            }
            l.thousandSeps = true;
          }
          thousandPos = l.digitCount;
          thousandCount = 1;
        }
        break;
      case U'%':
        l.scaleAdjust += 2;
        break;
      case U'\u2030':
        l.scaleAdjust += 3;
        break;
      case U'\'':
      case U'"':
      case U'\\':
        SkipLiteral(f, src, ch);
        break;
      case U'E':
      case U'e':
        if ((src < f.size() && f[src] == U'0') ||
            (src + 1 < f.size() && (f[src] == U'+' || f[src] == U'-') && f[src + 1] == U'0')) {
          l.scientific = true;
        }
        break;
      default:
        break;
    }
  }
  if (l.decimalPos < 0) l.decimalPos = l.digitCount;
  if (thousandPos >= 0) {
    if (thousandPos == l.decimalPos) {
      l.scaleAdjust -= thousandCount * 3;  // "0," divides by 1000 per comma
    } else {
      l.thousandSeps = true;
    }
  }
  return l;
}

}  // namespace

std::string FormatInteger(std::int64_t value, std::string_view format) {
  const std::u32string f = Unicode::DecodeUtf8(format);
  Number n = ToNumber(value);

  std::size_t section = FindSection(f, n.digits.empty() ? 2 : n.negative ? 1 : 0);
  Layout l;
  while (true) {
    l = Scan(f, section);
    if (l.scientific) {
      throw ruvo::NotSupportedError("Exponent notation is not supported in a number pattern");
    }
    if (!n.digits.empty()) {
      n.scale += l.scaleAdjust;
      Round(n, n.scale + l.digitCount - l.decimalPos);
      if (n.digits.empty()) {
        const std::size_t zero = FindSection(f, 2);
        if (zero != section) {
          section = zero;
          continue;
        }
      }
    }
    break;
  }

  const long long firstDigit = l.firstDigit < l.decimalPos ? l.decimalPos - l.firstDigit : 0;
  const long long lastDigit = l.lastDigit > l.decimalPos ? l.decimalPos - l.lastDigit : 0;
  long long digPos = std::max(n.scale, l.decimalPos);
  long long adjust = n.scale - l.decimalPos;

  // Group separators go after the digit whose position (counted from the decimal point) is
  // one past a multiple of three; the positions are known before writing left to right.
  std::vector<long long> separators;
  if (l.thousandSeps) {
    const long long totalDigits = digPos + std::min(adjust, 0LL);
    const long long numDigits = std::max(firstDigit, totalDigits);
    for (long long at = 3; numDigits > at; at += 3) separators.push_back(at);
  }
  long long separator = static_cast<long long>(separators.size()) - 1;

  std::string out;
  if (n.negative && section == 0 && !n.digits.empty()) out += '-';
  std::size_t dig = 0;
  const auto put = [&](char c) {
    out += c;
    if (l.thousandSeps && digPos > 1 && separator >= 0 &&
        digPos == separators[static_cast<std::size_t>(separator)] + 1) {
      out += ',';
      --separator;
    }
  };

  bool decimalWritten = false;
  std::size_t src = section;
  while (src < f.size()) {
    const char32_t ch = f[src++];
    if (ch == 0 || ch == U';') break;
    if (adjust > 0 && (ch == U'#' || ch == U'0' || ch == U'.')) {
      // More integer digits than placeholders: the first placeholder takes the extra ones.
      while (adjust > 0) {
        put(dig < n.digits.size() ? n.digits[dig++] : '0');
        --digPos;
        --adjust;
      }
    }
    switch (ch) {
      case U'#':
      case U'0': {
        char c = 0;
        if (adjust < 0) {
          ++adjust;
          c = digPos <= firstDigit ? '0' : 0;
        } else {
          c = dig < n.digits.size() ? n.digits[dig++] : (digPos > lastDigit ? '0' : 0);
        }
        if (c != 0) put(c);
        --digPos;
        break;
      }
      case U'.':
        if (digPos != 0 || decimalWritten) break;
        if (lastDigit < 0 || (l.decimalPos < l.digitCount && dig < n.digits.size())) {
          out += '.';
          decimalWritten = true;
        }
        break;
      case U',':
        break;
      case U'\'':
      case U'"':
        while (src < f.size() && f[src] != 0 && f[src] != ch) Unicode::AppendUtf8(out, f[src++]);
        if (src < f.size() && f[src] != 0) ++src;
        break;
      case U'\\':
        if (src < f.size() && f[src] != 0) Unicode::AppendUtf8(out, f[src++]);
        break;
      default:  // "%", "‰" and every literal character
        Unicode::AppendUtf8(out, ch);
        break;
    }
  }
  return out;
}

}  // namespace Ruvo::NumberFormat
