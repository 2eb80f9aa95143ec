#pragma once
// Reading whole files named by scripts or by what they download. Only regular files are read:
// a pipe may never deliver its end and a device such as /dev/zero never ends, so either would
// hang the main thread or exhaust memory. The file is opened without blocking, checked, and
// read up to a cap.
#include <cstddef>
#include <string>

#include "core/bytes.h"

namespace Ruvo {

/// The text of a failed open or read of `path` with errno `error`, worded as the platform's
/// file errors are ("Could not find file '...'.").
std::string FileFailureMessage(const std::string& path, int error);

/// Every byte of the regular file at `path`, at most `maxBytes`. A missing file is a
/// FileNotFoundError, an empty path or one with a NUL an ArgumentError, anything that is not a
/// regular file, a file over the cap or a failed read an IOError; each message names the file.
Bytes ReadRegularFile(const std::string& path, std::size_t maxBytes);

}  // namespace Ruvo
