// The bounded worker pool: its threads and queue stay within their bounds, and stopping drops
// what has not started while waiting for what has.
#include "framework/thread/worker_pool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>

#include "framework/log/log.h"

namespace ruvo::framework {
namespace {

using namespace std::chrono_literals;

// A job that reports it started and then waits (boundedly) to be let go.
struct Gate {
  std::promise<void> started;
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  WorkerPool::Job Job() {
    return [this] {
      started.set_value();
      released.wait_for(30s);
    };
  }
};

TEST(WorkerPoolTest, RunsEveryJobOnAtMostItsThreads) {
  WorkerPool pool(2, 16);
  std::mutex mutex;
  std::set<std::thread::id> threads;
  std::atomic<int> done{0};
  for (int i = 0; i < 12; ++i) {
    ASSERT_TRUE(pool.TryPost([&] {
      {
        std::lock_guard lock(mutex);
        threads.insert(std::this_thread::get_id());
      }
      std::this_thread::sleep_for(1ms);
      ++done;
    }));
    EXPECT_LE(pool.ThreadCount(), 2u);
  }
  const auto deadline = std::chrono::steady_clock::now() + 30s;
  while (done < 12 && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(1ms);
  EXPECT_EQ(done, 12);
  pool.Stop();
  EXPECT_LE(threads.size(), 2u);
  EXPECT_EQ(threads.count(std::this_thread::get_id()), 0u);
  EXPECT_EQ(pool.ThreadCount(), 0u);
}

TEST(WorkerPoolTest, RefusesJobsPastItsBoundEmptyOnesAndAnyAfterStop) {
  WorkerPool pool(1, 2);
  Gate gate;
  ASSERT_TRUE(pool.TryPost(gate.Job()));
  ASSERT_EQ(gate.started.get_future().wait_for(30s), std::future_status::ready);
  EXPECT_EQ(pool.RunningCount(), 1u);
  std::atomic<int> ran{0};
  EXPECT_TRUE(pool.TryPost([&] { ++ran; }));
  EXPECT_TRUE(pool.TryPost([&] { ++ran; }));
  EXPECT_FALSE(pool.TryPost([&] { ++ran; }));  // the queue holds its bound
  EXPECT_EQ(pool.QueuedCount(), 2u);
  EXPECT_FALSE(pool.TryPost(WorkerPool::Job{}));
  gate.release.set_value();
  const auto deadline = std::chrono::steady_clock::now() + 30s;
  while (ran < 2 && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(1ms);
  EXPECT_EQ(ran, 2);
  EXPECT_TRUE(pool.TryPost([&] { ++ran; }));  // room again
  pool.Stop();
  EXPECT_TRUE(pool.Stopped());
  EXPECT_FALSE(pool.TryPost([&] { ++ran; }));
  pool.Stop();  // repeating does nothing
}

TEST(WorkerPoolTest, StopDropsQueuedJobsAndWaitsForTheRunningOne) {
  std::atomic<bool> finished{false};
  std::atomic<int> queuedRan{0};
  WorkerPool pool(1, 4);
  Gate gate;
  ASSERT_TRUE(pool.TryPost([&] {
    gate.Job()();
    finished = true;
  }));
  ASSERT_EQ(gate.started.get_future().wait_for(30s), std::future_status::ready);
  ASSERT_TRUE(pool.TryPost([&] { ++queuedRan; }));
  ASSERT_TRUE(pool.TryPost([&] { ++queuedRan; }));
  // The running job is let go only once Stop has begun, so Stop must wait for it.
  std::thread releaser([&] {
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    while (!pool.Stopped() && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(1ms);
    }
    gate.release.set_value();
  });
  pool.Stop();
  releaser.join();
  EXPECT_TRUE(finished);  // joined, not abandoned
  EXPECT_EQ(queuedRan, 0);
  EXPECT_EQ(pool.QueuedCount(), 0u);
}

TEST(WorkerPoolTest, AFailingJobIsLoggedAndThePoolGoesOn) {
  LogCapture log;
  WorkerPool pool(1, 4);
  std::promise<void> after;
  ASSERT_TRUE(pool.TryPost([] { throw std::runtime_error("resolver broke"); }));
  ASSERT_TRUE(pool.TryPost([&] { after.set_value(); }));
  ASSERT_EQ(after.get_future().wait_for(30s), std::future_status::ready);
  pool.Stop();
  EXPECT_TRUE(log.Contains(LogLevel::Error, "resolver broke"));
}

}  // namespace
}  // namespace ruvo::framework
