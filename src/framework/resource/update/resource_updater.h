#pragma once
// The resource manager's update: brings the persistent folder's resource set up to the latest
// signed version list, or leaves it exactly as it was.
//
// Folders, under the persistent folder's "ResourceUpdate/":
//   state.json        which set is current (update_state.h); rewriting it switches sets
//   version_list.dat  the latest version list, written only once every check passed
//   staging/<set>/    the set being built: finished files and "<name>.part" downloads
//   sets/<set>/       complete sets, each with "sets/<set>.list", the list that built it
// A set holds the resources that differ from the packaged folder; the locator and the script
// loader read the current set before the persistent and the packaged folders.
//
// The steps, in the order the start-up procedures take them:
//   CheckVersionList  whether the stored list is the latest internal resource version
//   UpdateVersionList fetch "<prefix>/version_list.z" and check it against the reply's four
//                     values, the signature and the caps, before it replaces the stored list
//   CheckResources    which resources must be downloaded (the rest are packaged, already in
//                     the current set, or finished in staging); with nothing to download the
//                     new set is switched to at once
//   UpdateResources   download each into staging (retries with backoff, resume only with
//                     Range and If-Range), check length and SHA-256, flush, rename; once all
//                     are there move the set into sets/ and switch
// Every step runs on the updater's own thread and answers on the main thread through the
// main-thread queue, never inside the call; downloads are network work, which fixed-step frames
// do not wait for. One step runs at a time. A hash mismatch refuses that version for good. A
// new set stays on trial until its main script started once (BeginScriptStart and
// EndScriptStart); the start after a failed one falls back to the previous set and logs why.
//
// Destroying the updater stops the transfers at once and joins its thread; no callback runs
// afterwards. Main thread only.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "framework/resource/update/update_state.h"
#include "framework/resource/update/version_list.h"
#include "framework/thread/worker_pool.h"

namespace ruvo::framework {

class DownloadMeter;
class MainThreadQueue;

/// Whether the stored version list is the latest.
enum class CheckVersionListResult : std::uint8_t { Updated = 0, NeedUpdate = 1 };

struct UpdateVersionListCallbacks {
  /// The stored list's local path and the address it came from.
  std::function<void(const std::string& downloadPath, const std::string& downloadUri)> success;
  /// The address and why the list was refused.
  std::function<void(const std::string& downloadUri, const std::string& errorMessage)> failure;
};

/// Moved (already in a set), removed (left out of the new set), to be updated, and the bytes to
/// download (resources are sent as they are, so the compressed length equals the length).
using CheckResourcesCompleteCallback =
    std::function<void(int movedCount, int removedCount, int updateCount,
                       std::int64_t updateTotalLength, std::int64_t updateTotalZipLength)>;
/// The group and whether every resource of it is in place.
using UpdateResourcesCompleteCallback =
    std::function<void(const std::string& groupName, bool result)>;

struct ResourceUpdateOptions {
  VersionListLimits limits;
  std::int32_t totalRetryCount = 3;          // attempts per resource
  std::chrono::milliseconds backoff{500};     // before the second attempt; doubles, at most 8x
  std::chrono::milliseconds connectTimeout{10000};
  std::chrono::milliseconds stallTimeout{15000};
  std::int64_t freeSpaceMargin = std::int64_t{8} << 20;  // kept free beyond the download
};

class ResourceUpdater {
 public:
  /// Folder of the update below the persistent folder.
  static constexpr const char* kFolderName = "ResourceUpdate";
  /// Name of the compressed version list below the prefix address.
  static constexpr const char* kVersionListFileName = "version_list.z";

  /// Reads the state below `persistentPath` (falling back from a set that failed to start);
  /// `queue` answers the steps. `meter`, when given, counts the bytes downloaded.
  ResourceUpdater(std::filesystem::path persistentPath, std::filesystem::path packagedPath,
                  std::shared_ptr<MainThreadQueue> queue,
                  std::shared_ptr<DownloadMeter> meter = nullptr);
  ~ResourceUpdater();
  ResourceUpdater(const ResourceUpdater&) = delete;
  ResourceUpdater& operator=(const ResourceUpdater&) = delete;

  /// The public key lists must be signed with (hex); the build's setting by default.
  void SetPublicKey(std::string publicKeyHex) { publicKey_ = std::move(publicKeyHex); }
  /// Caps, retries and timeouts for the steps started from now on.
  ResourceUpdateOptions& Options() { return options_; }
  /// Counts downloaded bytes into `meter` from the next step on.
  void SetMeter(std::shared_ptr<DownloadMeter> meter) { meter_ = std::move(meter); }

  /// The address the version list and the resources are fetched below.
  const std::string& UpdatePrefixUri() const { return prefix_; }
  void SetUpdatePrefixUri(std::string uri) { prefix_ = std::move(uri); }

  /// Updated when the stored list is of `latestInternalResourceVersion`, or that version was
  /// refused before (logged: the game goes on with what it has).
  CheckVersionListResult CheckVersionList(std::int32_t latestInternalResourceVersion);
  /// Fetches and checks the list of the version CheckVersionList was last asked about.
  void UpdateVersionList(const VersionListPin& pin, UpdateVersionListCallbacks callbacks);
  /// Compares the stored list with what is on the device (see above).
  void CheckResources(CheckResourcesCompleteCallback callback);
  /// Downloads what CheckResources found; the group "" is every resource (the only group).
  void UpdateResources(const std::string& groupName, UpdateResourcesCompleteCallback callback);
  /// True while a step runs.
  bool Busy() const { return busy_; }

  /// The folder of the current set; empty when the packaged resources are current.
  const std::filesystem::path& CurrentSetPath() const { return currentSetPath_; }
  /// Call before the main script runs: a trial set is marked as starting.
  void BeginScriptStart();
  /// Call when the main script ran (`started`) or failed: a trial set is kept or given up.
  void EndScriptStart(bool started);

  /// The update folder below the persistent folder.
  const std::filesystem::path& Root() const { return root_; }

  struct Plan;
  struct JobResult;

 private:
  void Post(std::function<void(JobResult&)> work, std::function<void(JobResult&)> done);
  void Adopt(const UpdateState& state);
  void FallBack(const std::string& why, bool removeSet);

  std::filesystem::path persistent_;
  std::filesystem::path packaged_;
  std::filesystem::path root_;
  std::shared_ptr<MainThreadQueue> queue_;
  std::shared_ptr<DownloadMeter> meter_;
  std::string publicKey_;
  ResourceUpdateOptions options_;
  std::string prefix_;
  std::int32_t expectedVersion_ = -1;
  UpdateState state_;
  std::filesystem::path currentSetPath_;
  std::shared_ptr<Plan> plan_;
  bool busy_ = false;
  std::shared_ptr<std::atomic<bool>> abort_ = std::make_shared<std::atomic<bool>>(false);
  std::shared_ptr<char> alive_ = std::make_shared<char>(0);
  WorkerPool pool_{1, 4};
};

}  // namespace ruvo::framework
