#pragma once
// Asset names of the resource manager, the byte-order-mark helper and the one file write that
// scripts may do, confined to the persistent data folder.
#include <filesystem>
#include <string>

#include "core/bytes.h"

namespace Ruvo {

class AssetUtility {
 public:
  AssetUtility() = delete;

  /// "Assets/BundleResources/Prefabs/{assetName}.prefab": the name of an entity model.
  static std::string GetPrefabPath(const std::string& assetName);
  /// "Assets/BundleResources/Sounds/{soundName}"; the name carries its own extension.
  static std::string GetMusicAsset(const std::string& soundName);
  /// "Assets/BundleResources/UI/{image}": a sprite or sprite atlas.
  static std::string GetUIImagePath(const std::string& image);
  /// "Assets/BundleResources/{assetName}".
  static std::string GetAssetPath(const std::string& assetName);

  /// Drops a leading UTF-8 byte-order mark in place when the array holds at least 4 bytes;
  /// otherwise leaves it untouched. Returns `bytes` itself either way.
  static Bytes& CleanUTF8Bom(Bytes& bytes);

  /// Writes `text` (UTF-8, no byte-order mark) to `name` under the persistent data folder,
  /// replacing the file atomically and creating missing subfolders. A name that is empty,
  /// absolute, has a ".." segment or names no file is refused with ArgumentError; file-system
  /// failures raise IOError; an unset folder raises InvalidOperationError.
  static void SaveFile(const std::string& name, const std::string& text);

  /// Sets the folder `SaveFile` writes into (the application's persistent data folder).
  static void SetPersistentDataPath(std::filesystem::path folder);
  /// The folder `SaveFile` writes into; empty until set.
  static const std::filesystem::path& PersistentDataPath();
};

}  // namespace Ruvo
