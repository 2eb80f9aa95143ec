#pragma once
// The resource manager (the registry's Game.Resource). It maps asset names to files (the
// persistent folder first, then the packaged folder; see asset_locator.h) and loads them on its
// own worker thread, highest priority first, reporting every result on the main thread through
// the main-thread queue.
//
// When assets can be loaded:
//   - editor resource mode (the base service's flag, or what this service was told): always,
//     straight from the folders;
//   - package mode: once InitResources has indexed the packaged folder and its completion has
//     run; before that loads fail with NotReady;
//   - updatable mode: always, from the folders, the current resource update set first (see
//     update/resource_updater.h); the start-up chain brings that set up to date before the
//     scripts run. The updatable-while-playing mode is refused;
//   - no mode set: never (NotReady).
// LoadAssetNow reads synchronously in every mode, for small start-up assets. Sprites and sprite
// atlases are decoded as they load (sprite_asset.h); one that does not decode fails as an
// AssetError.
//
// A loaded asset stays cached while it is in use: each successful load counts one use, each
// UnloadAsset gives one back, and a load of a cached name is served without reading the file.
//
// On destruction the worker stops: queued loads are cancelled, results already posted are
// dropped when drained, and no callback of this service runs afterwards. Main thread only,
// unless said otherwise.
#include <any>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "framework/resource/asset_locator.h"
#include "framework/resource/asset_worker.h"
#include "framework/resource/load_asset_callbacks.h"
#include "framework/thread/main_thread_queue.h"
#include "framework/resource/resource_mode.h"
#include "framework/resource/update/resource_updater.h"
#include "framework/service/service_component.h"

namespace ruvo::framework {

/// Whether an asset can be loaded.
enum class HasAssetResult : std::uint8_t {
  NotExist = 0,     // no such asset, or a name that cannot name one
  NotReady = 1,     // the resources are not initialised, so it cannot be told yet
  AssetOnDisk = 2,  // a file in the persistent or the packaged folder
};

/// The enumerator's name ("AssetOnDisk").
std::string_view HasAssetResultName(HasAssetResult result);

class ResourceComponent : public ServiceComponent {
 public:
  /// Default cap on the size of one asset file.
  static constexpr std::size_t kDefaultMaxAssetBytes = std::size_t{64} << 20;

  /// Called on the main thread when the packaged resources are initialised.
  using InitResourcesCompleteCallback = std::function<void()>;

  ResourceComponent();
  /// Stops the worker; pending loads are cancelled without a callback.
  ~ResourceComponent() override;

  /// The resource mode; Unspecified until the application sets one.
  ResourceMode GetResourceMode() const { return mode_; }
  /// Sets the resource mode before start. The updatable-while-playing mode is a
  /// NotSupportedError naming the mode; a change once InitResources was called is an InvalidOperationError; a value
  /// outside the enum an ArgumentOutOfRangeError.
  void SetResourceMode(ResourceMode mode);

  /// True when assets are read straight from the folders: what SetEditorResourceMode said,
  /// else the base service's flag (false without a base service).
  bool EditorResourceMode() const;
  /// Overrides the base service's editor resource mode flag for this service.
  void SetEditorResourceMode(bool on) { editorResourceMode_ = on; }

  /// The resource variant ("en-us"); empty when none is set.
  const std::string& CurrentVariant() const { return variant_; }
  /// Sets the resource variant (may be empty).
  void SetCurrentVariant(std::string variant) { variant_ = std::move(variant); }

  /// The read-only packaged folder (the application's streaming assets).
  std::string ReadOnlyPath() const;
  /// The writable persistent folder; its assets take precedence.
  std::string ReadWritePath() const;

  /// Package mode: indexes the packaged folder on the worker thread, then runs `callback` on
  /// the main thread at a later drain of the main-thread queue (never inside this call). In
  /// another mode, or once called already, an InvalidOperationError; an InvalidOperationError
  /// too when there is no main-thread queue.
  void InitResources(InitResourcesCompleteCallback callback);
  /// True once InitResources was called (while it runs and after it completed).
  bool InitResourcesStarted() const { return initState_ != InitState::NotStarted; }
  /// True once the packaged resources' initialisation completed.
  bool ResourcesInitialized() const { return initState_ == InitState::Done; }
  /// True when assets can be loaded now (editor resource mode, or initialised in package mode).
  bool ResourcesReady() const;
  /// Number of files the packaged folder's index holds (0 before initialisation).
  std::size_t PackagedAssetCount() const { return index_ ? index_->Count() : 0; }

  /// Whether `name` names an asset that can be loaded; never throws for a bad name.
  HasAssetResult HasAsset(std::string_view name) const;

  /// Loads `name` asynchronously at `priority` (higher first); the result reaches `callbacks`
  /// with `userData` on the main thread. A refused name, a missing file, a file over the size
  /// cap or resources not ready are failures, never exceptions. An empty success callback is
  /// a NullReferenceError; no main-thread queue an InvalidOperationError.
  void LoadAsset(const std::string& name, int priority, LoadAssetCallbacks callbacks,
                 std::any userData = {});
  /// Reads `name` now, in every mode and without the cache, for small start-up text assets
  /// (build information, dictionary). Never throws for a bad name or a missing file.
  AssetReadResult LoadAssetNow(std::string_view name) const;
  /// Gives back one use of `asset`; the cache lets it go with the last one. False (and a
  /// warning) for a null asset or one that is not loaded.
  bool UnloadAsset(const AssetHandle& asset);

  /// Number of distinct assets cached.
  std::size_t LoadedAssetCount() const { return loaded_.size(); }
  /// Number of loads asked for whose callbacks have not run yet.
  std::size_t LoadingAssetCount() const { return pending_.size(); }

  /// Largest asset file that a load accepts, in bytes.
  std::size_t MaxAssetBytes() const { return maxAssetBytes_; }
  /// Sets the size cap for loads asked for from now on; 0 is an ArgumentOutOfRangeError.
  void SetMaxAssetBytes(std::size_t bytes);

  /// Holds queued loads on the worker while paused (a hitch-free stretch, tests); the load
  /// being read finishes. In fixed-step delivery a frame waits for the loads that earlier
  /// frames asked for, so a pause that outlasts the queue's wait limit is reported as overdue.
  void SetLoadingPaused(bool paused) { worker_->SetPaused(paused); }
  /// True while loading is paused.
  bool LoadingPaused() const { return worker_->Paused(); }

  /// Makes every read on the worker wait `delay` first, as slow storage would (tests,
  /// benchmarks).
  void SetReadDelay(std::chrono::milliseconds delay) { worker_->SetJobDelay(delay); }

  /// The resource update of the updatable mode, made on first use over the persistent and
  /// packaged folders (which must be set by then); an InvalidOperationError without a
  /// main-thread queue.
  ResourceUpdater& Updater();
  /// The folder of the current resource update set; empty when there is none (or no updater).
  std::filesystem::path CurrentUpdateSetPath() const;

  /// Uses `queue` to deliver results instead of the main-thread queue service's; set it before
  /// the first load.
  void SetMainThreadQueue(std::shared_ptr<MainThreadQueue> queue) { queue_ = std::move(queue); }

 protected:
  /// Stops the worker and forgets pending loads, the init callback and the cache.
  void OnServiceDestroy() override;

 private:
  enum class InitState { NotStarted, Running, Done };
  using Clock = std::chrono::steady_clock;

  struct PendingLoad {
    std::string name;
    LoadAssetCallbacks callbacks;
    std::any userData;
    double startedAt = 0.0;  // unscaled game time when asked for
  };
  struct Completion {
    LoadResourceStatus status = LoadResourceStatus::Success;
    std::string message;
    AssetHandle asset;
    float duration = 0.0f;
  };
  struct CacheEntry {
    AssetHandle asset;
    std::size_t uses = 0;
  };

  // The completion of a read: sprites and atlases decoded (a fault is an AssetError).
  static Completion Decode(const std::string& name, std::string bytes, float duration);
  const std::shared_ptr<MainThreadQueue>& RequireQueue();
  AssetLocator MakeLocator() const;
  bool PostCompletion(std::uint64_t serial, int priority, Completion completion);
  void Complete(std::uint64_t serial, Completion completion);
  void CompleteInit(std::shared_ptr<const AssetIndex> index);
  AssetHandle Retain(const AssetHandle& asset);

  ResourceMode mode_ = ResourceMode::Unspecified;
  std::optional<bool> editorResourceMode_;
  std::string variant_;
  std::size_t maxAssetBytes_ = kDefaultMaxAssetBytes;
  bool alive_ = true;  // false from OnServiceDestroy on

  InitState initState_ = InitState::NotStarted;
  InitResourcesCompleteCallback initCallback_;
  std::shared_ptr<const AssetIndex> index_;

  std::shared_ptr<MainThreadQueue> queue_;
  std::uint64_t nextSerial_ = 1;
  std::unordered_map<std::uint64_t, PendingLoad> pending_;
  std::unordered_map<std::string, CacheEntry> loaded_;
  std::unique_ptr<AssetWorker> worker_;
  std::unique_ptr<ResourceUpdater> updater_;
};

}  // namespace ruvo::framework
