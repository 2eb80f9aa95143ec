// MD5 helpers of Tools, through OpenSSL's EVP digests.
#include <fcntl.h>
#include <openssl/evp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <istream>

#include "core/regular_file.h"
#include "core/tools.h"

namespace Ruvo {
namespace {

// Lets unique_ptr release the context, also when the Md5 constructor throws after allocating it.
struct ContextFree {
  void operator()(EVP_MD_CTX* context) const noexcept { EVP_MD_CTX_free(context); }
};

// Incremental MD5; a failure of the library is a CryptographicError.
class Md5 {
 public:
  // The null test comes first, so a failed allocation never reaches the init call. That call can
  // fail on its own where the library refuses MD5.
  Md5() : context_(EVP_MD_CTX_new()) {
    if (!context_ || EVP_DigestInit_ex(context_.get(), EVP_md5(), nullptr) != 1) {
      throw ruvo::CryptographicError("MD5 is not available");
    }
  }
  // Empty input is skipped, as the data pointer of an empty buffer may be null.
  void Update(const void* data, std::size_t size) {
    if (size != 0 && EVP_DigestUpdate(context_.get(), data, size) != 1) {
      throw ruvo::CryptographicError("MD5 failed");
    }
  }
  // Starts at the largest digest size of the library and shrinks to the length reported, 16 bytes
  // for MD5. Call it once, after the last Update.
  Bytes Final() {
    Bytes digest(EVP_MAX_MD_SIZE);
    unsigned int length = 0;
    if (EVP_DigestFinal_ex(context_.get(), digest.data(), &length) != 1) {
      throw ruvo::CryptographicError("MD5 failed");
    }
    digest.resize(length);
    return digest;
  }

 private:
  std::unique_ptr<EVP_MD_CTX, ContextFree> context_;
};

// Writes two uppercase digits per byte, high half first: 0x3F gives "3F".
std::string Hex(std::span<const std::uint8_t> bytes) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(bytes.size() * 2);
  for (const std::uint8_t b : bytes) {
    out += kDigits[b >> 4];
    out += kDigits[b & 0x0F];
  }
  return out;
}

// Closes the descriptor however the read ends.
struct FileCloser {
  int fd;
  ~FileCloser() { ::close(fd); }
};

}  // namespace

// Hashes from the current position to the end. A stream already at its end passes the first check
// and gives the digest of empty input.
std::string Tools::MD5_Stream(std::istream& stream) {
  if (stream.bad() || (stream.fail() && !stream.eof())) {
    throw ruvo::IOError("MD5_Stream: the stream cannot be read");
  }
  Md5 md5;
  std::array<char, 64 * 1024> buffer;
  while (stream.good()) {
    stream.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
    // The last read usually falls short and sets the fail bit, so gcount decides how many bytes of
    // the buffer count.
    md5.Update(buffer.data(), static_cast<std::size_t>(stream.gcount()));
  }
  // Reaching the end sets eof and fail but not bad, so this singles out real read errors.
  if (stream.bad()) throw ruvo::IOError("MD5_Stream: reading the stream failed");
  return Hex(md5.Final());
}

std::string Tools::MD5_File(const std::string& path) {
  try {
    if (path.empty()) return "Empty path name is not legal.";
    // c_str() would end at the zero byte, and open would then act on a shortened path.
    if (path.find('\0') != std::string::npos) return "Illegal characters in path.";
    // Non-blocking so that opening a pipe cannot hang; only regular files are read, since a
    // device or pipe may never reach its end.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return FileFailureMessage(path, errno);
    // Created only once the descriptor is known to be valid, and before fstat, so each return
    // below closes it.
    const FileCloser closer{fd};
    struct stat info {};
    if (::fstat(fd, &info) != 0) return FileFailureMessage(path, errno);
    // Opening a directory for reading succeeds, so it has to be recognised here.
    if (S_ISDIR(info.st_mode)) return FileFailureMessage(path, EISDIR);
    if (!S_ISREG(info.st_mode)) return "The path '" + path + "' is not a regular file.";
    Md5 md5;
    std::array<char, 64 * 1024> buffer;
    while (true) {
      const ssize_t got = ::read(fd, buffer.data(), buffer.size());
      if (got < 0) {
        // A signal interrupted the read before any data came; the same read is tried again.
        if (errno == EINTR) continue;
        return FileFailureMessage(path, errno);
      }
      if (got == 0) break;
      md5.Update(buffer.data(), static_cast<std::size_t>(got));
    }
    return Hex(md5.Final());
  } catch (const std::exception& e) {
    return e.what();  // never raises: the failure's text stands in for the digest
  }
}

// Hashes the UTF-16 little-endian form: "A" goes in as the bytes 41 00, so the digest differs from
// that of the UTF-8 text.
Bytes Tools::MD5_bytes(std::string_view text) {
  const Bytes utf16 = Unicode::EncodeUtf16Le(text);
  Md5 md5;
  md5.Update(utf16.data(), utf16.size());
  return md5.Final();
}

// Keeps bytes 4 to 11 of the 16, which are characters 8 to 23 of the full hex digest, 16 in all.
std::string Tools::MD5_16bit(std::string_view text) {
  const Bytes digest = MD5_bytes(text);
  return Hex(std::span<const std::uint8_t>(digest).subspan(4, 8));
}

}  // namespace Ruvo
