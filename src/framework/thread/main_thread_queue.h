#pragma once
// Callbacks that worker threads hand to the main thread. Workers Post (from any thread); the
// frame Drains on the main thread, running callbacks in the order they were posted. A callback
// posted during a drain runs at the next drain. A callback that throws is logged at error level
// and the rest still run. After Shutdown (or once the queue is gone) posting is refused; what
// was pending is dropped without running. Share the queue with workers through a shared_ptr so
// that a late worker never touches a destroyed queue.
//
// Tracked work. A service that hands a job to a worker thread on behalf of the game (a file or
// asset load, not a network transfer or anything that waits on a person) begins it with
// BeginWork on the main thread and ends it with Complete from the worker, which posts the
// result. In fixed-step delivery (see SetFixedStepDelivery) a drain first waits until every job
// begun in an earlier frame has completed or been abandoned, then runs their results by the
// jobs' priority (higher first) and begin order, as one worker taking them by priority would,
// and holds back the results of jobs begun in the current frame: a
// job begun in frame N completes in frame N + 1 on every machine, however slow its worker. A
// job that outlasts the wait limit is logged at fatal level, naming what was waited for, and
// the drain goes on without it. Otherwise (real-time delivery, the default) results run at the
// first drain after they were posted, in the order they were posted. Tracked results run
// before untracked posts.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace ruvo::framework {

class MainThreadQueue : public std::enable_shared_from_this<MainThreadQueue> {
 public:
  /// One tracked job. Copies share the job (a worker's job function may be copied); once the
  /// last copy is gone without Complete (cancelled, or its worker stopped) the job is
  /// abandoned, so no frame waits for it.
  class Work {
   public:
    Work() = default;
    /// True for a begun job (completed or not).
    explicit operator bool() const { return ticket_ != nullptr; }

   private:
    friend class MainThreadQueue;
    struct Ticket {
      std::weak_ptr<MainThreadQueue> queue;
      std::uint64_t id = 0;
      ~Ticket();
    };
    std::shared_ptr<Ticket> ticket_;
  };

  /// Tells the number of the frame being run (main thread).
  using FrameClock = std::function<std::int64_t()>;

  MainThreadQueue() = default;
  ~MainThreadQueue();
  MainThreadQueue(const MainThreadQueue&) = delete;
  MainThreadQueue& operator=(const MainThreadQueue&) = delete;

  /// Queues `callback` for the next drain; false (and nothing queued) after shutdown or when
  /// `callback` is empty. Thread-safe.
  bool Post(std::function<void()> callback);

  /// Begins a tracked job described by `what` ("load asset 'X'") at `priority`, stamped with
  /// the current frame. Main thread; a queue not owned by a shared_ptr raises
  /// InvalidOperationError. After shutdown the job comes back empty (nothing is tracked).
  Work BeginWork(std::string what, int priority = 0);
  /// Ends `work` and posts `callback` as its result; false (and the job abandoned) after
  /// shutdown, for an empty callback, or for a job not begun or already ended. Thread-safe.
  bool Complete(const Work& work, std::function<void()> callback);

  /// True when what `work`'s result does would land exactly where the result of a job begun
  /// now would: `work` is the job begun last, in the current frame, completed and not yet
  /// drained, and (in real-time delivery) no other job has completed since. A caller that
  /// completes many jobs at once can then add to the result it posted instead of beginning
  /// another job. Main thread.
  bool IsLatestWork(const Work& work) const;

  /// Runs the callbacks due (see the contract above); returns how many ran. Main thread only;
  /// a drain started from inside a callback does nothing.
  std::size_t Drain();

  /// Turns fixed-step delivery on or off (off by default). Main thread.
  void SetFixedStepDelivery(bool on) { fixedStep_ = on; }
  /// True in fixed-step delivery.
  bool FixedStepDelivery() const { return fixedStep_; }
  /// Sets what tells the current frame; without one every job counts as begun in frame 0.
  void SetFrameClock(FrameClock clock) { clock_ = std::move(clock); }
  /// Longest a fixed-step drain waits for earlier frames' jobs (60 s by default); a value
  /// not above zero raises ArgumentOutOfRangeError.
  void SetWorkWaitLimit(std::chrono::milliseconds limit);
  /// The wait limit.
  std::chrono::milliseconds WorkWaitLimit() const { return waitLimit_; }

  /// Refuses further posts, drops pending callbacks without running them and forgets tracked
  /// jobs. Thread-safe.
  void Shutdown();

  /// True after Shutdown. Thread-safe.
  bool IsShutDown() const;

  /// Number of callbacks waiting for a drain, tracked results included. Thread-safe.
  std::size_t PendingCount() const;
  /// Number of tracked jobs begun and not yet completed or abandoned. Thread-safe.
  std::size_t WorkInProgressCount() const;

 private:
  struct Job {
    std::string what;
    std::int64_t frame = 0;
    int priority = 0;
    std::uint64_t completion = 0;  // order of Complete calls; 0 while running or abandoned
    bool done = false;
    bool overdue = false;          // outlasted a wait: delivered when done, never waited for
    std::function<void()> result;  // empty when abandoned
  };

  void Abandon(std::uint64_t id);
  // Waits for the jobs begun before `frame`; returns the descriptions of those still running
  // when the limit passed (empty when all finished). Called with the lock held.
  std::string WaitForEarlierWork(std::unique_lock<std::mutex>& lock, std::int64_t frame);
  std::int64_t CurrentFrame() const { return clock_ ? clock_() : 0; }

  mutable std::mutex mutex_;
  std::condition_variable workDone_;
  std::deque<std::function<void()>> pending_;
  std::map<std::uint64_t, Job> jobs_;  // begin order
  std::uint64_t nextJob_ = 1;
  std::uint64_t scanFrom_ = 1;  // jobs below it are done or overdue (see WaitForEarlierWork)
  std::uint64_t nextCompletion_ = 1;
  // Written under the lock; read without it by IsShutDown, which drains ask after every callback.
  std::atomic<bool> shutDown_{false};
  bool draining_ = false;   // main thread only
  bool fixedStep_ = false;  // main thread only
  FrameClock clock_;        // main thread only
  std::chrono::milliseconds waitLimit_{60000};
};

}  // namespace ruvo::framework
