#pragma once
// Text-to-value and value-to-text conversions of the utility library's generic helpers, with
// the invariant culture's rules: integers allow white space around them and one leading sign;
// booleans are "True"/"False" in any case; floating-point numbers take the shortest text that
// reads back to the same value.
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "core/tools_unicode.h"

namespace Ruvo::TextConvert {

/// Parses a signed integer in [min, max]; FormatError for malformed text, ArgumentOutOfRangeError
/// for a value outside the range. `typeName` names the target in messages.
std::int64_t ParseSigned(std::string_view text, std::int64_t min, std::int64_t max,
                         std::string_view typeName);
/// Parses an unsigned integer up to `max` ("-0" reads as 0); errors as ParseSigned.
std::uint64_t ParseUnsigned(std::string_view text, std::uint64_t max, std::string_view typeName);
/// Parses a double (white space around it, exponent, "Infinity", "-Infinity", "NaN").
double ParseDouble(std::string_view text);
/// Parses a float with the same rules as ParseDouble.
float ParseFloat(std::string_view text);
/// Parses "True" or "False" in any case, white space around it allowed.
bool ParseBool(std::string_view text);
/// Parses a text of exactly one character.
char32_t ParseChar(std::string_view text);

/// Shortest text that reads back to `value` ("Infinity", "-Infinity", "NaN" for the others).
std::string DoubleText(double value);
/// Shortest text that reads back to `value` as a float.
std::string FloatText(float value);

/// Pieces of `text` between any of the `separators`, empty pieces included.
std::vector<std::string_view> SplitAny(std::string_view text, std::u32string_view separators);

template <typename T>
inline constexpr bool kIsTextType =
    std::is_convertible_v<const T&, std::string_view> && !std::is_same_v<T, std::nullptr_t>;

/// The value of type T that `text` denotes, by the rules above; the text itself for text types.
template <typename T>
T FromText(std::string_view text) {
  if constexpr (std::is_same_v<T, std::string>) {
    return std::string(text);
  } else if constexpr (std::is_same_v<T, bool>) {
    return ParseBool(text);
  } else if constexpr (std::is_same_v<T, char32_t>) {
    return ParseChar(text);
  } else if constexpr (std::is_integral_v<T> && std::is_signed_v<T>) {
    return static_cast<T>(ParseSigned(text, std::numeric_limits<T>::min(),
                                      std::numeric_limits<T>::max(), "a signed integer"));
  } else if constexpr (std::is_integral_v<T>) {
    return static_cast<T>(
        ParseUnsigned(text, std::numeric_limits<T>::max(), "an unsigned integer"));
  } else if constexpr (std::is_same_v<T, float>) {
    return ParseFloat(text);
  } else if constexpr (std::is_same_v<T, double>) {
    return ParseDouble(text);
  } else {
    static_assert(sizeof(T) == 0, "no text conversion for this type");
  }
}

/// Appends the text of `value`: text as it is, "True"/"False", decimal integers, shortest
/// round-trip floating-point text, a character in UTF-8.
template <typename T>
void AppendText(std::string& out, const T& value) {
  if constexpr (kIsTextType<T>) {
    out += std::string_view(value);
  } else if constexpr (std::is_same_v<T, bool>) {
    out += value ? "True" : "False";
  } else if constexpr (std::is_same_v<T, char32_t>) {
    Unicode::AppendUtf8(out, value);
  } else if constexpr (std::is_integral_v<T>) {
    out += std::to_string(value);
  } else if constexpr (std::is_same_v<T, float>) {
    out += FloatText(value);
  } else if constexpr (std::is_same_v<T, double>) {
    out += DoubleText(value);
  } else {
    static_assert(sizeof(T) == 0, "no text conversion for this type");
  }
}

/// The platform's kind name of an element type ("Byte", "Int32", "Single", "Object"...).
template <typename T>
constexpr std::string_view TypeKindName() {
  if constexpr (std::is_same_v<T, bool>) {
    return "Boolean";
  } else if constexpr (std::is_same_v<T, char16_t> || std::is_same_v<T, char32_t> ||
                       std::is_same_v<T, wchar_t>) {
    return "Char";
  } else if constexpr (std::is_integral_v<T>) {
    constexpr bool s = std::is_signed_v<T>;
    if constexpr (sizeof(T) == 1)
      return s ? "SByte" : "Byte";
    else if constexpr (sizeof(T) == 2)
      return s ? "Int16" : "UInt16";
    else if constexpr (sizeof(T) == 4)
      return s ? "Int32" : "UInt32";
    else
      return s ? "Int64" : "UInt64";
  } else if constexpr (std::is_same_v<T, float>) {
    return "Single";
  } else if constexpr (std::is_same_v<T, double>) {
    return "Double";
  } else if constexpr (std::is_same_v<T, std::string>) {
    return "String";
  } else {
    return "Object";
  }
}

}  // namespace Ruvo::TextConvert
