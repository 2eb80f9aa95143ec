#pragma once
// Maps asset names ("Assets/BundleResources/Prefabs/grid.prefab") to files and reads them. A
// name is a relative path whose segments are neither empty, "." nor ".."; such a name cannot
// leave the folder it is joined to, so no name reads outside the persistent and packaged
// folders. The persistent folder is looked at first, then the packaged one, at the same
// relative path. Nothing here touches the main thread's state, so workers may use it.
#include <atomic>
#include <cstddef>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>

#include "framework/resource/load_asset_callbacks.h"

namespace ruvo::framework {

/// Why `name` cannot name an asset; empty when it can.
std::string CheckAssetName(std::string_view name);

/// `name` with control characters (NUL among them) written as \xNN, for messages.
std::string PrintableAssetName(std::string_view name);

/// The asset names (relative '/'-separated paths) of the regular files below a packaged folder.
class AssetIndex {
 public:
  /// Scans `root` recursively (directory links are not followed). A missing or unreadable
  /// folder gives what could be read and a warning. Stops early when `cancel` becomes true.
  static AssetIndex Build(const std::filesystem::path& root,
                          const std::atomic<bool>* cancel = nullptr);

  /// True when the scan found a file of this name.
  bool Contains(std::string_view name) const { return names_.count(std::string(name)) != 0; }
  /// Number of files found.
  std::size_t Count() const { return names_.size(); }
  /// What went wrong during the scan; empty when nothing did.
  const std::string& Warning() const { return warning_; }
  /// Adds a name (for the scan, and for tests that need an index without files).
  void Add(std::string name) { names_.insert(std::move(name)); }

 private:
  std::unordered_set<std::string> names_;
  std::string warning_;
};

/// Which folder an asset was found in.
enum class AssetLocation { None, ReadWrite, ReadOnly, UpdateSet };

/// Outcome of a synchronous read: the status, a message on failure, the bytes on success.
struct AssetReadResult {
  LoadResourceStatus status = LoadResourceStatus::Success;
  std::string message;
  std::string bytes;
  bool cancelled = false;  // the read stopped because its worker was stopped

  /// True on success.
  bool Ok() const { return status == LoadResourceStatus::Success && !cancelled; }
};

class AssetLocator {
 public:
  /// Looks in `readWritePath` first, then in `readOnlyPath`. With `readOnlyIndex` the packaged
  /// folder is known from the index instead of being asked. An empty path is a missing folder.
  AssetLocator(std::filesystem::path readWritePath, std::filesystem::path readOnlyPath,
               std::shared_ptr<const AssetIndex> readOnlyIndex = nullptr);

  /// Looks in the current resource update set `path` before both folders (empty: none).
  void SetUpdateSetPath(std::filesystem::path path) { updateSet_ = std::move(path); }

  /// Which folder holds `name`; None for a refused name or a missing asset.
  AssetLocation Find(std::string_view name) const;
  /// The file `name` maps to; empty for a refused name or a missing asset.
  std::optional<std::filesystem::path> Locate(std::string_view name) const;

  /// Reads the asset's bytes; a file over `maxBytes` is an AssetError, a refused name or a
  /// missing file NotExist. Stops (cancelled) when `cancel` becomes true between chunks.
  AssetReadResult Read(std::string_view name, std::size_t maxBytes,
                       const std::atomic<bool>* cancel = nullptr) const;

 private:
  std::filesystem::path updateSet_;
  std::filesystem::path readWrite_;
  std::filesystem::path readOnly_;
  std::shared_ptr<const AssetIndex> index_;
};

}  // namespace ruvo::framework
