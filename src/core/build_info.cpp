/*
 * Converts BuildInfo to and from a JSON object through the hooks nlohmann::json finds by argument
 * type. Reading passes each member through a typed helper that leaves its target alone when the
 * member is absent and throws FormatError when it does not fit.
 */
#include "core/build_info.h"

#include <limits>
#include <nlohmann/json.hpp>

#include "common/errors.h"

namespace Ruvo {
namespace {

[[noreturn]] void WrongType(const char* member, const char* expected, const nlohmann::json& value) {
  throw ruvo::FormatError(std::string("BuildInfo: member \"") + member + "\" must be " + expected +
                          ", not " + value.type_name());
}

void ReadText(const nlohmann::json& json, const char* member, std::string& out) {
  const auto it = json.find(member);
  // A null counts as absent here, but ReadInt32 has no such test, so a null number is a type
  // error.
  if (it == json.end() || it->is_null()) return;
  if (!it->is_string()) WrongType(member, "a string", *it);
  out = it->get<std::string>();
}

void ReadInt32(const nlohmann::json& json, const char* member, std::int32_t& out) {
  const auto it = json.find(member);
  if (it == json.end()) return;
  if (!it->is_number_integer()) WrongType(member, "an integer", *it);
  constexpr auto kMin = std::numeric_limits<std::int32_t>::min();
  constexpr auto kMax = std::numeric_limits<std::int32_t>::max();
  // The parser stores non-negative integers as unsigned, so they are compared unsigned:
  // 18446744073709551615 read as signed would become -1 and pass. Negative values take the signed
  // branch.
  const bool fits = it->is_number_unsigned()
                        ? it->get<std::uint64_t>() <= static_cast<std::uint64_t>(kMax)
                        : it->get<std::int64_t>() >= kMin && it->get<std::int64_t>() <= kMax;
  if (!fits) {
    throw ruvo::FormatError(std::string("BuildInfo: member \"") + member + "\" is outside the " +
                            "32-bit range: " + it->dump());
  }
  out = static_cast<std::int32_t>(it->get<std::int64_t>());
}

}  // namespace

void to_json(nlohmann::json& json, const BuildInfo& info) {
  json = nlohmann::json{{"GameVersion", info.GameVersion},
                        {"InternalGameVersion", info.InternalGameVersion},
                        {"CheckVersionUrl", info.CheckVersionUrl}};
}

void from_json(const nlohmann::json& json, BuildInfo& info) {
  // Without this test an array or number would pass as an empty record, because find returns end()
  // on anything but an object.
  if (!json.is_object()) {
    throw ruvo::FormatError(std::string("BuildInfo: expected a JSON object, not ") +
                            json.type_name());
  }
  // Read into a copy so that a bad member leaves the caller's record as it was.
  BuildInfo read = info;
  ReadText(json, "GameVersion", read.GameVersion);
  ReadText(json, "CheckVersionUrl", read.CheckVersionUrl);
  ReadInt32(json, "InternalGameVersion", read.InternalGameVersion);
  info = std::move(read);
}

}  // namespace Ruvo
