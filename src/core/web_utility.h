#pragma once
// URI data escaping (RFC 3986) of UTF-8 text.
#include <string>

namespace Ruvo {

class WebUtility {
 public:
  WebUtility() = delete;

  /// Percent-encodes every byte outside letters, digits, "-", ".", "_" and "~" as %XX
  /// (upper-case hexadecimal).
  static std::string EscapeString(const std::string& text);
  /// Decodes every %XX with two hexadecimal digits (either case) to its byte; a "%" not
  /// followed by two hexadecimal digits is kept as it stands.
  static std::string UnescapeString(const std::string& text);
};

}  // namespace Ruvo
