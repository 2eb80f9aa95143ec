#include "framework/thread/worker_pool.h"

#include <algorithm>
#include <exception>
#include <system_error>
#include <utility>

#include "framework/log/log.h"

namespace ruvo::framework {

WorkerPool::WorkerPool(std::size_t threads, std::size_t maxQueued)
    : maxThreads_(std::max<std::size_t>(threads, 1)), maxQueued_(maxQueued) {}

WorkerPool::~WorkerPool() { Stop(); }

bool WorkerPool::TryPost(Job job) {
  if (!job) return false;
  {
    std::lock_guard lock(mutex_);
    if (stopped_ || queue_.size() >= maxQueued_) return false;
    // A thread is started only when the idle ones cannot take every waiting job.
    if (queue_.size() >= idle_ && threads_.size() < maxThreads_) {
      try {
        threads_.emplace_back([this] { Run(); });
      } catch (const std::system_error&) {
        if (threads_.empty()) return false;  // nothing would ever run the job
      }
    }
    queue_.push_back(std::move(job));
  }
  wake_.notify_one();
  return true;
}

void WorkerPool::Stop() {
  std::deque<Job> dropped;
  std::vector<std::thread> threads;
  {
    std::lock_guard lock(mutex_);
    stopped_ = true;
    dropped.swap(queue_);
    threads.swap(threads_);
  }
  wake_.notify_all();
  for (std::thread& t : threads) t.join();
  // `dropped` goes here, on the calling thread, after every thread has let go of its job.
}

std::size_t WorkerPool::QueuedCount() const {
  std::lock_guard lock(mutex_);
  return queue_.size();
}

std::size_t WorkerPool::RunningCount() const {
  std::lock_guard lock(mutex_);
  return running_;
}

std::size_t WorkerPool::ThreadCount() const {
  std::lock_guard lock(mutex_);
  return threads_.size();
}

bool WorkerPool::Stopped() const {
  std::lock_guard lock(mutex_);
  return stopped_;
}

void WorkerPool::Run() {
  std::unique_lock lock(mutex_);
  while (true) {
    ++idle_;
    wake_.wait(lock, [this] { return stopped_ || !queue_.empty(); });
    --idle_;
    if (stopped_) return;
    Job job = std::move(queue_.front());
    queue_.pop_front();
    ++running_;
    lock.unlock();
    try {
      job();
    } catch (const std::exception& e) {
      Log::Error("Worker pool job failed: {0}", e.what());
    } catch (...) {
      Log::Error("Worker pool job failed with an unknown error.");
    }
    job = nullptr;  // the job dies on this thread, before the lock is taken again
    lock.lock();
    --running_;
  }
}

}  // namespace ruvo::framework
