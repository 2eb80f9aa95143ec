#pragma once
// The packaged-asset bridge: reads files packed with the application by a path relative to the
// packaged folder's root. On this platform the host's own packaged-asset access serves it; paths
// cannot leave the packaged folder, as in an application package.
#include <string>

#include "core/bytes.h"

namespace Ruvo {

class AndroidUtility {
 public:
  AndroidUtility() = delete;

  /// Whether the packaged file `path` exists.
  static bool IsAssetExists(const std::string& path);
  /// The packaged file's content as text; FileNotFoundError when missing.
  static std::string GetAssetString(const std::string& path);
  /// The packaged file's content as bytes; FileNotFoundError when missing, IOError when it is
  /// not a regular file or is over the loader's cap.
  static Bytes GetAssetBytes(const std::string& path);

 private:
  class Helper;
  // Made at the first call and kept for the process; a failed attempt is retried next call.
  static Helper& GetHelper();
};

}  // namespace Ruvo
