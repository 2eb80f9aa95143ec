/*
 * Turns a path inside the application package into a file on disk, then tests or reads that file.
 * The public calls share one helper, which joins the path to the packaged folder of the engine
 * current at that moment, so an engine must exist first. Text reads are byte reads copied into a
 * string.
 */
#include "script/android_utility.h"

#include <filesystem>
#include <memory>
#include <system_error>

#include "common/errors.h"
#include "core/regular_file.h"
#include "engine/engine.h"
#include "script/lua_loader.h"

namespace Ruvo {
namespace fs = std::filesystem;

namespace {
constexpr const char* kPluginError =
    "[AndroidPlugin]Error on Android Plugin. Check if Android.jar file exist in your "
    "Plugins/Android/libs? DLL mode also not support.";
}  // namespace

// Resolves packaged paths against the packaged folder of the running engine.
class AndroidUtility::Helper {
 public:
  fs::path Resolve(const std::string& path) const {
    // Looked up on each call, because the helper is kept for the process and may outlive the
    // engine it was made under.
    auto* engine = ruvo::engine::Engine::Current();
    if (engine == nullptr) throw ruvo::InvalidOperationError(kPluginError);
    const fs::path root = engine->GetApplication().StreamingAssetsPath();
    // Normalising first folds inner dots: "a/../b" becomes "b" and passes, while "a/../../b"
    // becomes "../b" and is refused.
    const fs::path relative = fs::path(path).lexically_normal();
    if (path.empty() || relative.is_absolute() || relative.has_root_name() ||
        (!relative.empty() && *relative.begin() == "..")) {
      throw ruvo::ArgumentError("packaged asset path must stay inside the package: " + path);
    }
    return root / relative;
  }
};

AndroidUtility::Helper& AndroidUtility::GetHelper() {
  static std::unique_ptr<Helper> helper;
  if (!helper) {
    if (ruvo::engine::Engine::Current() == nullptr) throw ruvo::InvalidOperationError(kPluginError);
    helper = std::make_unique<Helper>();
  }
  return *helper;
}

bool AndroidUtility::IsAssetExists(const std::string& path) {
  // With an error code a file system failure reads as false; a path that leaves the package still
  // throws from Resolve.
  std::error_code ec;
  return fs::is_regular_file(GetHelper().Resolve(path), ec);
}

Bytes AndroidUtility::GetAssetBytes(const std::string& path) {
  const fs::path file = GetHelper().Resolve(path);
  std::error_code ec;
  if (!fs::exists(file, ec)) throw ruvo::FileNotFoundError("packaged asset not found: " + path);
  return ReadRegularFile(file.string(), LuaLoader::MaxReadBytes());
}

std::string AndroidUtility::GetAssetString(const std::string& path) {
  Bytes bytes = GetAssetBytes(path);
  return std::string(bytes.begin(), bytes.end());
}

}  // namespace Ruvo
