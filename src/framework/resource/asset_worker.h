#pragma once
// One background thread that runs the resource manager's file work, highest priority first and
// in submission order among equal priorities. The thread starts with the first job. Stop drops
// the jobs that have not started (without running them), tells the running one to give up and
// joins the thread. A job receives the stop flag and should check it between slow steps.
//
// Jobs run on the worker thread and are destroyed there: they must not own anything that has
// to die on the main thread (script references, callbacks that hold them).
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <thread>

namespace ruvo::framework {

class AssetWorker {
 public:
  using Job = std::function<void(const std::atomic<bool>& stopping)>;

  AssetWorker() = default;
  /// Stops the worker (see Stop).
  ~AssetWorker();
  AssetWorker(const AssetWorker&) = delete;
  AssetWorker& operator=(const AssetWorker&) = delete;

  /// Queues `job` at `priority` (higher runs first); false, and nothing queued, after Stop or
  /// for an empty job.
  bool Submit(int priority, Job job);

  /// Holds queued jobs while paused (the running one finishes); resuming lets them run.
  void SetPaused(bool paused);
  /// True while paused.
  bool Paused() const;

  /// Makes every job wait `delay` before it runs, as slow storage would (tests of timing
  /// independence, benchmarks); 0 by default. The wait ends early on Stop.
  void SetJobDelay(std::chrono::milliseconds delay);

  /// Number of jobs queued and not yet started.
  std::size_t QueuedCount() const;

  /// Drops the queued jobs, asks the running one to stop and joins the thread. Later Submit
  /// calls are refused. Must not be called from a job.
  void Stop();

 private:
  struct Key {
    int priority;
    std::uint64_t sequence;
  };
  struct Order {
    bool operator()(const Key& a, const Key& b) const {
      if (a.priority != b.priority) return a.priority > b.priority;
      return a.sequence < b.sequence;
    }
  };

  void Run();

  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::map<Key, Job, Order> queue_;
  std::uint64_t nextSequence_ = 0;
  bool paused_ = false;
  std::chrono::milliseconds delay_{0};
  bool stopped_ = false;
  std::atomic<bool> stopping_{false};
  std::thread thread_;
};

}  // namespace ruvo::framework
