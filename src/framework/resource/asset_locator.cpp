/*
 * Checks asset names, lists the files of a packaged folder, and finds and reads a named file.
 * CheckAssetName is the gate shared by the scan, Find and Read, so a refused name is neither
 * indexed nor joined to a folder. Read goes through Locate, which turns the folder chosen by Find
 * into a path. File system failures come back as values: a warning on the index, None, or a status
 * with a message.
 */
#include "framework/resource/asset_locator.h"

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <system_error>
#include <utility>

namespace ruvo::framework {

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kReadChunk = 1u << 20;

bool IsRegularFile(const fs::path& path) {
  // With an error_code the query answers false for a missing or unreadable path instead of
  // throwing.
  std::error_code ec;
  return fs::is_regular_file(path, ec);
}

}  // namespace

std::string CheckAssetName(std::string_view name) {
  if (name.empty()) return "the name is empty";
  if (name.find('\0') != std::string_view::npos) return "the name contains a NUL character";
  // A backslash is a separator elsewhere; no name that the game builds has one.
  if (name.find('\\') != std::string_view::npos) return "the name contains a backslash";
  if (name.front() == '/') return "the name is an absolute path";
  // Each pass takes one segment: "a/b" gives "a", then "b". For "a/" the second pass starts at the
  // end of the name, where substr still works and yields the empty segment that refuses it.
  std::size_t start = 0;
  while (true) {
    const std::size_t slash = name.find('/', start);
    const std::string_view segment = name.substr(
        start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
    if (segment.empty()) return "the name has an empty segment";
    if (segment == "." || segment == "..") return "the name has a '.' or '..' segment";
    if (slash == std::string_view::npos) return {};
    start = slash + 1;
  }
}

std::string PrintableAssetName(std::string_view name) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(name.size());
  for (const char c : name) {
    // A plain char may be signed; without the cast a UTF-8 byte such as 0xc3 could be negative and
    // be escaped as a control character. A newline, 0x0a, becomes \x0a: its high half picks '0'
    // and its low half 'a'.
    const auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7f) {
      out += "\\x";
      out += kHex[u >> 4];
      out += kHex[u & 0xf];
    } else {
      out += c;
    }
  }
  return out;
}

AssetIndex AssetIndex::Build(const fs::path& root, const std::atomic<bool>* cancel) {
  AssetIndex index;
  std::error_code ec;
  if (!fs::is_directory(root, ec)) {
    index.warning_ = "packaged folder '" + root.string() + "' does not exist";
    return index;
  }
  fs::recursive_directory_iterator it(root, fs::directory_options::skip_permission_denied, ec);
  const fs::recursive_directory_iterator end;
  while (!ec && it != end) {
    // A cancelled scan leaves a partial index and no warning, so the caller must test its flag
    // before using the result.
    if (cancel && cancel->load(std::memory_order_relaxed)) break;
    // A separate code keeps an entry whose type cannot be read from ending the whole scan, as an
    // error in ec does.
    std::error_code fileEc;
    if (it->is_regular_file(fileEc)) {
      std::string name = it->path().lexically_relative(root).generic_string();
      if (CheckAssetName(name).empty()) index.names_.insert(std::move(name));
    }
    it.increment(ec);
  }
  if (ec) index.warning_ = "scan of '" + root.string() + "' stopped: " + ec.message();
  return index;
}

AssetLocator::AssetLocator(fs::path readWritePath, fs::path readOnlyPath,
                           std::shared_ptr<const AssetIndex> readOnlyIndex)
    : readWrite_(std::move(readWritePath)),
      readOnly_(std::move(readOnlyPath)),
      index_(std::move(readOnlyIndex)) {}

AssetLocation AssetLocator::Find(std::string_view name) const {
  if (!CheckAssetName(name).empty()) return AssetLocation::None;
  // An empty root would make the name relative to the working folder.
  if (!updateSet_.empty() && IsRegularFile(updateSet_ / name)) return AssetLocation::UpdateSet;
  if (!readWrite_.empty() && IsRegularFile(readWrite_ / name)) return AssetLocation::ReadWrite;
  if (readOnly_.empty()) return AssetLocation::None;
  if (index_) return index_->Contains(name) ? AssetLocation::ReadOnly : AssetLocation::None;
  return IsRegularFile(readOnly_ / name) ? AssetLocation::ReadOnly : AssetLocation::None;
}

std::optional<fs::path> AssetLocator::Locate(std::string_view name) const {
  switch (Find(name)) {
    case AssetLocation::UpdateSet:
      return updateSet_ / name;
    case AssetLocation::ReadWrite:
      return readWrite_ / name;
    case AssetLocation::ReadOnly:
      return readOnly_ / name;
    case AssetLocation::None:
      break;
  }
  return std::nullopt;
}

AssetReadResult AssetLocator::Read(std::string_view name, std::size_t maxBytes,
                                   const std::atomic<bool>* cancel) const {
  AssetReadResult result;
  const std::string shown = PrintableAssetName(name);
  auto fail = [&result](LoadResourceStatus status, std::string message) {
    result.status = status;
    result.message = std::move(message);
    result.bytes.clear();
    return std::move(result);
  };

  if (std::string why = CheckAssetName(name); !why.empty()) {
    return fail(LoadResourceStatus::NotExist,
                "Asset name '" + shown + "' is refused: " + why + ".");
  }
  const std::optional<fs::path> path = Locate(name);
  // An indexed packaged file may have gone since the scan; that is a missing asset too.
  if (!path || !IsRegularFile(*path)) {
    return fail(LoadResourceStatus::NotExist, "Asset '" + shown + "' does not exist.");
  }
  std::error_code ec;
  // On failure size holds a meaningless huge value, so each use of it below is guarded by ec.
  const std::uintmax_t size = fs::file_size(*path, ec);
  if (!ec && size > maxBytes) {
    return fail(LoadResourceStatus::AssetError, "Asset '" + shown + "' is " + std::to_string(size) +
                                                    " bytes, more than the limit of " +
                                                    std::to_string(maxBytes) + " bytes.");
  }
  std::ifstream in(*path, std::ios::binary);
  if (!in) return fail(LoadResourceStatus::AssetError, "Cannot open asset '" + shown + "'.");
  if (!ec) result.bytes.reserve(static_cast<std::size_t>(size));

  // Read at most one byte past the cap, so that a file that grew since its size was taken is
  // still refused rather than read without bound.
  while (true) {
    if (cancel && cancel->load(std::memory_order_relaxed)) {
      result.cancelled = true;
      result.bytes.clear();
      return result;
    }
    const std::size_t have = result.bytes.size();
    // An earlier pass that went over the cap has returned, so this cannot wrap below zero.
    const std::size_t room = maxBytes - have;
    // Comparing first keeps room + 1 from overflowing when maxBytes is the largest size_t. With a
    // cap of 10 and nothing read, want is 11, and an eleventh byte proves the file too large.
    std::size_t want = room >= kReadChunk ? kReadChunk : room + 1;
    // A file of known size is read in one piece, one byte past its end: growing the buffer by a
    // whole chunk zero-fills a megabyte for every small asset, which bounds a battle's loads.
    if (!ec && have <= size) want = std::min(want, static_cast<std::size_t>(size - have) + 1);
    // For a 300-byte file under a larger cap, want is 301: the read gets 300 and meets the end in
    // the first pass.
    result.bytes.resize(have + want);
    in.read(result.bytes.data() + have, static_cast<std::streamsize>(want));
    const auto got = static_cast<std::size_t>(in.gcount());
    result.bytes.resize(have + got);
    if (result.bytes.size() > maxBytes) {
      return fail(LoadResourceStatus::AssetError, "Asset '" + shown +
                                                      "' is more than the limit of " +
                                                      std::to_string(maxBytes) + " bytes.");
    }
    // A read that meets the end sets failbit as well as eofbit, so the end is tested before
    // failure; otherwise a normal end would count as a read error.
    if (in.eof()) break;
    if (!in) return fail(LoadResourceStatus::AssetError, "Cannot read asset '" + shown + "'.");
  }
  return result;
}

}  // namespace ruvo::framework
