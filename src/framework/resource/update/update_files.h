#pragma once
// The file operations an update relies on to never leave half a file in place: write to a
// temporary file, flush it to the disk, rename it over the target and flush the folder, so a
// crash at any moment leaves either the old or the new content.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace ruvo::framework {

/// Writes `content` to `path` through a flushed temporary file and a rename; IOError on failure
/// (the old content stays).
void WriteFileAtomically(const std::filesystem::path& path, std::string_view content);
/// Flushes the folder `dir`, so a rename inside it survives a crash; false when it cannot.
bool SyncFolder(const std::filesystem::path& dir) noexcept;
/// The whole regular file at `path` if it has at most `maxBytes`; nothing otherwise.
std::optional<std::string> ReadSmallFile(const std::filesystem::path& path, std::int64_t maxBytes);
/// Lower-case hex SHA-256 of the regular file at `path`; nothing when it cannot be read.
std::optional<std::string> Sha256OfFile(const std::filesystem::path& path);
/// Removes `path` and everything below it; errors are ignored (left for the next clean-up).
void RemoveAllQuietly(const std::filesystem::path& path) noexcept;

}  // namespace ruvo::framework
