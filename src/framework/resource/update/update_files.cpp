/*
 * Replaces files as a whole, reads small ones, hashes them and deletes trees, using
 * std::filesystem together with POSIX calls. WriteFileAtomically throws on failure, while the
 * reading functions answer with an empty optional and RemoveAllQuietly drops the error. Writing
 * depends on a fixed order: fill the temporary file, flush it, close it, rename it, then sync the
 * folder.
 */
#include "framework/resource/update/update_files.h"

#include <fcntl.h>
#include <openssl/evp.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <system_error>

#include "common/errors.h"
#include "framework/resource/update/update_signature.h"

namespace ruvo::framework {

namespace fs = std::filesystem;

void WriteFileAtomically(const fs::path& path, std::string_view content) {
  std::error_code ec;
  // An error here is not reported on its own; if the folder is missing, the fopen below fails and
  // throws.
  fs::create_directories(path.parent_path(), ec);
  // The temporary file sits beside the target, so the rename stays within one folder. "state.json"
  // is written as "state.json.tmp", a fixed name, so two writers must not work on the same path at
  // once.
  const fs::path temp = path.string() + ".tmp";
  {
    std::unique_ptr<std::FILE, decltype(&std::fclose)> out(std::fopen(temp.c_str(), "wb"),
                                                           &std::fclose);
    if (!out) throw IOError("can not write " + temp.string());
    // fflush hands stdio's buffer to the kernel and fsync then pushes it to the disk; in the other
    // order the buffered bytes would miss the sync.
    const bool written = std::fwrite(content.data(), 1, content.size(), out.get()) == content.size() &&
                         std::fflush(out.get()) == 0 && ::fsync(::fileno(out.get())) == 0;
    if (!written) {
      out.reset();
      fs::remove(temp, ec);
      throw IOError("can not write " + temp.string() + " (is the disk full?)");
    }
  }
  fs::rename(temp, path, ec);
  if (ec) {
    fs::remove(temp, ec);
    throw IOError("can not move " + temp.string() + " into place");
  }
  SyncFolder(path.parent_path());
}

bool SyncFolder(const fs::path& dir) noexcept {
  const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool ok = ::fsync(fd) == 0;
  ::close(fd);
  return ok;
}

std::optional<std::string> ReadSmallFile(const fs::path& path, std::int64_t maxBytes) {
  std::error_code ec;
  if (!fs::is_regular_file(path, ec)) return std::nullopt;
  const auto size = fs::file_size(path, ec);
  // `ec` has to be tested first: on an error file_size returns the largest uintmax_t, which the
  // cast turns into -1, and that would pass the size limit.
  if (ec || static_cast<std::int64_t>(size) > maxBytes) return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::string bytes(size, '\0');
  if (!in.read(bytes.data(), static_cast<std::streamsize>(size))) return std::nullopt;
  return bytes;
}

std::optional<std::string> Sha256OfFile(const fs::path& path) {
  std::error_code ec;
  if (!fs::is_regular_file(path, ec)) return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
  if (!ctx || EVP_DigestInit_ex(ctx.get(), EVP_sha256(), nullptr) != 1) return std::nullopt;
  std::string buffer(1u << 16, '\0');
  // The last read usually comes up short and sets the fail bit, yet gcount still tells how many
  // bytes arrived. A file of 100000 bytes is hashed as 65536 and then 34464 bytes.
  while (in) {
    in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
    const std::streamsize n = in.gcount();
    if (n > 0 && EVP_DigestUpdate(ctx.get(), buffer.data(), static_cast<std::size_t>(n)) != 1) {
      return std::nullopt;
    }
  }
  if (in.bad()) return std::nullopt;
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (EVP_DigestFinal_ex(ctx.get(), digest, &length) != 1) return std::nullopt;
  return ToHex(std::string_view(reinterpret_cast<const char*>(digest), length));
}

void RemoveAllQuietly(const fs::path& path) noexcept {
  std::error_code ec;
  fs::remove_all(path, ec);
}

}  // namespace ruvo::framework
