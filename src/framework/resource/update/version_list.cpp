/*
 * Builds, signs, packs and checks the list of resources that make up an update. WriteVersionList
 * produces the signed text, CompressVersionList packs it, and PinOf records the length and CRC-32
 * of both forms. On the way back, DecompressVersionList restores the text and ParseVersionList
 * checks it in stages: size, header, signature, JSON and finally the entries. A stage runs only
 * when the one before it has passed, and refused input ends in a FormatError.
 */
#include "framework/resource/update/version_list.h"

#include <openssl/evp.h>
#include <zlib.h>

#include <nlohmann/json.hpp>
#include <unordered_set>

#include "common/errors.h"
#include "framework/resource/asset_locator.h"
#include "framework/resource/update/update_signature.h"

namespace ruvo::framework {
namespace {

// The newline is part of the constant, so a first line such as "ruvo-version-list 12" does not
// match.
constexpr std::string_view kMagic = "ruvo-version-list 1\n";
constexpr std::size_t kSignatureDigits = 128;

// Upper case is refused although FromHex would take it: ToHex writes lower case, so digests can be
// compared as plain text.
bool IsHexDigest(std::string_view text) {
  if (text.size() != 64) return false;
  for (const char c : text) {
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return true;
}

}  // namespace

// Returns the first reason found, with the general asset name rules tried before the extra ones
// for updates.
std::string CheckUpdateName(std::string_view name) {
  if (std::string why = CheckAssetName(name); !why.empty()) return why;
  for (const char c : name) {
    // The cast matters where char is signed: bytes of UTF-8 text from 0x80 up would be negative
    // and wrongly count as control characters.
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return "the name has a control character";
  }
  if (name.size() >= 2 && name[1] == ':') return "the name starts with a drive";
  if (name.size() > 1024) return "the name is longer than 1024 characters";
  return {};
}

std::string WriteVersionList(const VersionList& list, std::string_view privateKeyHex) {
  nlohmann::ordered_json resources = nlohmann::ordered_json::array();
  for (const VersionListEntry& entry : list.resources) {
    resources.push_back({{"Name", entry.name}, {"Length", entry.length}, {"Sha256", entry.sha256}});
  }
  nlohmann::ordered_json payload = {{"InternalResourceVersion", list.internalResourceVersion},
                                    {"Resources", std::move(resources)}};
  // The signature covers exactly these bytes, indentation included, so the same string must be
  // signed and appended. Serializing a second time with other settings would break verification.
  const std::string text = payload.dump(1);
  return std::string(kMagic) + SignUpdateMessage(privateKeyHex, text) + "\n" + text;
}

VersionList ParseVersionList(std::string_view file, std::string_view publicKeyHex,
                             const VersionListLimits& limits) {
  if (static_cast<std::int64_t>(file.size()) > limits.maxListBytes) {
    throw FormatError("the version list is larger than " + std::to_string(limits.maxListBytes) +
                      " bytes");
  }
  if (file.substr(0, kMagic.size()) != kMagic) throw FormatError("this is no version list");
  file.remove_prefix(kMagic.size());
  if (file.size() < kSignatureDigits + 1 || file[kSignatureDigits] != '\n') {
    throw FormatError("the version list has no signature line");
  }
  const std::string_view signature = file.substr(0, kSignatureDigits);
  const std::string_view payload = file.substr(kSignatureDigits + 1);
  // Verification runs on the raw payload before the JSON parser sees it, so formatting differences
  // never matter and unsigned text is not parsed.
  if (!VerifyUpdateSignature(publicKeyHex, payload, signature)) {
    throw FormatError("the version list's signature does not verify");
  }
  nlohmann::json json;
  try {
    json = nlohmann::json::parse(payload);
  } catch (const nlohmann::json::exception& e) {
    throw FormatError(std::string("the version list is no JSON: ") + e.what());
  }
  try {
    VersionList list;
    if (!json.is_object()) throw FormatError("the version list is no JSON object");
    const auto& version = json.at("InternalResourceVersion");
    if (!version.is_number_integer()) throw FormatError("InternalResourceVersion is no integer");
    const auto v = version.get<std::int64_t>();
    // A JSON number above the int64 range, such as 18446744073709551615, arrives here as -1 after
    // the conversion, so the test for negative values catches it too.
    if (v < 0 || v > INT32_MAX) throw FormatError("InternalResourceVersion is out of range");
    list.internalResourceVersion = static_cast<std::int32_t>(v);
    const auto& resources = json.at("Resources");
    if (!resources.is_array()) throw FormatError("Resources is no array");
    if (resources.size() > limits.maxResources) {
      throw FormatError("the version list names more than " + std::to_string(limits.maxResources) +
                        " resources");
    }
    std::unordered_set<std::string> seen;
    std::int64_t total = 0;
    for (const auto& item : resources) {
      VersionListEntry entry;
      // A missing key makes `at` throw, which the catch at the end turns into a FormatError. The
      // message below is for an item that is no object or has a value of the wrong type.
      if (!item.is_object() || !item.at("Name").is_string() ||
          !item.at("Length").is_number_integer() || !item.at("Sha256").is_string()) {
        throw FormatError("a resource entry lacks Name, Length or Sha256");
      }
      entry.name = item.at("Name").get<std::string>();
      entry.length = item.at("Length").get<std::int64_t>();
      entry.sha256 = item.at("Sha256").get<std::string>();
      const std::string shown = PrintableAssetName(entry.name);
      if (const std::string why = CheckUpdateName(entry.name); !why.empty()) {
        throw FormatError("the resource '" + shown + "' is refused: " + why);
      }
      if (entry.length < 0 || entry.length > limits.maxResourceBytes) {
        throw FormatError("the resource '" + shown + "' has a length outside 0.." +
                          std::to_string(limits.maxResourceBytes));
      }
      if (!IsHexDigest(entry.sha256)) {
        throw FormatError("the resource '" + shown + "' has no SHA-256 of 64 lower-case hex digits");
      }
      // The set keeps its own copy of the name, which the folder check needs after the entry has
      // been moved into the list. Names are compared byte by byte, so a difference in case makes
      // two names.
      if (!seen.insert(entry.name).second) {
        throw FormatError("the resource '" + shown + "' is named twice");
      }
      // Checking after each addition keeps the sum from overflowing, since it can exceed the cap
      // by one resource at most. With the default limits eight resources of 512 MiB reach exactly
      // 4 GiB and pass; one more byte is refused.
      total += entry.length;
      if (total > limits.maxTotalBytes) {
        throw FormatError("the resources add up to more than " +
                          std::to_string(limits.maxTotalBytes) + " bytes");
      }
      list.resources.push_back(std::move(entry));
    }
    // A name that is also a folder of another would make the set unwritable.
    for (const VersionListEntry& entry : list.resources) {
      // Tests each leading folder of the name: "Lua/ruvo_lua/main.dat" looks up "Lua" and then
      // "Lua/ruvo_lua". This needs a second pass, because the clashing name may come later in the
      // list.
      for (std::size_t slash = entry.name.find('/'); slash != std::string::npos;
           slash = entry.name.find('/', slash + 1)) {
        if (seen.count(entry.name.substr(0, slash)) != 0) {
          throw FormatError("the resource '" + PrintableAssetName(entry.name.substr(0, slash)) +
                            "' is also a folder");
        }
      }
    }
    return list;
  } catch (const nlohmann::json::exception& e) {
    throw FormatError(std::string("the version list is malformed: ") + e.what());
  }
}

// Feeds zlib in pieces of at most 1 GiB because its length parameter is a 32-bit uInt on common
// platforms. The text "123456789" has the CRC 0xCBF43926, which as a signed value is -873187034;
// empty input gives 0.
std::int32_t HashCodeOf(std::string_view bytes) {
  uLong crc = crc32(0L, Z_NULL, 0);
  std::size_t done = 0;
  while (done < bytes.size()) {
    const auto chunk = static_cast<uInt>(std::min<std::size_t>(bytes.size() - done, 1u << 30));
    crc = crc32(crc, reinterpret_cast<const Bytef*>(bytes.data() + done), chunk);
    done += chunk;
  }
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(crc));
}

std::string CompressVersionList(std::string_view bytes) {
  // compressBound gives the worst-case size, so the buffer is large enough even for data that does
  // not shrink. compress2 then sets `length` to the real size, and the string is cut to it.
  uLongf length = compressBound(static_cast<uLong>(bytes.size()));
  std::string out(length, '\0');
  if (compress2(reinterpret_cast<Bytef*>(out.data()), &length,
                reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uLong>(bytes.size()),
                Z_BEST_COMPRESSION) != Z_OK) {
    throw InvalidOperationError("the version list can not be compressed");
  }
  out.resize(length);
  return out;
}

std::string DecompressVersionList(std::string_view zip, std::int64_t expectedLength) {
  if (expectedLength < 0) throw FormatError("the version list's length is negative");
  std::string out(static_cast<std::size_t>(expectedLength), '\0');
  z_stream stream{};
  if (inflateInit(&stream) != Z_OK) throw FormatError("the version list can not be inflated");
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(zip.data()));
  stream.avail_in = static_cast<uInt>(zip.size());
  stream.next_out = reinterpret_cast<Bytef*>(out.data());
  stream.avail_out = static_cast<uInt>(out.size());
  // The output buffer has exactly the declared size, so one call with Z_FINISH either reaches the
  // end of the stream or stops when input or room runs out.
  int code = inflate(&stream, Z_FINISH);
  if (code == Z_BUF_ERROR && stream.avail_out == 0 && out.empty()) code = Z_STREAM_END;
  const uLong produced = stream.total_out;
  const uInt leftIn = stream.avail_in;
  // The counters are copied and the stream released before the checks, so none of the throws below
  // leaks zlib's state.
  inflateEnd(&stream);
  if (code != Z_STREAM_END) {
    // With 100 bytes declared, a stream holding 120 stops at Z_BUF_ERROR with 100 produced, while
    // one cut off after 60 stops with 60 produced and counts as damaged. A complete stream of 80
    // passes here and fails the next check.
    throw FormatError(code == Z_BUF_ERROR && produced == out.size()
                          ? "the version list inflates past its declared length"
                          : "the compressed version list is damaged or cut short");
  }
  if (produced != out.size()) {
    throw FormatError("the version list inflates to " + std::to_string(produced) +
                      " bytes, not the " + std::to_string(expectedLength) + " declared");
  }
  if (leftIn != 0) throw FormatError("the compressed version list has trailing bytes");
  return out;
}

VersionListPin PinOf(std::string_view file, std::string_view zip) {
  VersionListPin pin;
  // The pin holds signed 32-bit lengths, so both forms must be at most INT32_MAX bytes long.
  pin.length = static_cast<std::int32_t>(file.size());
  pin.hashCode = HashCodeOf(file);
  pin.zipLength = static_cast<std::int32_t>(zip.size());
  pin.zipHashCode = HashCodeOf(zip);
  return pin;
}

std::string Sha256Hex(std::string_view bytes) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_sha256(), nullptr) != 1) {
    throw InvalidOperationError("SHA-256 is not available");
  }
  return ToHex(std::string_view(reinterpret_cast<const char*>(digest), length));
}

}  // namespace ruvo::framework
