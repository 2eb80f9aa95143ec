#include "core/regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <system_error>

#include "common/errors.h"

namespace Ruvo {
namespace {

constexpr std::size_t kReadChunk = std::size_t{1} << 20;

// Closes the descriptor however the read ends.
struct FileCloser {
  int fd;
  ~FileCloser() { ::close(fd); }
};

[[noreturn]] void ThrowFailure(const std::string& path, int error) {
  if (error == ENOENT || error == ENOTDIR)
    throw ruvo::FileNotFoundError(FileFailureMessage(path, error));
  throw ruvo::IOError(FileFailureMessage(path, error));
}

std::string TooLarge(const std::string& path, std::size_t maxBytes) {
  return "The file '" + path + "' is more than the limit of " + std::to_string(maxBytes) +
         " bytes.";
}

}  // namespace

std::string FileFailureMessage(const std::string& path, int error) {
  switch (error) {
    case ENOENT:
      return "Could not find file '" + path + "'.";
    case ENOTDIR:
      return "Could not find a part of the path '" + path + "'.";
    case EACCES:
    case EPERM:
    case EISDIR:
      return "Access to the path '" + path + "' is denied.";
    default:
      return "Could not read the file '" + path + "': " + std::generic_category().message(error);
  }
}

Bytes ReadRegularFile(const std::string& path, std::size_t maxBytes) {
  if (path.empty()) throw ruvo::ArgumentError("Empty path name is not legal.");
  // The system would read the name only up to the NUL, which names another file.
  if (path.find('\0') != std::string::npos)
    throw ruvo::ArgumentError("Illegal characters in path.");
  // Non-blocking so that opening a pipe cannot hang before it is refused below.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) ThrowFailure(path, errno);
  const FileCloser closer{fd};
  struct stat info {};
  if (::fstat(fd, &info) != 0) ThrowFailure(path, errno);
  if (S_ISDIR(info.st_mode)) ThrowFailure(path, EISDIR);
  if (!S_ISREG(info.st_mode)) throw ruvo::IOError("The path '" + path + "' is not a regular file.");
  const auto size = static_cast<std::uintmax_t>(info.st_size);
  if (size > maxBytes) {
    throw ruvo::IOError("The file '" + path + "' is " + std::to_string(size) +
                        " bytes, more than the limit of " + std::to_string(maxBytes) + " bytes.");
  }
  Bytes bytes;
  bytes.reserve(static_cast<std::size_t>(size));
  // At most one byte past the cap, so that a file that grew since fstat is refused, not read
  // without bound.
  while (true) {
    const std::size_t have = bytes.size();
    const std::size_t room = maxBytes - have;
    const std::size_t want = room >= kReadChunk ? kReadChunk : room + 1;
    bytes.resize(have + want);
    const ssize_t got = ::read(fd, bytes.data() + have, want);
    if (got < 0) {
      bytes.resize(have);
      if (errno == EINTR) continue;
      ThrowFailure(path, errno);
    }
    bytes.resize(have + static_cast<std::size_t>(got));
    if (bytes.size() > maxBytes) throw ruvo::IOError(TooLarge(path, maxBytes));
    if (got == 0) break;
  }
  return bytes;
}

}  // namespace Ruvo
