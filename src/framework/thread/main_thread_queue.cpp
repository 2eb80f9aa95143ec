#include "framework/thread/main_thread_queue.h"

#include <exception>
#include <utility>

#include "framework/log/log.h"

namespace ruvo::framework {

MainThreadQueue::~MainThreadQueue() { Shutdown(); }

bool MainThreadQueue::Post(std::function<void()> callback) {
  if (!callback) return false;
  {
    std::lock_guard lock(mutex_);
    if (!shutDown_) {
      pending_.push_back(std::move(callback));
      return true;
    }
  }
  // Refused: the callback (and what it captured) is destroyed here, outside the lock.
  return false;
}

std::size_t MainThreadQueue::Drain() {
  if (draining_) return 0;
  std::deque<std::function<void()>> batch;
  {
    std::lock_guard lock(mutex_);
    batch.swap(pending_);
  }
  draining_ = true;
  std::size_t ran = 0;
  while (!batch.empty()) {
    // Popped before running so that a callback's captures die before the next one runs.
    std::function<void()> callback = std::move(batch.front());
    batch.pop_front();
    ++ran;
    try {
      callback();
    } catch (const std::exception& e) {
      Log::Error("A main-thread callback failed: {0}", e.what());
    } catch (...) {
      Log::Error("A main-thread callback failed with an unknown exception.");
    }
    if (IsShutDown()) break;  // a callback shut the queue down: drop the rest
  }
  draining_ = false;
  return ran;
}

void MainThreadQueue::Shutdown() {
  std::deque<std::function<void()>> dropped;
  {
    std::lock_guard lock(mutex_);
    shutDown_ = true;
    dropped.swap(pending_);
  }
  // Destroyed unlocked: a capture's destructor may post (and be refused).
}

bool MainThreadQueue::IsShutDown() const {
  std::lock_guard lock(mutex_);
  return shutDown_;
}

std::size_t MainThreadQueue::PendingCount() const {
  std::lock_guard lock(mutex_);
  return pending_.size();
}

}  // namespace ruvo::framework
