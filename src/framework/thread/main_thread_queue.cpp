#include "framework/thread/main_thread_queue.h"

#include <algorithm>
#include <exception>
#include <iterator>
#include <utility>
#include <vector>

#include "common/errors.h"
#include "framework/log/log.h"

namespace ruvo::framework {

MainThreadQueue::Work::Ticket::~Ticket() {
  if (auto q = queue.lock()) q->Abandon(id);
}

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

MainThreadQueue::Work MainThreadQueue::BeginWork(std::string what, int priority) {
  Work work;
  std::weak_ptr<MainThreadQueue> self = weak_from_this();
  if (self.expired()) {
    throw InvalidOperationError("Tracked work needs a main-thread queue owned by a shared_ptr.");
  }
  const std::int64_t frame = CurrentFrame();
  std::lock_guard lock(mutex_);
  if (shutDown_) return work;
  const std::uint64_t id = nextJob_++;
  Job job;
  job.what = std::move(what);
  job.frame = frame;
  job.priority = priority;
  jobs_.emplace(id, std::move(job));
  work.ticket_ = std::make_shared<Work::Ticket>();
  work.ticket_->queue = std::move(self);
  work.ticket_->id = id;
  return work;
}

bool MainThreadQueue::Complete(const Work& work, std::function<void()> callback) {
  if (!work.ticket_) return false;
  const std::uint64_t id = work.ticket_->id;
  {
    std::lock_guard lock(mutex_);
    auto it = jobs_.find(id);
    if (!shutDown_ && callback && it != jobs_.end() && !it->second.done) {
      it->second.done = true;
      it->second.completion = nextCompletion_++;
      it->second.result = std::move(callback);
      workDone_.notify_all();
      return true;
    }
  }
  Abandon(id);
  return false;  // the refused callback dies here, outside the lock
}

bool MainThreadQueue::IsLatestWork(const Work& work) const {
  if (!work.ticket_) return false;
  const std::int64_t frame = CurrentFrame();
  std::lock_guard lock(mutex_);
  if (shutDown_ || jobs_.empty() || work.ticket_->id + 1 != nextJob_) return false;
  const auto last = std::prev(jobs_.end());
  const Job& job = last->second;
  if (last->first != work.ticket_->id || !job.done || !job.result || job.frame != frame) {
    return false;
  }
  return fixedStep_ || job.completion + 1 == nextCompletion_;
}

void MainThreadQueue::Abandon(std::uint64_t id) {
  std::lock_guard lock(mutex_);
  auto it = jobs_.find(id);
  if (it == jobs_.end() || it->second.done) return;
  it->second.done = true;
  workDone_.notify_all();
}

void MainThreadQueue::SetWorkWaitLimit(std::chrono::milliseconds limit) {
  if (limit.count() <= 0) throw ArgumentOutOfRangeError("The work wait limit must be above zero.");
  waitLimit_ = limit;
}

std::string MainThreadQueue::WaitForEarlierWork(std::unique_lock<std::mutex>& lock,
                                                std::int64_t frame) {
  // Checked at every completion, so it must not rescan the whole map: jobs that are done or
  // overdue stay so until drained, and the scan resumes after the leading run of them.
  auto unfinished = [&] {
    auto it = jobs_.lower_bound(scanFrom_);
    while (it != jobs_.end() && (it->second.done || it->second.overdue)) ++it;
    scanFrom_ = it == jobs_.end() ? nextJob_ : it->first;
    for (; it != jobs_.end(); ++it) {
      const Job& job = it->second;
      if (job.frame < frame && !job.done && !job.overdue) return true;
    }
    return false;
  };
  if (workDone_.wait_for(lock, waitLimit_, [&] { return shutDown_ || !unfinished(); })) return {};
  std::string late;
  for (auto& [id, job] : jobs_) {
    if (job.frame >= frame || job.done || job.overdue) continue;
    job.overdue = true;
    if (!late.empty()) late += ", ";
    late += job.what;
  }
  return late;
}

std::size_t MainThreadQueue::Drain() {
  if (draining_) return 0;
  std::vector<std::function<void()>> batch;
  std::string late;
  {
    std::unique_lock lock(mutex_);
    const std::int64_t frame = CurrentFrame();
    if (fixedStep_) late = WaitForEarlierWork(lock, frame);
    // Tracked results first. In fixed-step delivery only those of jobs begun before this frame
    // (or overdue ones) are due, ordered by priority and begin order, so neither the frame a
    // result lands in nor its place depends on how fast the worker was.
    struct Due {
      int priority;
      std::uint64_t order;
      std::function<void()> result;
    };
    std::vector<Due> due;
    for (auto it = jobs_.begin(); it != jobs_.end();) {
      Job& job = it->second;
      if (!job.done || (fixedStep_ && job.frame >= frame && !job.overdue)) {
        ++it;
        continue;
      }
      if (job.result) {
        due.push_back({fixedStep_ ? job.priority : 0, fixedStep_ ? it->first : job.completion,
                       std::move(job.result)});
      }
      it = jobs_.erase(it);
    }
    std::sort(due.begin(), due.end(), [](const Due& a, const Due& b) {
      return a.priority != b.priority ? a.priority > b.priority : a.order < b.order;
    });
    for (Due& d : due) batch.push_back(std::move(d.result));
    for (auto& callback : pending_) batch.push_back(std::move(callback));
    pending_.clear();
  }
  if (!late.empty()) {
    Log::Fatal("A fixed-step frame waited {0} ms for work begun in an earlier frame, which did "
               "not finish: {1}. Its result will arrive late.",
               waitLimit_.count(), late);
  }
  draining_ = true;
  std::size_t ran = 0;
  for (std::size_t i = 0; i < batch.size(); ++i) {
    // Moved out before running so that a callback's captures die before the next one runs.
    std::function<void()> callback = std::move(batch[i]);
    ++ran;
    try {
      callback();
    } catch (const std::exception& e) {
      Log::Error("A main-thread callback failed: {0}", e.what());
    } catch (...) {
      Log::Error("A main-thread callback failed with an unknown exception.");
    }
    callback = nullptr;
    if (IsShutDown()) break;  // a callback shut the queue down: drop the rest
  }
  draining_ = false;
  return ran;
}

void MainThreadQueue::Shutdown() {
  std::deque<std::function<void()>> dropped;
  std::map<std::uint64_t, Job> forgotten;
  {
    std::lock_guard lock(mutex_);
    shutDown_ = true;
    dropped.swap(pending_);
    forgotten.swap(jobs_);
    workDone_.notify_all();
  }
  // Destroyed unlocked: a capture's destructor may post (and be refused).
}

bool MainThreadQueue::IsShutDown() const { return shutDown_.load(std::memory_order_acquire); }

std::size_t MainThreadQueue::PendingCount() const {
  std::lock_guard lock(mutex_);
  std::size_t count = pending_.size();
  for (const auto& [id, job] : jobs_) count += job.result ? 1 : 0;
  return count;
}

std::size_t MainThreadQueue::WorkInProgressCount() const {
  std::lock_guard lock(mutex_);
  std::size_t count = 0;
  for (const auto& [id, job] : jobs_) count += job.done ? 0 : 1;
  return count;
}

}  // namespace ruvo::framework
