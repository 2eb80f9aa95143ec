#pragma once
// What an asynchronous asset load reports, and to whom. Both callbacks run on the main thread,
// from the main-thread queue's drain, never inside the LoadAsset call that asked for them.
#include <any>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace ruvo::framework {

/// Outcome of a load, as the resource manager's unsigned 8-bit status.
enum class LoadResourceStatus : std::uint8_t {
  Success = 0,
  NotExist = 1,         // no such asset, or a name that cannot name one
  NotReady = 2,         // the resources are not initialised yet
  DependencyError = 3,  // an asset it depends on failed
  TypeError = 4,        // the asset is not of the kind asked for
  AssetError = 5,       // the file exists but cannot be used (unreadable, over the size cap)
};

/// The enumerator's name ("NotExist"); "Unknown" for a value outside the enum.
constexpr std::string_view LoadResourceStatusName(LoadResourceStatus status) {
  switch (status) {
    case LoadResourceStatus::Success:
      return "Success";
    case LoadResourceStatus::NotExist:
      return "NotExist";
    case LoadResourceStatus::NotReady:
      return "NotReady";
    case LoadResourceStatus::DependencyError:
      return "DependencyError";
    case LoadResourceStatus::TypeError:
      return "TypeError";
    case LoadResourceStatus::AssetError:
      return "AssetError";
  }
  return "Unknown";
}

class Sprite;
class SpriteAtlas;

/// One loaded asset: the name it was asked for and the file's bytes (text assets as they are),
/// with what a sprite or sprite atlas decoded to (see sprite_asset.h; null for other kinds).
struct LoadedAsset {
  std::string name;
  std::string bytes;
  std::shared_ptr<Sprite> sprite = nullptr;
  std::shared_ptr<SpriteAtlas> atlas = nullptr;
};

/// Shared, immutable handle of a loaded asset; pass it back to UnloadAsset when done.
using AssetHandle = std::shared_ptr<const LoadedAsset>;

/// Called on success with the asset name, the asset, the seconds the load took and the
/// caller's user data.
using LoadAssetSuccessCallback =
    std::function<void(const std::string& assetName, const AssetHandle& asset, float duration,
                       const std::any& userData)>;

/// Called on failure with the asset name, the status, a message and the caller's user data.
using LoadAssetFailureCallback =
    std::function<void(const std::string& assetName, LoadResourceStatus status,
                       const std::string& errorMessage, const std::any& userData)>;

/// The pair of callbacks of one load. The success callback is required; without a failure
/// callback a failure is logged as a warning instead.
struct LoadAssetCallbacks {
  LoadAssetSuccessCallback success;
  LoadAssetFailureCallback failure;
};

}  // namespace ruvo::framework
