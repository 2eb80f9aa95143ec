/*
 * Reads and decodes assets on one worker thread and delivers the results through the main-thread
 * queue. LoadAsset files the callbacks in pending_ under a serial number; the job carries just the
 * serial, and Complete looks it up, counts a use in loaded_ and runs the callback. Outcomes known
 * at once take the same road through PostCompletion. Each successful load adds one use, which
 * UnloadAsset takes away. In package mode, outside editor mode, InitResources must have completed
 * before a load can succeed. OnServiceDestroy joins the worker before it clears the shared state.
 */
#include "framework/resource/resource_component.h"

#include <limits>
#include <string>
#include <utility>

#include "common/errors.h"
#include "engine/engine.h"
#include "framework/download/download_component.h"
#include "framework/log/log.h"
#include "framework/resource/sprite_asset.h"
#include "framework/service/base_component.h"
#include "framework/service/service_list.h"
#include "framework/thread/main_thread_queue_component.h"

namespace ruvo::framework {

namespace {

// The index comes before every load that is queued with it.
constexpr int kInitPriority = std::numeric_limits<int>::max();

float SecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<float>(std::chrono::steady_clock::now() - start).count();
}

std::string LoadWorkName(std::string_view shownName) {
  return "load asset '" + std::string(shownName) + "'";
}

}  // namespace

ResourceComponent::Completion ResourceComponent::Decode(const std::string& name,
                                                         std::string bytes, float duration) {
  // Decoded on the worker, once per read: a cached asset is served as it was decoded.
  LoadedAsset asset{name, std::move(bytes), nullptr, nullptr};
  try {
    switch (AssetKindOf(name)) {
      case AssetKind::Sprite:
        asset.sprite = DecodeSprite(name, asset.bytes);
        break;
      case AssetKind::SpriteAtlas:
        asset.atlas = DecodeSpriteAtlas(name, asset.bytes);
        break;
      case AssetKind::Bytes:
        break;
    }
  } catch (const Error& e) {
    // A decoding error has to become a completion here: an exception that left the job would just
    // be logged by the worker, and neither callback would run.
    return {LoadResourceStatus::AssetError, e.what(), nullptr, duration};
  }
  return {LoadResourceStatus::Success, {}, std::make_shared<const LoadedAsset>(std::move(asset)),
          duration};
}

std::string_view HasAssetResultName(HasAssetResult result) {
  switch (result) {
    case HasAssetResult::NotExist:
      return "NotExist";
    case HasAssetResult::NotReady:
      return "NotReady";
    case HasAssetResult::AssetOnDisk:
      return "AssetOnDisk";
  }
  return "Unknown";
}

ResourceComponent::ResourceComponent() : worker_(std::make_unique<AssetWorker>()) {}

// Queued and running jobs refer to this object, so the thread must have ended before the members
// go. After OnServiceDestroy this second Stop has nothing left to do.
ResourceComponent::~ResourceComponent() { worker_->Stop(); }

void ResourceComponent::SetResourceMode(ResourceMode mode) {
  switch (mode) {
    case ResourceMode::Unspecified:
    case ResourceMode::Package:
    case ResourceMode::Updatable:
      break;
    case ResourceMode::UpdatableWhilePlaying:
      throw NotSupportedError("Resource mode '" + std::string(ResourceModeName(mode)) +
                              "' is not supported yet.");
    // An enum variable can hold a number outside its enumerators, for instance after a cast from
    // an integer.
    default:
      throw ArgumentOutOfRangeError("Resource mode " + std::to_string(static_cast<int>(mode)) +
                                    " is not a resource mode.");
  }
  // Setting the current mode again is still allowed after the start; just a change is refused.
  if (mode != mode_ && InitResourcesStarted()) {
    throw InvalidOperationError("Resource mode cannot change once InitResources was called.");
  }
  mode_ = mode;
}

bool ResourceComponent::EditorResourceMode() const {
  // A value set on this component wins over the base component's; with neither, editor mode is
  // off.
  if (editorResourceMode_) return *editorResourceMode_;
  const BaseComponent* base = ServiceList::Get<BaseComponent>();
  return base != nullptr && base->EditorResourceMode();
}

std::string ResourceComponent::ReadOnlyPath() const {
  return GetEngine().GetApplication().StreamingAssetsPath();
}

std::string ResourceComponent::ReadWritePath() const {
  return GetEngine().GetApplication().PersistentDataPath();
}

bool ResourceComponent::ResourcesReady() const {
  // Editor mode and updatable mode work without the index, so package mode alone waits for
  // CompleteInit.
  return EditorResourceMode() || mode_ == ResourceMode::Updatable || initState_ == InitState::Done;
}

ResourceUpdater& ResourceComponent::Updater() {
  if (!alive_) throw InvalidOperationError("The resource manager is destroyed.");
  if (!updater_) {
    auto* download = ServiceList::Get<DownloadComponent>();
    // Built at the first call and then kept, so the paths and the download meter are the ones
    // found at that moment.
    updater_ = std::make_unique<ResourceUpdater>(ReadWritePath(), ReadOnlyPath(), RequireQueue(),
                                                 download != nullptr ? download->Meter() : nullptr);
  }
  return *updater_;
}

std::filesystem::path ResourceComponent::CurrentUpdateSetPath() const {
  // Without an updater the path is empty, which the locator takes as no update set.
  return updater_ ? updater_->CurrentSetPath() : std::filesystem::path();
}

void ResourceComponent::SetMaxAssetBytes(std::size_t bytes) {
  if (bytes == 0) throw ArgumentOutOfRangeError("The asset size cap must be at least 1 byte.");
  maxAssetBytes_ = bytes;
}

const std::shared_ptr<MainThreadQueue>& ResourceComponent::RequireQueue() {
  return MainThreadQueueComponent::Require(
      queue_, "The resource manager needs the main-thread queue service to deliver its results.");
}

AssetLocator ResourceComponent::MakeLocator() const {
  // Once indexed, the packaged folder is known from the index; editor mode asks the disk.
  const bool useIndex = !EditorResourceMode() && initState_ == InitState::Done;
  // The locator is a value with its own paths and a shared hold on the index. A job that carries
  // one is unaffected by later changes to this component.
  AssetLocator locator(ReadWritePath(), ReadOnlyPath(), useIndex ? index_ : nullptr);
  if (mode_ == ResourceMode::Updatable) locator.SetUpdateSetPath(CurrentUpdateSetPath());
  return locator;
}

void ResourceComponent::InitResources(InitResourcesCompleteCallback callback) {
  if (!alive_) throw InvalidOperationError("The resource manager is destroyed.");
  if (mode_ != ResourceMode::Package) {
    throw InvalidOperationError("InitResources is only for package mode; the resource mode is '" +
                                std::string(ResourceModeName(mode_)) + "'.");
  }
  if (initState_ != InitState::NotStarted) {
    throw InvalidOperationError("InitResources was already called.");
  }
  // Anything that can throw here comes before the state changes, so a failed call leaves
  // NotStarted and can be repeated.
  const std::shared_ptr<MainThreadQueue> queue = RequireQueue();
  std::filesystem::path root = ReadOnlyPath();

  initState_ = InitState::Running;
  initCallback_ = std::move(callback);
  // The job holds no callback: whatever the caller's callback owns dies on the main thread.
  const bool queued = worker_->Submit(
      kInitPriority,
      [queue, work = queue->BeginWork("initialise the packaged resources", kInitPriority),
       life = Life(), self = this, root](const std::atomic<bool>& stopping) {
        auto index = std::make_shared<const AssetIndex>(AssetIndex::Build(root, &stopping));
        // A scan cut short by the stop flag returns a partial index, which must not be published
        // as the complete one.
        if (stopping.load(std::memory_order_relaxed)) return;
        queue->Complete(work, [life, self, index] {
          // The component may be gone by the time the queue runs this, so life is asked before
          // self is touched.
          if (life.Alive()) self->CompleteInit(index);
        });
      });
  if (!queued) {
    // No job will report back, so the state is rolled back rather than left at Running.
    initState_ = InitState::NotStarted;
    initCallback_ = nullptr;
    throw InvalidOperationError("The resource manager's worker is stopped.");
  }
}

void ResourceComponent::CompleteInit(std::shared_ptr<const AssetIndex> index) {
  if (!alive_ || initState_ != InitState::Running) return;
  if (!index->Warning().empty()) Log::Warning("Init resources: {0}.", index->Warning());
  index_ = std::move(index);
  initState_ = InitState::Done;
  Log::Info("Init resources complete, {0} packaged assets.", index_->Count());
  // The state is already Done and the member is emptied before the call, so the callback can load
  // assets at once. A moved-from std::function has an unspecified value, hence the explicit null.
  InitResourcesCompleteCallback callback = std::move(initCallback_);
  initCallback_ = nullptr;
  if (callback) callback();
}

HasAssetResult ResourceComponent::HasAsset(std::string_view name) const {
  // The name is judged before readiness, as in LoadAsset, so a refused name gives NotExist even
  // before initialisation.
  if (!CheckAssetName(name).empty()) return HasAssetResult::NotExist;
  if (!ResourcesReady()) return HasAssetResult::NotReady;
  return MakeLocator().Find(name) == AssetLocation::None ? HasAssetResult::NotExist
                                                         : HasAssetResult::AssetOnDisk;
}

void ResourceComponent::LoadAsset(const std::string& name, int priority,
                                  LoadAssetCallbacks callbacks, std::any userData) {
  if (!callbacks.success) {
    throw NullReferenceError("LoadAsset needs a success callback.");
  }
  const std::string shown = PrintableAssetName(name);
  if (!alive_) {
    Log::Warning("Load asset '{0}' refused: the resource manager is destroyed.", shown);
    return;
  }
  // Required before the load is filed: if this throws, no entry is left behind in pending_.
  // PostCompletion also relies on it, as it uses queue_ without asking again.
  const std::shared_ptr<MainThreadQueue> queue = RequireQueue();
  const Clock::time_point started = Clock::now();
  const std::uint64_t serial = nextSerial_++;
  pending_.emplace(serial, PendingLoad{name, std::move(callbacks), std::move(userData),
                                       GetEngine().GetTime().UnscaledTime()});

  // Every outcome, even one known now, is delivered by the queue, so callers see one order.
  if (std::string why = CheckAssetName(name); !why.empty()) {
    PostCompletion(serial, priority,
                   {LoadResourceStatus::NotExist,
                    "Asset name '" + shown + "' is refused: " + why + ".", nullptr, 0.0f});
    return;
  }
  if (!ResourcesReady()) {
    PostCompletion(serial, priority,
                   {LoadResourceStatus::NotReady,
                    "Cannot load asset '" + shown + "': the resources are not ready (mode '" +
                        std::string(ResourceModeName(mode_)) + "').",
                    nullptr, 0.0f});
    return;
  }
  // The completion holds its own handle, so the asset survives an unload that comes before
  // delivery. If that unload takes uses from 1 to 0 and erases the entry, Retain files the same
  // asset again with uses at 1.
  if (auto cached = loaded_.find(name); cached != loaded_.end()) {
    PostCompletion(serial, priority, {LoadResourceStatus::Success, {}, cached->second.asset, 0.0f});
    return;
  }

  // The job carries no callback or user data, so nothing of the caller dies on the worker.
  auto job = [queue, work = queue->BeginWork(LoadWorkName(shown), priority), life = Life(),
              self = this, serial, name, started, locator = MakeLocator(),
              maxBytes = maxAssetBytes_](const std::atomic<bool>& stopping) {
    AssetReadResult read = locator.Read(name, maxBytes, &stopping);
    // Nothing is delivered after a stop; the entry in pending_ stays until OnServiceDestroy clears
    // it.
    if (read.cancelled || stopping.load(std::memory_order_relaxed)) return;
    // The clock is read before Decode, so the duration covers the wait in the queue and the read
    // but not the decoding.
    Completion done{read.status, std::move(read.message), nullptr, SecondsSince(started)};
    if (read.Ok()) done = Decode(name, std::move(read.bytes), done.duration);
    queue->Complete(work, [life, self, serial, done = std::move(done)]() mutable {
      if (life.Alive()) self->Complete(serial, std::move(done));
    });
  };
  const bool queued = worker_->Submit(priority, std::move(job));
  if (!queued) {
    // The callbacks are dropped with the entry, so a refused job ends in a log line and no
    // callback.
    pending_.erase(serial);
    Log::Warning("Load asset '{0}' refused: the resource manager's worker is stopped.", shown);
  }
}

// The serial must already be in pending_, because operator[] would insert an empty load for an
// unknown one.
bool ResourceComponent::PostCompletion(std::uint64_t serial, int priority, Completion completion) {
  // Tracked like a read, so an outcome known at once lands in the next frame as a read does.
  const MainThreadQueue::Work work =
      queue_->BeginWork(LoadWorkName(PrintableAssetName(pending_[serial].name)), priority);
  const bool posted = queue_->Complete(
      work, [life = Life(), self = this, serial, done = std::move(completion)]() mutable {
        if (life.Alive()) self->Complete(serial, std::move(done));
      });
  // A queue that refuses the work will not call Complete, so the entry is removed here. The name
  // is logged first, since it lives in that entry.
  if (!posted) {
    Log::Warning("Load asset '{0}' dropped: the main-thread queue is shut down.",
                 PrintableAssetName(pending_[serial].name));
    pending_.erase(serial);
  }
  return posted;
}

void ResourceComponent::Complete(std::uint64_t serial, Completion completion) {
  if (!alive_) return;
  const auto it = pending_.find(serial);
  if (it == pending_.end()) return;
  // The load leaves pending_ before its callback runs, so a callback that starts further loads can
  // change the container without disturbing this one.
  PendingLoad load = std::move(it->second);
  pending_.erase(it);

  // In fixed-step delivery a load's duration is game time, which is the same on every machine.
  if (queue_ && queue_->FixedStepDelivery()) {
    // A load asked for at 12.00 and delivered at 12.05 reports 0.05 seconds, however long the disk
    // took.
    completion.duration = static_cast<float>(GetEngine().GetTime().UnscaledTime() - load.startedAt);
  }
  if (completion.status == LoadResourceStatus::Success && completion.asset) {
    // The use is counted before the callback, which may therefore unload the asset straight away;
    // this local handle keeps it alive until the callback returns.
    const AssetHandle asset = Retain(completion.asset);
    load.callbacks.success(load.name, asset, completion.duration, load.userData);
  } else if (load.callbacks.failure) {
    load.callbacks.failure(load.name, completion.status, completion.message, load.userData);
  } else {
    Log::Warning("Load asset '{0}' failure ({1}): {2}", PrintableAssetName(load.name),
                 LoadResourceStatusName(completion.status), completion.message);
  }
}

AssetHandle ResourceComponent::Retain(const AssetHandle& asset) {
  // Two loads of one name that were read side by side share the first copy cached.
  CacheEntry& entry = loaded_[asset->name];
  // If copies A and B of one name were read, the first completion caches A with uses at 1, and the
  // second returns A with uses at 2 and lets B go. Both callers need A, as UnloadAsset compares
  // handles.
  if (!entry.asset) entry.asset = asset;
  ++entry.uses;
  return entry.asset;
}

bool ResourceComponent::UnloadAsset(const AssetHandle& asset) {
  if (!asset) {
    Log::Warning("Unload asset refused: the asset is null.");
    return false;
  }
  const auto it = loaded_.find(asset->name);
  // The handle is compared as well as the name, so one left from an earlier load cannot lower the
  // count of a copy cached since.
  if (it == loaded_.end() || it->second.asset != asset) {
    Log::Warning("Unload asset '{0}' refused: the asset is not loaded.",
                 PrintableAssetName(asset->name));
    return false;
  }
  // Erasing drops the manager's hold; the memory lives on while a caller still keeps a handle.
  if (--it->second.uses == 0) loaded_.erase(it);
  return true;
}

AssetReadResult ResourceComponent::LoadAssetNow(std::string_view name) const {
  // Runs on the calling thread and bypasses loaded_, so the result is a private copy with no use
  // to give back. Readiness is not checked and no cancel flag is passed.
  return MakeLocator().Read(name, maxAssetBytes_);
}

void ResourceComponent::OnServiceDestroy() {
  // Set first, so that a LoadAsset made during the teardown, say from the destructor of dropped
  // user data, is refused.
  alive_ = false;
  worker_->Stop();
  updater_.reset();  // stops its transfers; none of its callbacks runs afterwards
  // Unfinished loads end here without either callback being called.
  pending_.clear();
  initCallback_ = nullptr;
  loaded_.clear();
}

}  // namespace ruvo::framework
