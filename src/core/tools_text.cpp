// Text helpers of Tools: humanised numbers and durations, digit grouping, case changes, the
// regular-expression helpers and asset path normalisation.
#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <memory>

#include "core/tools.h"
#include "core/tools_number_format.h"

namespace Ruvo {
namespace {

// Owning handle for a compiled pattern, so it is freed on every way out, including when RunMatch
// throws.
struct CodeFree {
  void operator()(pcre2_code* code) const noexcept { pcre2_code_free(code); }
};
using RegexCode = std::unique_ptr<pcre2_code, CodeFree>;

struct MatchDataFree {
  void operator()(pcre2_match_data* data) const noexcept { pcre2_match_data_free(data); }
};
using MatchData = std::unique_ptr<pcre2_match_data, MatchDataFree>;

PCRE2_SPTR Subject(std::string_view text) {
  // PCRE2 wants a pointer even for an empty text.
  return reinterpret_cast<PCRE2_SPTR>(text.empty() ? "" : text.data());
}

// The engine reports a negative result for a code it does not know or a message longer than the
// buffer; the bare number then stands in for the text.
std::string ErrorText(int code) {
  PCRE2_UCHAR buffer[256];
  if (pcre2_get_error_message(code, buffer, sizeof buffer) < 0)
    return "error " + std::to_string(code);
  return reinterpret_cast<const char*>(buffer);
}

// \d and \w take their Unicode meaning, as on the platform whose scripts these are; a broken
// UTF-8 sequence in the subject simply matches nothing instead of failing the whole match.
RegexCode Compile(std::string_view pattern) {
  int error = 0;
  PCRE2_SIZE offset = 0;
  pcre2_code* code =
      pcre2_compile(Subject(pattern), pattern.size(),
                    PCRE2_UTF | PCRE2_UCP | PCRE2_MATCH_INVALID_UTF, &error, &offset, nullptr);
  // A null result means that error and offset were filled in. The offset counts bytes of the
  // pattern, because the code units are 8 bits wide.
  if (code == nullptr) {
    throw ruvo::ArgumentError("Invalid pattern '" + std::string(pattern) + "' at offset " +
                              std::to_string(offset) + ": " + ErrorText(error));
  }
  return RegexCode(code);
}

// Runs one match; false for no match, ArgumentError when the engine gives up (match limits).
bool RunMatch(const pcre2_code* code, std::string_view subject, pcre2_match_data* data) {
  const int rc = pcre2_match(code, Subject(subject), subject.size(), 0, 0, data, nullptr);
  if (rc >= 0) return true;
  if (rc == PCRE2_ERROR_NOMATCH) return false;
  throw ruvo::ArgumentError("The regular expression could not be matched: " + ErrorText(rc));
}

// Makes one pass from left to right and does not scan its own output again: replacing "//" by "/"
// turns "////" into "//". `from` must not be empty, or start would never move on and the loop
// would not end.
std::string ReplaceAll(std::string_view text, std::string_view from, std::string_view to) {
  std::string out;
  out.reserve(text.size());
  std::size_t start = 0;
  for (std::size_t at = text.find(from); at != std::string_view::npos;
       at = text.find(from, start)) {
    out.append(text.substr(start, at - start));
    out.append(to);
    start = at + from.size();
  }
  out.append(text.substr(start));
  return out;
}

}  // namespace

// Integer division drops the remainder, so 25000 gives "2万". Numbers up to 10000, and negative
// ones of whatever size, come out as plain digits.
std::string Tools::HumanizeNumber(int n) {
  if (n > 100000000) return std::to_string(n / 100000000) + "亿";
  if (n > 10000000) return std::to_string(n / 10000000) + "千万";
  if (n > 1000000) return std::to_string(n / 1000000) + "百万";
  if (n >= 10001) return std::to_string(n / 10000) + "万";
  return std::to_string(n);
}

// Splits the seconds into days, hours, minutes and seconds: 90061 gives "1天1小时1分钟1秒".
std::string Tools::HumanizeTimeString(int seconds) {
  // Truncating division keeps each part's sign, so a negative duration has negative parts.
  const struct {
    int value;
    const char* unit;
  } parts[] = {
      {seconds / 86400, "天"},
      {seconds / 3600 % 24, "小时"},
      {seconds / 60 % 60, "分钟"},
      {seconds % 60, "秒"},
  };
  std::string out;
  for (const auto& part : parts) {
    // Parts equal to zero are left out, so 3605 gives "1小时5秒" and 0 gives an empty string.
    if (part.value != 0) out += std::to_string(part.value) + part.unit;
  }
  return out;
}

// Only builds the pattern, "##,###" for a separator of ","; the digits are laid out by
// FormatInteger.
std::string Tools::NumberFormatTo3(std::int64_t num, std::string_view sp) {
  std::string pattern = "##";
  pattern += sp;
  pattern += "###";
  return NumberFormat::FormatInteger(num, pattern);
}

// Works on code points rather than bytes, so a first letter of several bytes is mapped whole:
// "hELLO" becomes "Hello".
std::string Tools::ToTitleCase(std::string_view word) {
  std::u32string code = Unicode::DecodeUtf8(word);
  if (code.empty()) throw ruvo::ArgumentError("ToTitleCase: the word is empty");
  code[0] = Unicode::ToUpper(code[0]);
  for (std::size_t i = 1; i < code.size(); ++i) code[i] = Unicode::ToLower(code[i]);
  return Unicode::EncodeUtf8(code);
}

// Lowers the first letter, then puts "_" at each step from a small to a capital ASCII letter:
// "HelloWorld" becomes "helloWorld" and then "hello_world".
std::string Tools::ToSentenceCase(std::string_view text) {
  std::u32string code = Unicode::DecodeUtf8(text);
  if (code.empty()) throw ruvo::ArgumentError("ToSentenceCase: the text is empty");
  code[0] = Unicode::ToLower(code[0]);
  const std::string lowered = Unicode::EncodeUtf8(code);
  // "[a-z][A-Z]" is ASCII only, and ASCII bytes never occur inside a UTF-8 sequence.
  const auto lower = [](char c) { return c >= 'a' && c <= 'z'; };
  const auto upper = [](char c) { return c >= 'A' && c <= 'Z'; };
  std::string out;
  // Each pair of two bytes grows to three, so half as much again is the most the result can need.
  out.reserve(lowered.size() + lowered.size() / 2);
  for (std::size_t i = 0; i < lowered.size();) {
    if (i + 1 < lowered.size() && lower(lowered[i]) && upper(lowered[i + 1])) {
      out += lowered[i];
      out += '_';
      out += static_cast<char>(lowered[i + 1] - 'A' + 'a');
      // Both letters are used up, so the capital just lowered does not start another pair: "aBC"
      // gives "a_bC".
      i += 2;
    } else {
      out += lowered[i++];
    }
  }
  return out;
}

bool Tools::IsNumber(std::string_view text) {
  // The pattern would accept an empty text, so that case has to be refused here.
  if (text.empty()) {
    ruvo::framework::Log::Warning("传入的值为空！请检查");
    return false;
  }
  // Compiled on the first call and shared afterwards. Matching only reads it, while the match data
  // is written to and is therefore made anew for each call.
  static const RegexCode digits = Compile("^\\d*$");
  const MatchData data(pcre2_match_data_create_from_pattern(digits.get(), nullptr));
  if (!data) throw std::bad_alloc();
  return RunMatch(digits.get(), text, data.get());
}

bool Tools::IsContains(std::string_view numberStr, std::string_view testValue, char32_t sp) {
  // An empty list contains nothing, not even an empty testValue.
  if (numberStr.empty()) return false;
  const char32_t separators[] = {sp};
  for (const std::string_view piece : TextConvert::SplitAny(numberStr, {separators, 1})) {
    // Pieces are compared whole, so a piece "12" does not count as "1".
    if (piece == testValue) return true;
  }
  return false;
}

// Has three outcomes: nullopt when the pattern has no capture groups, even if it would match; one
// empty string per group when nothing matches; otherwise the captured texts, with group g in slot
// g - 1.
std::optional<std::vector<std::string>> Tools::Match(std::string_view find,
                                                     std::string_view pattern) {
  const RegexCode code = Compile(pattern);
  std::uint32_t groups = 0;
  pcre2_pattern_info(code.get(), PCRE2_INFO_CAPTURECOUNT, &groups);
  if (groups == 0) return std::nullopt;
  const MatchData data(pcre2_match_data_create_from_pattern(code.get(), nullptr));
  if (!data) throw std::bad_alloc();
  std::vector<std::string> slots(groups);
  if (!RunMatch(code.get(), find, data.get())) return slots;
  const PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(data.get());
  // The vector holds a start and an end offset per group, and pair 0 is the whole match. For
  // "(\d+)-(\d+)" on "a12-34", group 1 is 1 to 3 ("12") and group 2 is 4 to 6 ("34").
  for (std::uint32_t g = 1; g <= groups; ++g) {
    const PCRE2_SIZE start = ovector[2 * g];
    const PCRE2_SIZE end = ovector[2 * g + 1];
    if (start == PCRE2_UNSET || end <= start) break;  // unset or empty: the rest stay empty
    slots[g - 1] = std::string(find.substr(start, end - start));
  }
  return slots;
}

std::string Tools::FormatToAssetUrl(std::string_view filePath) {
  // Backslashes go first, so that a doubled one becomes "//", which the next step reduces to "/".
  std::string path = ReplaceAll(filePath, "\\", "/");
  // Trim returns a view into the temporary that ReplaceAll made, so it must be copied within this
  // same statement.
  path = std::string(Unicode::Trim(ReplaceAll(path, "//", "/")));
  path = std::string(Unicode::Trim(ReplaceAll(path, "///", "/")));
  return std::string(Unicode::Trim(ReplaceAll(path, "\\\\", "/")));
}

}  // namespace Ruvo
