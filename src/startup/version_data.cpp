/*
 * Converts VersionData to and from JSON with the to_json and from_json functions that
 * nlohmann::json finds by argument-dependent lookup. Reading uses one helper for each kind of
 * member; a helper leaves its output alone when the member is absent and throws FormatError when
 * the value does not fit. The results gather in a local copy that replaces the caller's object at
 * the end, so a rejected reply changes nothing.
 */
#include "startup/version_data.h"

#include <limits>
#include <nlohmann/json.hpp>

#include "common/errors.h"

namespace Ruvo {
namespace {

// Never returns, so the helpers can read the value right after their type check. A number under
// GameUpdateUrl gives: member "GameUpdateUrl" must be a string, not number.
[[noreturn]] void WrongType(const char* member, const char* expected, const nlohmann::json& value) {
  throw ruvo::FormatError(std::string("VersionData: member \"") + member + "\" must be " +
                          expected + ", not " + value.type_name());
}

void ReadText(const nlohmann::json& json, const char* member, std::string& out) {
  const auto it = json.find(member);
  // Null counts as absent for text only; the bool and integer readers reject it as a wrong type.
  if (it == json.end() || it->is_null()) return;
  if (!it->is_string()) WrongType(member, "a string", *it);
  out = it->get<std::string>();
}

void ReadBool(const nlohmann::json& json, const char* member, bool& out) {
  const auto it = json.find(member);
  if (it == json.end()) return;
  if (!it->is_boolean()) WrongType(member, "a boolean", *it);
  out = it->get<bool>();
}

void ReadInt32(const nlohmann::json& json, const char* member, std::int32_t& out) {
  const auto it = json.find(member);
  if (it == json.end()) return;
  // True for signed and unsigned integers, but not for a number held as floating point, so 3.0 is
  // rejected.
  if (!it->is_number_integer()) WrongType(member, "an integer", *it);
  constexpr auto kMin = std::numeric_limits<std::int32_t>::min();
  constexpr auto kMax = std::numeric_limits<std::int32_t>::max();
  // The parser holds non-negative integers as unsigned, so these are compared as such:
  // 18446744073709551615 read as signed would become -1 and pass. 3000000000 is above 2147483647
  // and is refused too. The signed branch needs both bounds, since a value built in code can be
  // signed and positive.
  const bool fits = it->is_number_unsigned()
                        ? it->get<std::uint64_t>() <= static_cast<std::uint64_t>(kMax)
                        : it->get<std::int64_t>() >= kMin && it->get<std::int64_t>() <= kMax;
  if (!fits) {
    throw ruvo::FormatError(std::string("VersionData: member \"") + member +
                            "\" is outside the 32-bit range: " + it->dump());
  }
  out = static_cast<std::int32_t>(it->get<std::int64_t>());
}

}  // namespace

void to_json(nlohmann::json& json, const VersionData& d) {
  // A braced list of pairs that each start with a string becomes a JSON object. The names must
  // match those in from_json for a round trip to keep the values.
  json = nlohmann::json{{"ForceGameUpdate", d.ForceGameUpdate},
                        {"GameUpdateUrl", d.GameUpdateUrl},
                        {"StandaloneAppUrl", d.StandaloneAppUrl},
                        {"IosAppUrl", d.IosAppUrl},
                        {"AndroidAppUrl", d.AndroidAppUrl},
                        {"LatestGameVersion", d.LatestGameVersion},
                        {"InternalGameVersion", d.InternalGameVersion},
                        {"InternalResourceVersion", d.InternalResourceVersion},
                        {"VersionListLength", d.VersionListLength},
                        {"VersionListHashCode", d.VersionListHashCode},
                        {"VersionListZipLength", d.VersionListZipLength},
                        {"VersionListZipHashCode", d.VersionListZipHashCode}};
}

void from_json(const nlohmann::json& json, VersionData& d) {
  if (!json.is_object()) {
    throw ruvo::FormatError(std::string("VersionData: expected a JSON object, not ") +
                            json.type_name());
  }
  // Starts from the caller's values, not from defaults, so members absent from the reply keep what
  // `d` held.
  VersionData read = d;
  ReadBool(json, "ForceGameUpdate", read.ForceGameUpdate);
  ReadText(json, "GameUpdateUrl", read.GameUpdateUrl);
  ReadText(json, "StandaloneAppUrl", read.StandaloneAppUrl);
  ReadText(json, "IosAppUrl", read.IosAppUrl);
  ReadText(json, "AndroidAppUrl", read.AndroidAppUrl);
  ReadText(json, "LatestGameVersion", read.LatestGameVersion);
  ReadInt32(json, "InternalGameVersion", read.InternalGameVersion);
  ReadInt32(json, "InternalResourceVersion", read.InternalResourceVersion);
  ReadInt32(json, "VersionListLength", read.VersionListLength);
  ReadInt32(json, "VersionListHashCode", read.VersionListHashCode);
  ReadInt32(json, "VersionListZipLength", read.VersionListZipLength);
  ReadInt32(json, "VersionListZipHashCode", read.VersionListZipHashCode);
  // Reached only when every read has passed. Members with other names are not looked up, so extra
  // ones are ignored.
  d = std::move(read);
}

}  // namespace Ruvo
