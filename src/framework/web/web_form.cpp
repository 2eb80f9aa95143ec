/*
 * Builds a form body by encoding each name and value before joining them, so separators inside the
 * data stay distinct from the real ones.
 */
#include "framework/web/web_form.h"

namespace ruvo::framework {

std::string WebForm::EncodeComponent(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  for (const char ch : text) {
    // Unsigned, so that bytes from 0x80 up index kHex within its range: 0xC3 becomes %C3.
    const auto c = static_cast<unsigned char>(ch);
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
        c == '.' || c == '_' || c == '~') {
      out += static_cast<char>(c);
    } else if (c == ' ') {
      out += '+';
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 0x0F];
    }
  }
  return out;
}

std::string WebForm::Encode() const {
  std::string body;
  for (const auto& [name, value] : fields_) {
    // The '=' is added even for a blank field, so body is non-empty after the first one.
    if (!body.empty()) body += '&';
    body += EncodeComponent(name);
    body += '=';
    body += EncodeComponent(value);
  }
  return body;
}

}  // namespace ruvo::framework
