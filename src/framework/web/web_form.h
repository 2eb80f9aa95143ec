#pragma once
// An HTML form body (application/x-www-form-urlencoded): fields in the order added, each name
// and value encoded as the form encoding says (letters, digits and "-._~" stay, a space becomes
// "+", every other byte %XX), joined as name=value with "&".
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ruvo::framework {

class WebForm {
 public:
  /// The content type of the encoded body.
  static constexpr const char* kContentType = "application/x-www-form-urlencoded";

  /// Appends a field; a name may repeat.
  void AddField(std::string name, std::string value) {
    fields_.emplace_back(std::move(name), std::move(value));
  }
  /// The fields in the order added.
  const std::vector<std::pair<std::string, std::string>>& Fields() const { return fields_; }
  /// The encoded body.
  std::string Encode() const;

  /// One name or value in the form encoding.
  static std::string EncodeComponent(std::string_view text);

 private:
  std::vector<std::pair<std::string, std::string>> fields_;
};

}  // namespace ruvo::framework
