/*
 * Brings the game's resources up to a given version and switches to them in a way that a failed
 * start can undo. CheckVersionList comes first, then UpdateVersionList when the stored list is out
 * of date, then CheckResources, and UpdateResources if files must be fetched. Apart from the
 * first, these steps run through Post: a worker job works on a copied JobContext, and its
 * JobResult is applied on the main thread. A new set is built in staging, moved into sets and
 * named in the state file as a trial, which BeginScriptStart and EndScriptStart then confirm or
 * give up.
 */
#include "framework/resource/update/resource_updater.h"

#include <algorithm>
#include <cctype>
#include <system_error>
#include <thread>
#include <unordered_map>
#include <utility>

#include "common/errors.h"
#include "framework/download/download_transfer.h"
#include "framework/event/event_component.h"
#include "framework/log/log.h"
#include "framework/resource/asset_locator.h"
#include "framework/resource/update/resource_update_events.h"
#include "framework/resource/update/update_files.h"
#include "framework/service/service_list.h"
#include "framework/thread/main_thread_queue.h"

#ifndef RUVO_UPDATE_PUBLIC_KEY
// A build can define this macro itself. The value is kept in publicKey_ and handed to each
// ParseVersionList call, for a new list and a stored one alike.
#define RUVO_UPDATE_PUBLIC_KEY ""
#endif

namespace ruvo::framework {

namespace fs = std::filesystem;

namespace {

// Both files lie directly under the update folder. Beside them, sets/ holds the finished sets,
// each with its own "<set>.list", and staging/ holds the set being built.
constexpr const char* kStateFile = "state.json";
constexpr const char* kListFile = "version_list.dat";
constexpr const char* kPartSuffix = ".part";
constexpr const char* kValidatorSuffix = ".part.validator";
constexpr std::int64_t kChangedEveryBytes = 64 * 1024;

std::string EscapeSegment(std::string_view segment) {
  static const char* digits = "0123456789ABCDEF";
  std::string out;
  for (const char c : segment) {
    // The unsigned value is needed for isalnum and for the shift, as a negative char would be out
    // of range for both. A space (0x20) becomes "%20".
    const auto u = static_cast<unsigned char>(c);
    if (std::isalnum(u) || c == '-' || c == '_' || c == '.' || c == '~') {
      out.push_back(c);
    } else {
      out.push_back('%');
      out.push_back(digits[u >> 4]);
      out.push_back(digits[u & 15]);
    }
  }
  return out;
}

// Escapes the name piece by piece so that its slashes stay separators: "base" and "ui/a b.png"
// give "base/ui/a%20b.png". The prefix is taken as it is, apart from a slash added when it lacks
// one.
std::string JoinUri(const std::string& prefix, std::string_view name) {
  std::string uri = prefix;
  if (uri.empty() || uri.back() != '/') uri.push_back('/');
  std::size_t start = 0;
  while (true) {
    const std::size_t slash = name.find('/', start);
    uri += EscapeSegment(name.substr(start, slash == std::string_view::npos ? slash : slash - start));
    if (slash == std::string_view::npos) break;
    uri.push_back('/');
    start = slash + 1;
  }
  return uri;
}

// The hash part makes two different lists of the same version two different sets, so version 7
// gives "v7-" and 16 hex digits. VersionOfSet reads the version back.
std::string SetName(std::int32_t version, std::string_view listFile) {
  return "v" + std::to_string(version) + "-" + Sha256Hex(listFile).substr(0, 16);
}

std::optional<std::int32_t> VersionOfSet(const std::string& set) {
  if (set.size() < 3 || set[0] != 'v') return std::nullopt;
  const std::size_t dash = set.find('-');
  // A dash at position 1 means there are no digits, as in "v-ab"; "v12-ab" gives 12.
  if (dash == std::string::npos || dash == 1) return std::nullopt;
  std::int64_t v = 0;
  for (std::size_t i = 1; i < dash; ++i) {
    if (!std::isdigit(static_cast<unsigned char>(set[i]))) return std::nullopt;
    v = v * 10 + (set[i] - '0');
    // Testing after each digit keeps v small enough that the next multiplication by 10 can not
    // overflow 64 bits, however long the name is.
    if (v > INT32_MAX) return std::nullopt;
  }
  return static_cast<std::int32_t>(v);
}

// A missing file, something that is not a regular file and an unreadable size all give -1, so
// callers can compare the length without a separate existence test.
std::int64_t FileLength(const fs::path& path) {
  std::error_code ec;
  if (!fs::is_regular_file(path, ec)) return -1;
  const auto size = fs::file_size(path, ec);
  return ec ? -1 : static_cast<std::int64_t>(size);
}

bool SameFile(const fs::path& path, const VersionListEntry& entry) {
  // The length is the cheap test and goes first; the file is read and hashed only when it matches.
  if (FileLength(path) != entry.length) return false;
  const auto sha = Sha256OfFile(path);
  return sha && *sha == entry.sha256;
}

// Sleeps `delay` in short slices, so a stop is not held up by a backoff.
bool SleepUnlessAborted(std::chrono::milliseconds delay, const std::atomic<bool>& abort) {
  const auto until = std::chrono::steady_clock::now() + delay;
  while (std::chrono::steady_clock::now() < until) {
    if (abort.load()) return false;
    // The cast cuts off fractions, so with 0.4 ms left it gives 0; the added millisecond keeps the
    // loop from spinning on empty sleeps. A slice is at most 20 ms, which bounds how late an abort
    // is noticed.
    std::this_thread::sleep_for(std::min<std::chrono::milliseconds>(
        std::chrono::milliseconds(20),
        std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now()) +
            std::chrono::milliseconds(1)));
  }
  return !abort.load();
}

void FireEvent(GameEventArgs* args) {
  auto* events = ServiceList::Get<EventComponent>();
  if (events == nullptr) {
    // With no event component nobody takes the arguments over, so they go back to the pool here.
    ReferencePool::Release(args);
    return;
  }
  events->Fire(EventSender(), args);
}

}  // namespace

// What MakePlan found out by comparing the list with the disk. CheckResources keeps it in plan_,
// and UpdateResources works through its downloads. An entry is in one of the three lists at most;
// one that the packaged folder already holds unchanged is in none.
struct ResourceUpdater::Plan {
  std::string set;         // the new set's folder name
  std::string listFile;    // the list's bytes
  std::int32_t version = 0;
  std::vector<VersionListEntry> links;      // from the current set
  std::vector<VersionListEntry> ready;      // finished in staging
  std::vector<VersionListEntry> downloads;  // to fetch
  int removed = 0;
  bool nothingToDo = false;  // the set is current already, or its version refused
};

// Filled by the worker and read on the main thread after it was posted there, so the two never use
// it at the same time. The state and the logs count even when ok is false.
struct ResourceUpdater::JobResult {
  bool ok = false;
  std::string error;
  std::string uri;
  std::string path;
  std::shared_ptr<Plan> plan;
  std::optional<UpdateState> state;  // the state the job wrote
  std::vector<std::string> logs;     // warnings to log on the main thread
};

namespace {

// What a job needs to know, copied so the worker shares nothing with the main thread.
struct JobContext {
  fs::path root;
  fs::path packaged;
  std::string publicKey;
  ResourceUpdateOptions options;
  std::string prefix;
  // A snapshot from when the step was asked for. A job never changes the updater's own state; it
  // returns the new one in JobResult::state.
  UpdateState state;
  std::shared_ptr<MainThreadQueue> queue;
  std::shared_ptr<DownloadMeter> meter;
  // Shared on purpose, unlike the copied values: the destructor sets it while a job may be
  // running.
  std::shared_ptr<std::atomic<bool>> abort;
  std::weak_ptr<char> alive;

  fs::path Sets() const { return root / "sets"; }
  fs::path Staging() const { return root / "staging"; }

  // Takes a function that makes the event rather than the event itself, so the pool is used on the
  // main thread, and nothing is taken from it when the updater is gone by then.
  void Fire(std::function<GameEventArgs*()> make) const {
    queue->Post([alive = alive, make = std::move(make)] {
      if (alive.lock()) FireEvent(make());
    });
  }
};

void RemoveSet(const JobContext& c, const std::string& set) {
  // Joined with an empty name, the path would be the sets folder itself, and every set would be
  // deleted.
  if (set.empty()) return;
  RemoveAllQuietly(c.Sets() / set);
  std::error_code ec;
  fs::remove(c.Sets() / (set + ".list"), ec);
}

// Moves the new set into sets/ and switches to it; returns the state written.
UpdateState Finalize(const JobContext& c, const ResourceUpdater::Plan& plan) {
  const fs::path staging = c.Staging() / plan.set;
  std::error_code ec;
  fs::create_directories(staging, ec);
  for (const VersionListEntry& entry : plan.links) {
    const fs::path from = c.Sets() / c.state.current / entry.name;
    const fs::path to = staging / entry.name;
    fs::create_directories(to.parent_path(), ec);
    // A link can not be created over an existing file, so a leftover from an earlier try is
    // removed first.
    fs::remove(to, ec);
    fs::create_hard_link(from, to, ec);
    // Hard links are not possible on every file system; a real copy does the same job at the cost
    // of time and space.
    if (ec) {
      ec.clear();
      fs::copy_file(from, to, fs::copy_options::overwrite_existing, ec);
      if (ec) throw IOError("can not take '" + PrintableAssetName(entry.name) + "' over into the new set");
    }
  }
  // Every file of the set must be there at its length before anything switches.
  for (const auto* group : {&plan.links, &plan.ready, &plan.downloads}) {
    for (const VersionListEntry& entry : *group) {
      // Lengths are enough here: the ready files were hashed by MakePlan and the downloads by
      // DownloadOne, while a linked file has the same hash in the current set's list.
      if (FileLength(staging / entry.name) != entry.length) {
        throw IOError("the new set lacks '" + PrintableAssetName(entry.name) + "'");
      }
    }
  }
  WriteFileAtomically(c.Sets() / (plan.set + ".list"), plan.listFile);
  // A rename can not replace a folder that has files in it, so the place is cleared first.
  RemoveAllQuietly(c.Sets() / plan.set);
  fs::create_directories(c.Sets(), ec);
  fs::rename(staging, c.Sets() / plan.set, ec);
  if (ec) throw IOError("can not move the new set into place: " + ec.message());
  // The move is synced before the state file names the set, so that the state does not point to a
  // folder that a power loss could still undo.
  SyncFolder(c.Sets());
  SyncFolder(c.Staging());

  UpdateState next = c.state;
  // A trial set that never started is no fallback; the last set that did start stays one.
  if (!c.state.trial) next.previous = c.state.current;
  next.current = plan.set;
  next.trial = true;
  next.starting = false;
  next.Save(c.root / kStateFile);  // the switch
  // Sets that are neither current nor the fallback are no longer needed.
  for (const auto& item : fs::directory_iterator(c.Sets(), ec)) {
    std::string name = item.path().filename().string();
    // A set's folder and its list file reduce to the same name, so both are judged as one set and
    // go together.
    if (name.size() > 5 && name.ends_with(".list")) name.resize(name.size() - 5);
    if (name != next.current && name != next.previous) RemoveSet(c, name);
  }
  return next;
}

std::shared_ptr<ResourceUpdater::Plan> MakePlan(const JobContext& c, std::vector<std::string>& logs) {
  auto plan = std::make_shared<ResourceUpdater::Plan>();
  const auto listFile = ReadSmallFile(c.root / kListFile, c.options.limits.maxListBytes);
  if (!listFile) throw IOError("there is no stored version list; update it first");
  const VersionList list = ParseVersionList(*listFile, c.publicKey, c.options.limits);
  plan->version = list.internalResourceVersion;
  plan->listFile = *listFile;
  plan->set = SetName(list.internalResourceVersion, *listFile);
  // A refused version ends the plan before anything is staged, so the caller sees nothing to
  // update instead of an error.
  if (c.state.refused.count(list.internalResourceVersion) != 0) {
    logs.push_back("Resource version '" + std::to_string(list.internalResourceVersion) +
                   "' was refused before; the game starts on the resources it has.");
    plan->nothingToDo = true;
    return plan;
  }
  // The set name covers the version and the list's bytes, so an equal name means that this very
  // list is in use already.
  if (plan->set == c.state.current) {
    plan->nothingToDo = true;
    return plan;
  }
  std::error_code ec;
  fs::create_directories(c.Staging() / plan->set, ec);
  fs::create_directories(c.Sets(), ec);
  // A set moved into sets/ but never switched to (a crash between the two) is staged again.
  if (plan->set != c.state.previous && fs::is_directory(c.Sets() / plan->set, ec)) {
    RemoveAllQuietly(c.Staging() / plan->set);
    fs::rename(c.Sets() / plan->set, c.Staging() / plan->set, ec);
  }
  for (const auto& item : fs::directory_iterator(c.Staging(), ec)) {
    // Staging left over from another list is of no use to this one and would only take up space.
    if (item.path().filename() != plan->set) RemoveAllQuietly(item.path());
  }
  std::unordered_map<std::string, VersionListEntry> current;
  if (!c.state.current.empty()) {
    // A list that is missing or does not parse leaves the map empty. Nothing is linked from the
    // current set then, and files that are not found elsewhere are downloaded.
    if (const auto file = ReadSmallFile(c.Sets() / (c.state.current + ".list"), c.options.limits.maxListBytes)) {
      try {
        for (auto& entry : ParseVersionList(*file, c.publicKey, c.options.limits).resources) {
          // The name is copied out first, because the entry that holds it is moved in the same
          // call.
          std::string name = entry.name;
          current.emplace(std::move(name), std::move(entry));
        }
      } catch (const Error& e) {
        logs.push_back(std::string("The current resource set's list is unusable: ") + e.what());
      }
    }
  }
  const fs::path staging = c.Staging() / plan->set;
  std::unordered_map<std::string, bool> named;
  for (const VersionListEntry& entry : list.resources) {
    // Marked before the packaged test, so a resource that now comes from the packaged folder is
    // not counted as removed.
    named[entry.name] = true;
    if (SameFile(c.packaged / entry.name, entry)) continue;
    const auto it = current.find(entry.name);
    // The current set's file is not hashed again: its list must promise the same hash and length,
    // and the file must have that length. Staged files below are hashed in full, since no finished
    // set vouches for them.
    if (it != current.end() && it->second.sha256 == entry.sha256 &&
        it->second.length == entry.length &&
        FileLength(c.Sets() / c.state.current / entry.name) == entry.length) {
      plan->links.push_back(entry);
    } else if (SameFile(staging / entry.name, entry)) {
      plan->ready.push_back(entry);
    } else {
      plan->downloads.push_back(entry);
    }
  }
  // With a and b in the current set and a and c in the new list, b is the one removed.
  for (const auto& [name, entry] : current) {
    if (named.count(name) == 0) ++plan->removed;
  }
  return plan;
}

// Downloads one resource into staging; false when the group must stop (`final` is set for a
// failure that refuses the version).
bool DownloadOne(const JobContext& c, const ResourceUpdater::Plan& plan,
                 const VersionListEntry& entry, bool& refuseVersion) {
  const fs::path target = c.Staging() / plan.set / entry.name;
  const fs::path part = target.string() + kPartSuffix;
  const fs::path validatorFile = target.string() + kValidatorSuffix;
  const std::string uri = JoinUri(c.prefix, entry.name);
  // At least one attempt is made, even when the option is 0 or negative.
  const std::int32_t total = std::max<std::int32_t>(1, c.options.totalRetryCount);
  std::error_code ec;
  fs::create_directories(target.parent_path(), ec);
  for (std::int32_t attempt = 1; attempt <= total; ++attempt) {
    DownloadRequest request;
    request.uri = uri;
    request.file = part;
    request.expectedLength = entry.length;
    request.connectTimeout = c.options.connectTimeout;
    request.stallTimeout = c.options.stallTimeout;
    // Written before the first byte, so the bytes on disk always carry what they belong to.
    request.onBodyStart = [&validatorFile](const std::string& validator) {
      std::error_code removeEc;
      // The old validator goes before the new one is written; if that write fails, the new bytes
      // are not paired with a stale one.
      fs::remove(validatorFile, removeEc);
      if (validator.empty()) return;
      try {
        WriteFileAtomically(validatorFile, validator);
      } catch (const Error&) {
        // Without it the part is simply not resumed.
      }
    };
    const std::int64_t partLength = FileLength(part);
    // A part that is empty, complete or too long is not resumed. Otherwise the validator goes
    // along as a condition, so that a server whose file has changed sends the whole of it instead
    // of the rest.
    if (partLength > 0 && partLength < entry.length) {
      if (const auto validator = ReadSmallFile(validatorFile, 4096)) {
        request.resumeFrom = partLength;
        request.ifRange = *validator;
      }
    }
    // The captures are copies, because the function runs at a later drain of the queue, when this
    // attempt may be over.
    c.Fire([name = entry.name, uri, from = request.resumeFrom, length = entry.length] {
      return ResourceUpdateStartEventArgs::Create(name, uri, from, length);
    });
    std::int64_t lastReported = request.resumeFrom;
    const DownloadProgress progress = [&](std::int64_t length) {
      // From 0, a length of 65535 stays silent, 65536 is reported and 100000 is silent again,
      // being only 34464 further. The full length is reported whatever the step, so listeners see
      // the end.
      if (length - lastReported < kChangedEveryBytes && length != entry.length) return;
      lastReported = length;
      c.Fire([name = entry.name, uri, length, total = entry.length] {
        return ResourceUpdateChangedEventArgs::Create(name, uri, length, total);
      });
    };
    const DownloadResult result = PerformDownload(request, *c.abort, progress, c.meter.get());
    // An abort is not a failed attempt: no event is raised, and the part stays on disk for a later
    // run.
    if (c.abort->load()) return false;
    std::string error = result.error;
    if (result.ok) {
      // The hash covers the whole file on disk, including bytes that an earlier attempt or run
      // left there.
      const auto sha = Sha256OfFile(part);
      if (sha && *sha == entry.sha256) {
        fs::remove(validatorFile, ec);
        fs::rename(part, target, ec);
        if (!ec) {
          SyncFolder(target.parent_path());
          c.Fire([name = entry.name, uri, length = entry.length] {
            return ResourceUpdateSuccessEventArgs::Create(name, uri, length, length);
          });
          return true;
        }
        // This counts as a failed attempt and goes on to the retry code below, which drops the
        // full-length part so that the next attempt starts afresh.
        error = "the downloaded file can not be moved into place";
      } else {
        // The bytes are whole and still wrong: this version can not be trusted.
        fs::remove(part, ec);
        fs::remove(validatorFile, ec);
        refuseVersion = true;
        // The attempt number is given as the total, because no retry follows however many attempts
        // were left.
        c.Fire([name = entry.name, uri, total] {
          return ResourceUpdateFailureEventArgs::Create(
              name, uri, total, total, "the SHA-256 of the download does not match the version list");
        });
        return false;
      }
    }
    // Keep the bytes for a resume only when the server named what they belong to.
    if (fs::exists(validatorFile, ec) && result.length > 0 && result.length < entry.length) {
      // kept
    } else {
      fs::remove(part, ec);
      fs::remove(validatorFile, ec);
    }
    c.Fire([name = entry.name, uri, attempt, total, error] {
      return ResourceUpdateFailureEventArgs::Create(name, uri, attempt, total, error);
    });
    if (attempt == total) return false;
    // The wait doubles and stops growing at 8 times the backoff: with 500 ms it is 500, 1000,
    // 2000, 4000 and then 4000 again.
    const auto factor = std::int64_t{1} << std::min(attempt - 1, 3);
    if (!SleepUnlessAborted(c.options.backoff * factor, *c.abort)) return false;
  }
  return false;
}

}  // namespace

ResourceUpdater::ResourceUpdater(fs::path persistentPath, fs::path packagedPath,
                                 std::shared_ptr<MainThreadQueue> queue,
                                 std::shared_ptr<DownloadMeter> meter)
    : persistent_(std::move(persistentPath)),
      packaged_(std::move(packagedPath)),
      root_(persistent_ / kFolderName),
      queue_(std::move(queue)),
      meter_(std::move(meter)),
      publicKey_(RUVO_UPDATE_PUBLIC_KEY) {
  bool damaged = false;
  state_ = UpdateState::Load(root_ / kStateFile, &damaged);
  if (damaged) {
    Log::Warning("The resource update state is damaged; the game starts on the packaged resources.");
  }
  // Both flags are set on disk only if an earlier run called BeginScriptStart and never reached a
  // saved outcome, for example because it crashed. A trial without `starting` has not been tried
  // yet and gets its chance.
  if (state_.trial && state_.starting) {
    FallBack("it did not finish starting its main script last time", true);
  } else {
    Adopt(state_);
  }
}

ResourceUpdater::~ResourceUpdater() {
  // Set before the pool is stopped, so a job in a backoff sleep or a transfer can leave early. A
  // job that ends after this posts no result.
  abort_->store(true);
  pool_.Stop();
}

// Makes a state the one in use. The path stays empty when there is no set or its folder is
// missing, and that means the packaged resources.
void ResourceUpdater::Adopt(const UpdateState& state) {
  state_ = state;
  currentSetPath_.clear();
  if (state_.current.empty()) return;
  std::error_code ec;
  const fs::path set = root_ / "sets" / state_.current;
  if (fs::is_directory(set, ec)) {
    currentSetPath_ = set;
  } else {
    Log::Warning("The resource set '{0}' is missing; the game starts on the packaged resources.",
                 state_.current);
  }
}

// Gives up the current set and remembers its version as refused. With current v8 and previous v7,
// the result is current v7, no previous, no trial and 8 among the refused versions.
void ResourceUpdater::FallBack(const std::string& why, bool removeSet) {
  const std::string failed = state_.current;
  const std::string back = state_.previous.empty() ? "the packaged resources" : state_.previous;
  Log::Warning("The resource set '{0}' is given up because {1}; the game starts on {2}.", failed,
               why, back);
  // Must come before the copy below, or the refusal would not reach the saved state.
  if (const auto version = VersionOfSet(failed)) state_.refused.insert(*version);
  UpdateState next = state_;
  next.current = state_.previous;
  next.previous.clear();
  next.trial = false;
  next.starting = false;
  try {
    next.Save(root_ / kStateFile);
  } catch (const Error& e) {
    // The run goes on with the fallback in memory even if it could not be written.
    Log::Error("The resource update state can not be written: {0}", e.what());
  }
  // A set still being read by this run stays on disk until a later update clears it out.
  if (removeSet) RemoveAllQuietly(root_ / "sets" / failed);
  Adopt(next);
}

// To be called right before the main script starts, with EndScriptStart after it. The flag has to
// be on disk by then, since a crash during the start leaves no other trace for the next run's
// constructor. A confirmed set needs none of this.
void ResourceUpdater::BeginScriptStart() {
  if (!state_.trial) return;
  state_.starting = true;
  try {
    state_.Save(root_ / kStateFile);
  } catch (const Error& e) {
    Log::Error("The resource update state can not be written: {0}", e.what());
  }
}

void ResourceUpdater::EndScriptStart(bool started) {
  if (!state_.trial) return;
  if (!started) {
    // This run goes on with what it loaded; the next one must not start this set again.
    const fs::path running = currentSetPath_;
    FallBack("its main script failed to start", false);
    currentSetPath_ = running;
    return;
  }
  const std::string previous = state_.previous;
  state_.trial = false;
  state_.starting = false;
  state_.previous.clear();
  try {
    state_.Save(root_ / kStateFile);
  } catch (const Error& e) {
    Log::Error("The resource update state can not be written: {0}", e.what());
    // The state on disk still names the old set as the fallback, so its files must not be deleted.
    return;
  }
  if (!previous.empty()) {
    RemoveAllQuietly(root_ / "sets" / previous);
    std::error_code ec;
    fs::remove(root_ / "sets" / (previous + ".list"), ec);
  }
}

// Compares the stored list with the latest version, without any download. A stored 12 is Updated
// for 12 and NeedUpdate for 13, and an older number counts as different too. The version is
// remembered, because UpdateVersionList accepts no other.
CheckVersionListResult ResourceUpdater::CheckVersionList(std::int32_t latestInternalResourceVersion) {
  expectedVersion_ = latestInternalResourceVersion;
  if (state_.refused.count(latestInternalResourceVersion) != 0) {
    Log::Warning("Resource version '{0}' was refused before; the game starts on the resources it has.",
                 latestInternalResourceVersion);
    // Answering Updated keeps the caller from fetching the list of a version that would be refused
    // again.
    return CheckVersionListResult::Updated;
  }
  const auto file = ReadSmallFile(root_ / kListFile, options_.limits.maxListBytes);
  if (!file) return CheckVersionListResult::NeedUpdate;
  try {
    const VersionList list = ParseVersionList(*file, publicKey_, options_.limits);
    return list.internalResourceVersion == latestInternalResourceVersion
               ? CheckVersionListResult::Updated
               : CheckVersionListResult::NeedUpdate;
  } catch (const Error& e) {
    Log::Warning("The stored version list is refused: {0}", e.what());
    return CheckVersionListResult::NeedUpdate;
  }
}

// Runs `work` on the worker and `done` on the main thread, one step at a time. A busy updater, a
// missing queue or a pool that takes no job throws here; whatever goes wrong inside `work` reaches
// `done` as a result instead.
void ResourceUpdater::Post(std::function<void(JobResult&)> work,
                           std::function<void(JobResult&)> done) {
  if (busy_) throw InvalidOperationError("a resource update step is running already");
  if (!queue_) throw InvalidOperationError("the resource update has no main-thread queue");
  busy_ = true;
  auto queue = queue_;
  std::weak_ptr<char> alive = alive_;
  auto finish = [this, alive, done = std::move(done)](JobResult& result) {
    // Tested before any member is touched, as the updater may be destroyed between the post and
    // the drain.
    if (!alive.lock()) return;
    // Cleared before `done` runs, so a callback can start the next step right away. The new state
    // is adopted before it too, so the callback already sees the new set.
    busy_ = false;
    for (const std::string& line : result.logs) Log::Warning("{0}", line);
    if (result.state) Adopt(*result.state);
    done(result);
  };
  const bool posted = pool_.TryPost([queue, abort = abort_, work = std::move(work),
                                     finish]() mutable {
    auto result = std::make_shared<JobResult>();
    try {
      work(*result);
    } catch (const std::exception& e) {
      // Only ok and error are overwritten; an address, logs or a state that the job had set before
      // it threw still reach the main thread.
      result->ok = false;
      result->error = e.what();
    }
    if (abort->load()) return;
    queue->Post([finish, result] { finish(*result); });
  });
  if (!posted) {
    busy_ = false;
    throw InvalidOperationError("the resource update can not start its step");
  }
}

void ResourceUpdater::UpdateVersionList(const VersionListPin& pin,
                                        UpdateVersionListCallbacks callbacks) {
  const std::string uri = JoinUri(prefix_, kVersionListFileName);
  // Refusals are found here but thrown inside the job, so the caller hears of them through its
  // failure callback like any other error, and not during this call.
  std::string refusal = CheckDownloadAddress(prefix_);
  if (refusal.empty()) {
    const std::int64_t cap = options_.limits.maxListBytes;
    if (pin.length <= 0 || pin.zipLength <= 0 || pin.length > cap || pin.zipLength > cap) {
      refusal = "the version list's lengths are outside 1.." + std::to_string(cap);
    } else if (expectedVersion_ < 0) {
      refusal = "no latest resource version was checked";
    }
  }
  JobContext c{root_, packaged_, publicKey_, options_, prefix_, state_, queue_, meter_, abort_, alive_};
  const std::int32_t expected = expectedVersion_;
  Post(
      [c, pin, uri, refusal, expected](JobResult& r) {
        r.uri = uri;
        if (!refusal.empty()) throw ArgumentError(refusal);
        std::error_code ec;
        fs::create_directories(c.root, ec);
        const fs::path part = c.root / (std::string(kVersionListFileName) + kPartSuffix);
        DownloadRequest request;
        request.uri = uri;
        request.file = part;
        request.expectedLength = pin.zipLength;
        request.connectTimeout = c.options.connectTimeout;
        request.stallTimeout = c.options.stallTimeout;
        const DownloadResult got = PerformDownload(request, *c.abort, {}, c.meter.get());
        const auto zip = got.ok ? ReadSmallFile(part, pin.zipLength) : std::nullopt;
        // The part is removed whatever the outcome; a list is fetched whole each time and never
        // resumed.
        fs::remove(part, ec);
        if (!got.ok) throw IOError(got.error);
        if (!zip) throw IOError("the downloaded version list can not be read");
        // Each check guards the next step: the compressed bytes before they are unpacked, the
        // unpacked bytes before they are parsed, and the version last. The stored list is replaced
        // only after all of them, so a failure leaves the old one in place.
        if (HashCodeOf(*zip) != pin.zipHashCode) {
          throw FormatError("the compressed version list's hash code does not match the reply");
        }
        const std::string file = DecompressVersionList(*zip, pin.length);
        if (HashCodeOf(file) != pin.hashCode) {
          throw FormatError("the version list's hash code does not match the reply");
        }
        const VersionList list = ParseVersionList(file, c.publicKey, c.options.limits);
        if (list.internalResourceVersion != expected) {
          throw FormatError("the version list is of resource version " +
                            std::to_string(list.internalResourceVersion) + ", not " +
                            std::to_string(expected));
        }
        WriteFileAtomically(c.root / kListFile, file);
        r.path = (c.root / kListFile).string();
        r.ok = true;
      },
      [callbacks = std::move(callbacks)](JobResult& r) {
        if (r.ok) {
          if (callbacks.success) callbacks.success(r.path, r.uri);
        } else if (callbacks.failure) {
          callbacks.failure(r.uri, r.error);
        }
      });
}

// Compares the stored list with the disk and reports the counts. The old plan is dropped first, so
// UpdateResources can not work from an outdated one.
void ResourceUpdater::CheckResources(CheckResourcesCompleteCallback callback) {
  plan_.reset();
  JobContext c{root_, packaged_, publicKey_, options_, prefix_, state_, queue_, meter_, abort_, alive_};
  Post(
      [c](JobResult& r) {
        r.plan = MakePlan(c, r.logs);
        // When every file is at hand already, the new set is put together and switched to here,
        // and the caller is told that nothing is left to update.
        if (!r.plan->nothingToDo && r.plan->downloads.empty()) {
          r.state = Finalize(c, *r.plan);
          r.plan->nothingToDo = true;
        }
        r.ok = true;
      },
      [this, callback = std::move(callback)](JobResult& r) {
        if (!r.ok) {
          Log::Warning("Check resources failure: {0}", r.error);
          plan_.reset();
          // A failed check reports zeros, which reads as nothing to update, so the start-up can go
          // on with the resources it has.
          if (callback) callback(0, 0, 0, 0, 0);
          return;
        }
        plan_ = r.plan;
        std::int64_t total = 0;
        for (const auto& entry : plan_->downloads) total += entry.length;
        const int count = plan_->nothingToDo ? 0 : static_cast<int>(plan_->downloads.size());
        if (plan_->nothingToDo) total = 0;
        if (callback) {
          // With 3 links, 1 ready file, 2 removed and downloads of 100 and 50 bytes, the callback
          // gets 4, 2, 2, 150, 150. Both totals are equal because files are sent uncompressed.
          callback(static_cast<int>(plan_->links.size() + plan_->ready.size()), plan_->removed,
                   count, total, total);
        }
      });
}

void ResourceUpdater::UpdateResources(const std::string& groupName,
                                      UpdateResourcesCompleteCallback callback) {
  std::string refusal;
  if (!groupName.empty()) {
    refusal = "there is no resource group '" + groupName + "'";
  } else if (!plan_ || plan_->nothingToDo) {
    refusal = "there is nothing to update; check the resources first";
  } else {
    refusal = CheckDownloadAddress(prefix_);
  }
  // The job holds the plan itself, so it stays valid even if plan_ is reset meanwhile.
  std::shared_ptr<Plan> plan = plan_;
  JobContext c{root_, packaged_, publicKey_, options_, prefix_, state_, queue_, meter_, abort_, alive_};
  Post(
      [c, plan, refusal](JobResult& r) {
        if (!refusal.empty()) throw InvalidOperationError(refusal);
        // A margin of 100 and downloads of 300 and 200 need 600 bytes. Bytes already in part files
        // are not deducted, so the demand is rather too high than too low.
        std::int64_t needed = c.options.freeSpaceMargin;
        for (const auto& entry : plan->downloads) needed += entry.length;
        std::error_code ec;
        fs::create_directories(c.Staging() / plan->set, ec);
        const fs::space_info space = fs::space(c.Staging(), ec);
        // The cap keeps a huge value from turning negative in the cast. If the free space can not
        // be told, the test is skipped and the downloads are tried.
        if (!ec && static_cast<std::int64_t>(std::min<std::uintmax_t>(space.available, INT64_MAX)) < needed) {
          const std::string message = "not enough free space: " + std::to_string(needed) +
                                      " bytes needed, " + std::to_string(space.available) +
                                      " available";
          const std::int32_t total = std::max<std::int32_t>(1, c.options.totalRetryCount);
          // There is a first entry: CheckResources marks a plan without downloads as nothing to
          // do, and such a plan was refused above.
          const VersionListEntry& first = plan->downloads.front();
          c.Fire([name = first.name, uri = JoinUri(c.prefix, first.name), total, message] {
            return ResourceUpdateFailureEventArgs::Create(name, uri, total, total, message);
          });
          throw IOError(message);
        }
        for (const VersionListEntry& entry : plan->downloads) {
          bool refuse = false;
          // One failure ends the step. Files finished before it stay in staging, where the next
          // check finds them ready.
          if (!DownloadOne(c, *plan, entry, refuse)) {
            if (refuse) {
              UpdateState next = c.state;
              next.refused.insert(plan->version);
              next.Save(c.root / kStateFile);
              RemoveAllQuietly(c.Staging() / plan->set);
              // Set before the throw, so the main thread adopts the refusal although the step
              // fails.
              r.state = next;
              throw FormatError("resource version " + std::to_string(plan->version) +
                                " is refused: a download does not match its hash");
            }
            throw IOError("the download of '" + PrintableAssetName(entry.name) + "' failed");
          }
        }
        r.state = Finalize(c, *plan);
        r.ok = true;
      },
      [this, groupName, callback = std::move(callback)](JobResult& r) {
        // A finished plan is dropped, so a new check must come before the next update; after a
        // failure it stays.
        if (r.ok) plan_.reset();
        if (!r.ok) Log::Warning("Update resources failure: {0}", r.error);
        if (callback) callback(groupName, r.ok);
      });
}

}  // namespace ruvo::framework
