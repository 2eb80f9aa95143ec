/*
 * Builds asset paths by joining strings, strips a UTF-8 byte order mark, and saves text under a
 * persistent data folder. The folder is shared static state that must be set before SaveFile is
 * called. A save checks the name, writes a temporary file beside the target and renames it over
 * the target, so a failed write leaves an earlier file untouched.
 */
#include "core/asset_utility.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <random>
#include <system_error>

#include "common/errors.h"

namespace Ruvo {
namespace fs = std::filesystem;
namespace {

constexpr char kAssetRoot[] = "Assets/BundleResources/";

// Starts empty, which SaveFile takes as not set.
fs::path& PersistentFolder() {
  static fs::path folder;
  return folder;
}

// The name comes from scripts, so it must not be able to point anywhere but inside the folder.
fs::path CheckedRelativeName(const std::string& name) {
  if (name.empty()) throw ruvo::ArgumentError("SaveFile: the file name is empty");
  // The C file calls stop at a NUL, so the file opened would have a shorter name than the one
  // checked here.
  if (name.find('\0') != std::string::npos) {
    throw ruvo::ArgumentError("SaveFile: the file name contains a NUL character");
  }
  const fs::path relative(name);
  if (relative.has_root_path()) {
    throw ruvo::ArgumentError("SaveFile: '" + name +
                              "' is absolute; names are relative to the persistent data folder");
  }
  // Compares whole segments: "a..b" passes, while "a/../b" is refused even though it would resolve
  // inside the folder.
  for (const fs::path& part : relative) {
    if (part == "..") {
      throw ruvo::ArgumentError("SaveFile: '" + name +
                                "' has a '..' segment; names must stay in the persistent data "
                                "folder");
    }
  }
  // "saves/" has an empty last segment and "saves/." ends in a dot; both are refused.
  if (!relative.has_filename() || relative.filename() == ".") {
    throw ruvo::ArgumentError("SaveFile: '" + name + "' names a folder, not a file");
  }
  return relative;
}

[[noreturn]] void ThrowIO(const fs::path& path, const std::string& what, int error) {
  throw ruvo::IOError("SaveFile: cannot " + what + " '" + path.string() +
                      "': " + std::strerror(error));
}

struct FileCloser {
  void operator()(std::FILE* f) const noexcept { std::fclose(f); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

// Creates a fresh temporary file beside `target` so the rename stays on one file system.
FilePtr CreateTemporary(const fs::path& target, fs::path& temporary) {
  std::random_device random;
  // Only a name collision is worth another try; any other error is thrown at once.
  for (int attempt = 0; attempt < 16; ++attempt) {
    char suffix[24];
    std::snprintf(suffix, sizeof suffix, ".%08x%08x.tmp", random(), random());
    temporary = target.parent_path() / ("." + target.filename().string() + suffix);
    // "x": never reuse or follow an existing file.
    if (std::FILE* f = std::fopen(temporary.c_str(), "wbx")) return FilePtr(f);
    if (errno != EEXIST) ThrowIO(temporary, "create", errno);
  }
  ThrowIO(temporary, "create", EEXIST);
}

}  // namespace

std::string AssetUtility::GetPrefabPath(const std::string& assetName) {
  return std::string(kAssetRoot) + "Prefabs/" + assetName + ".prefab";
}

std::string AssetUtility::GetMusicAsset(const std::string& soundName) {
  return std::string(kAssetRoot) + "Sounds/" + soundName;
}

std::string AssetUtility::GetUIImagePath(const std::string& image) {
  return std::string(kAssetRoot) + "UI/" + image;
}

std::string AssetUtility::GetAssetPath(const std::string& assetName) {
  return std::string(kAssetRoot) + assetName;
}

Bytes& AssetUtility::CleanUTF8Bom(Bytes& bytes) {
  // Needs a byte after the mark: EF BB BF 41 becomes 41, but an array of just the three mark bytes
  // stays as it is. The array is changed in place.
  if (bytes.size() >= 4 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF) {
    bytes.erase(bytes.begin(), bytes.begin() + 3);
  }
  return bytes;
}

void AssetUtility::SaveFile(const std::string& name, const std::string& text) {
  const fs::path relative = CheckedRelativeName(name);
  const fs::path& folder = PersistentFolder();
  if (folder.empty()) {
    throw ruvo::InvalidOperationError("SaveFile: the persistent data folder is not set");
  }
  const fs::path target = folder / relative;

  std::error_code ec;
  // A folder that already exists is not an error here.
  fs::create_directories(target.parent_path(), ec);
  if (ec) ThrowIO(target.parent_path(), "create the folder", ec.value());

  fs::path temporary;
  FilePtr file = CreateTemporary(target, temporary);
  // Until the rename succeeds the temporary file is ours to remove.
  auto discard = [&temporary](int error, const char* what) {
    // The error code was read by the caller before this removal, which could overwrite errno.
    std::error_code ignored;
    fs::remove(temporary, ignored);
    ThrowIO(temporary, what, error);
  };
  // Empty text skips the write and still produces an empty file.
  if (!text.empty() && std::fwrite(text.data(), 1, text.size(), file.get()) != text.size()) {
    discard(errno, "write");
  }
  // fflush hands the C buffer to the system and fsync then pushes it to storage. Both come before
  // the rename, so the target name is not given to data still waiting to be written.
  if (std::fflush(file.get()) != 0 || ::fsync(::fileno(file.get())) != 0) discard(errno, "flush");
  // Ownership is released first because fclose ends the stream even when it fails; the deleter
  // would otherwise close it twice.
  if (std::fclose(file.release()) != 0) discard(errno, "close");

  // On POSIX this replaces an existing target in one step, so a reader finds either the old text
  // or the new.
  fs::rename(temporary, target, ec);
  if (ec) {
    std::error_code ignored;
    fs::remove(temporary, ignored);
    ThrowIO(target, "replace", ec.value());
  }
}

void AssetUtility::SetPersistentDataPath(fs::path folder) {
  // The folder is neither checked nor created here; SaveFile creates what is missing.
  PersistentFolder() = std::move(folder);
}

const fs::path& AssetUtility::PersistentDataPath() { return PersistentFolder(); }

}  // namespace Ruvo
