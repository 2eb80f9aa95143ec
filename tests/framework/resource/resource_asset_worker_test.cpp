/*
 * Checks the order in which a worker runs queued jobs and what stopping it does to them. Jobs run
 * on the worker's own thread, so the tests share results through a mutex or atomics and poll with
 * a deadline instead of sleeping for a fixed time.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "framework/resource/asset_worker.h"

namespace ruvo::framework {
namespace {

// Polls `done` until it holds or a generous deadline passes.
bool WaitFor(const std::function<bool()>& done) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

TEST(AssetWorkerTest, RunsHigherPriorityFirstAndEqualPrioritiesInOrder) {
  // Declared before the worker, so both outlive it and a job never writes to destroyed objects.
  std::mutex mutex;
  std::vector<int> ran;
  AssetWorker worker;
  // Pausing first lets all six jobs queue up, so priority and not arrival decides the order.
  worker.SetPaused(true);
  const int priorities[] = {1, 5, 3, 5, -2, 3};
  for (int i = 0; i < 6; ++i) {
    ASSERT_TRUE(worker.Submit(priorities[i], [i, &mutex, &ran](const std::atomic<bool>&) {
      std::lock_guard lock(mutex);
      ran.push_back(i);
    }));
  }
  EXPECT_EQ(worker.QueuedCount(), 6u);
  worker.SetPaused(false);
  ASSERT_TRUE(WaitFor([&] {
    std::lock_guard lock(mutex);
    return ran.size() == 6;
  }));
  // These are job indices: priority 5 gives 1 and 3, priority 3 gives 2 and 5, then come 0 and 4.
  EXPECT_EQ(ran, (std::vector<int>{1, 3, 2, 5, 0, 4}));
}

TEST(AssetWorkerTest, StopDropsQueuedJobsAndStopsTheRunningOne) {
  std::atomic<bool> started{false};
  std::atomic<bool> sawStop{false};
  auto owned = std::make_shared<int>(0);  // held by a job that never runs
  std::atomic<int> queuedRan{0};
  AssetWorker worker;
  ASSERT_TRUE(worker.Submit(0, [&](const std::atomic<bool>& stopping) {
    started = true;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!stopping && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
    sawStop = stopping.load();
  }));
  // The second job must find the worker busy, or it could run before Stop.
  ASSERT_TRUE(WaitFor([&] { return started.load(); }));
  ASSERT_TRUE(worker.Submit(0, [owned, &queuedRan](const std::atomic<bool>&) { ++queuedRan; }));
  // One owner is this test, the other the queued closure.
  EXPECT_EQ(owned.use_count(), 2);

  worker.Stop();
  EXPECT_TRUE(sawStop);
  EXPECT_EQ(queuedRan, 0);
  EXPECT_EQ(owned.use_count(), 1);  // the dropped job is gone
  EXPECT_FALSE(worker.Submit(0, [](const std::atomic<bool>&) {}));
  EXPECT_FALSE(AssetWorker().Submit(0, nullptr));
}

}  // namespace
}  // namespace ruvo::framework
