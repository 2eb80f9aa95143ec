#pragma once
// The version list of a resource update: every resource of the latest set with its length and
// SHA-256, the internal resource version it belongs to, signed with the game team's Ed25519 key.
//
// File format (UTF-8 text):
//   line 1  "ruvo-version-list 1"
//   line 2  the Ed25519 signature of everything after line 2, as 128 hex digits
//   rest    the payload, a JSON object:
//           {"InternalResourceVersion": 45,
//            "Resources": [{"Name": "Lua/ruvo_lua/main.dat", "Length": 812,
//                           "Sha256": "<64 hex digits>"}, ...]}
// Served zlib-compressed. The version service's reply carries four values that pin the exact
// bytes before anything is parsed: the list's length and CRC-32 ("hash code", as a signed 32-bit
// integer) and the same two of the compressed file.
//
// A name is a '/'-separated relative path that stays inside the folder it is joined to (no
// empty, "." or ".." segment, no backslash, no control character, no leading '/' or drive).
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ruvo::framework {

struct VersionListEntry {
  std::string name;
  std::int64_t length = 0;
  std::string sha256;  // 64 lower-case hex digits
};

struct VersionList {
  std::int32_t internalResourceVersion = 0;
  std::vector<VersionListEntry> resources;
};

/// The four values of the version reply that pin a version list.
struct VersionListPin {
  std::int32_t length = 0;
  std::int32_t hashCode = 0;
  std::int32_t zipLength = 0;
  std::int32_t zipHashCode = 0;
};

/// Caps on what a version list may name.
struct VersionListLimits {
  std::int64_t maxListBytes = std::int64_t{16} << 20;      // the list file, either form
  std::size_t maxResources = 100000;
  std::int64_t maxResourceBytes = std::int64_t{512} << 20;  // one resource
  std::int64_t maxTotalBytes = std::int64_t{4} << 30;       // all resources
};

/// Why `name` may not name an updated resource; empty when it may.
std::string CheckUpdateName(std::string_view name);

/// The signed list file of `list` (entries must pass the checks ParseVersionList makes).
std::string WriteVersionList(const VersionList& list, std::string_view privateKeyHex);
/// Parses and checks a list file: format, signature by `publicKeyHex`, caps, names, duplicates,
/// hashes. Anything wrong is a FormatError saying what.
VersionList ParseVersionList(std::string_view file, std::string_view publicKeyHex,
                             const VersionListLimits& limits = {});

/// The CRC-32 of `bytes` as a signed 32-bit hash code.
std::int32_t HashCodeOf(std::string_view bytes);
/// zlib-compressed `bytes`.
std::string CompressVersionList(std::string_view bytes);
/// The bytes of zlib data that must inflate to exactly `expectedLength` bytes; a FormatError
/// otherwise (never inflates past the length).
std::string DecompressVersionList(std::string_view zip, std::int64_t expectedLength);
/// The pin of a list file and its compressed form.
VersionListPin PinOf(std::string_view file, std::string_view zip);

/// Lower-case hex SHA-256 of `bytes`.
std::string Sha256Hex(std::string_view bytes);

}  // namespace ruvo::framework
