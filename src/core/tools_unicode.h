#pragma once
// Unicode helpers of the utility library. Host text is UTF-8; a broken sequence reads as one
// U+FFFD per maximal ill-formed part, so it never swallows the character that follows it.
#include <string>
#include <string_view>

#include "core/bytes.h"

namespace Ruvo::Unicode {

/// Code points of a UTF-8 text; each maximal ill-formed part becomes U+FFFD.
std::u32string DecodeUtf8(std::string_view text);

/// Appends the UTF-8 form of `codePoint` (surrogates and values past U+10FFFF as U+FFFD).
void AppendUtf8(std::string& out, char32_t codePoint);

/// UTF-8 text of code points.
std::string EncodeUtf8(std::u32string_view codePoints);

/// UTF-16 little-endian bytes of a UTF-8 text: two bytes per code unit, surrogate pairs past
/// U+FFFF.
Bytes EncodeUtf16Le(std::string_view text);

/// True for the characters that the platform's trimming removes (Unicode white space).
bool IsWhiteSpace(char32_t codePoint);

/// `text` without leading and trailing white space (as IsWhiteSpace tells it).
std::string_view Trim(std::string_view text);

/// Simple (one-to-one) upper-case mapping, independent of the current locale.
char32_t ToUpper(char32_t codePoint);

/// Simple (one-to-one) lower-case mapping, independent of the current locale.
char32_t ToLower(char32_t codePoint);

}  // namespace Ruvo::Unicode
