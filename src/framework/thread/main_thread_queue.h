#pragma once
// Callbacks that worker threads hand to the main thread. Workers Post (from any thread); the
// frame Drains on the main thread, running callbacks in the order they were posted. A callback
// posted during a drain runs at the next drain. A callback that throws is logged at error level
// and the rest still run. After Shutdown (or once the queue is gone) posting is refused; what
// was pending is dropped without running. Share the queue with workers through a shared_ptr so
// that a late worker never touches a destroyed queue.
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>

namespace ruvo::framework {

class MainThreadQueue {
 public:
  MainThreadQueue() = default;
  ~MainThreadQueue();
  MainThreadQueue(const MainThreadQueue&) = delete;
  MainThreadQueue& operator=(const MainThreadQueue&) = delete;

  /// Queues `callback` for the next drain; false (and nothing queued) after shutdown or when
  /// `callback` is empty. Thread-safe.
  bool Post(std::function<void()> callback);

  /// Runs the callbacks posted before this call, in order; returns how many ran. Main thread
  /// only; a drain started from inside a callback does nothing.
  std::size_t Drain();

  /// Refuses further posts and drops pending callbacks without running them. Thread-safe.
  void Shutdown();

  /// True after Shutdown. Thread-safe.
  bool IsShutDown() const;

  /// Number of callbacks waiting for a drain. Thread-safe.
  std::size_t PendingCount() const;

 private:
  mutable std::mutex mutex_;
  std::deque<std::function<void()>> pending_;
  bool shutDown_ = false;
  bool draining_ = false;  // main thread only
};

}  // namespace ruvo::framework
