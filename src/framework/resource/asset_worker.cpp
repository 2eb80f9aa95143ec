/*
 * Runs queued jobs one at a time on a single thread. One mutex guards the queue, the flags, the
 * delay and the thread handle; Run holds it while it picks a job and lets go while the job runs.
 * Stop therefore sets two flags: stopped_ for the waits, and the atomic stopping_ for the job in
 * progress.
 */
#include "framework/resource/asset_worker.h"

#include <exception>
#include <utility>

#include "framework/log/log.h"

namespace ruvo::framework {

AssetWorker::~AssetWorker() { Stop(); }

bool AssetWorker::Submit(int priority, Job job) {
  if (!job) return false;
  {
    std::lock_guard lock(mutex_);
    if (stopped_) return false;
    queue_.emplace(Key{priority, nextSequence_++}, std::move(job));
    if (!thread_.joinable()) thread_ = std::thread([this] { Run(); });
  }
  wake_.notify_one();
  return true;
}

void AssetWorker::SetPaused(bool paused) {
  {
    std::lock_guard lock(mutex_);
    paused_ = paused;
  }
  wake_.notify_one();
}

void AssetWorker::SetJobDelay(std::chrono::milliseconds delay) {
  std::lock_guard lock(mutex_);
  delay_ = delay;
}

bool AssetWorker::Paused() const {
  std::lock_guard lock(mutex_);
  return paused_;
}

std::size_t AssetWorker::QueuedCount() const {
  std::lock_guard lock(mutex_);
  return queue_.size();
}

void AssetWorker::Stop() {
  std::map<Key, Job, Order> dropped;
  std::thread thread;
  {
    std::lock_guard lock(mutex_);
    stopped_ = true;
    stopping_.store(true, std::memory_order_relaxed);
    dropped.swap(queue_);
    // Joining needs the lock free, since Run must take it to see stopped_. With the handle moved
    // out, a second Stop finds nothing to join.
    thread = std::move(thread_);
  }
  wake_.notify_all();
  if (thread.joinable()) thread.join();
  // `dropped` goes here, on the calling thread, after the worker has let go of everything.
}

void AssetWorker::Run() {
  std::unique_lock lock(mutex_);
  while (true) {
    wake_.wait(lock, [this] { return stopped_ || (!paused_ && !queue_.empty()); });
    if (stopped_) return;
    auto node = queue_.extract(queue_.begin());
    // wait_for returns the predicate's value: true on a stop, false when the delay has passed and
    // the job should run.
    if (delay_.count() > 0 && wake_.wait_for(lock, delay_, [this] { return stopped_; })) {
      lock.unlock();
      return;  // the job dies unlocked, as below
    }
    lock.unlock();
    try {
      node.mapped()(stopping_);
    } catch (const std::exception& e) {
      Log::Error("Asset worker job failed: {0}", e.what());
    } catch (...) {
      Log::Error("Asset worker job failed with an unknown error.");
    }
    node = {};  // the job dies on this thread, before the lock is taken again
    lock.lock();
  }
}

}  // namespace ruvo::framework
