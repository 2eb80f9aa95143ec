#pragma once
// A fixed number of background threads running blocking jobs (name lookups, ...) from a bounded
// queue, first in first out. Threads start as jobs arrive, up to the pool's size; a job offered
// while the queue holds its bound is refused, so a burst of calls cannot grow threads or memory
// without limit. Stop drops the jobs that have not started (without running them), waits for
// the running ones and joins every thread; the destructor stops.
//
// Jobs run on a pool thread and are destroyed there (a dropped one on the thread that stops):
// they must not own anything that has to die on the main thread (script references, callbacks
// that hold them), and report back through the main-thread queue. Thread-safe, except that
// Stop must not be called from a job.
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace ruvo::framework {

class WorkerPool {
 public:
  using Job = std::function<void()>;

  /// A pool of up to `threads` threads (at least 1) holding up to `maxQueued` waiting jobs.
  WorkerPool(std::size_t threads, std::size_t maxQueued);
  /// Stops the pool (see Stop).
  ~WorkerPool();
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  /// Queues `job`; false, and nothing queued, for an empty job, after Stop, or when the queue
  /// already holds its bound.
  bool TryPost(Job job);

  /// Drops the queued jobs, waits for the running ones and joins every thread. Later TryPost
  /// calls are refused; repeating does nothing.
  void Stop();

  /// Number of jobs waiting for a thread.
  std::size_t QueuedCount() const;
  /// Number of jobs running now.
  std::size_t RunningCount() const;
  /// Number of threads started so far (0 after Stop).
  std::size_t ThreadCount() const;
  /// Most threads the pool starts.
  std::size_t MaxThreads() const { return maxThreads_; }
  /// Most jobs the queue holds.
  std::size_t MaxQueued() const { return maxQueued_; }
  /// True after Stop.
  bool Stopped() const;

 private:
  void Run();

  const std::size_t maxThreads_;
  const std::size_t maxQueued_;
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<Job> queue_;
  std::vector<std::thread> threads_;
  std::size_t idle_ = 0;
  std::size_t running_ = 0;
  bool stopped_ = false;
};

}  // namespace ruvo::framework
