#include "framework/thread/main_thread_queue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <stdexcept>
#include <thread>
#include <vector>

#include "framework/log/log.h"

namespace ruvo::framework {
namespace {

TEST(MainThreadQueueTest, DrainRunsInPostOrderAndDefersWhatIsPostedMeanwhile) {
  MainThreadQueue q;
  std::vector<int> order;
  q.Post([&] { order.push_back(1); });
  q.Post([&] {
    order.push_back(2);
    q.Post([&] { order.push_back(4); });
    EXPECT_EQ(q.Drain(), 0u);  // a nested drain does nothing
  });
  q.Post([&] { order.push_back(3); });
  EXPECT_EQ(q.Drain(), 3u);
  EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(q.PendingCount(), 1u);
  EXPECT_EQ(q.Drain(), 1u);
  EXPECT_EQ(order, (std::vector<int>{1, 2, 3, 4}));
  EXPECT_EQ(q.Drain(), 0u);
}

TEST(MainThreadQueueTest, ThrowingCallbackIsLoggedAndTheRestRun) {
  MainThreadQueue q;
  LogCapture capture;
  int ran = 0;
  q.Post([] { throw std::runtime_error("decoder broke"); });
  q.Post([&] { ++ran; });
  q.Post([] { throw 42; });
  q.Post([&] { ++ran; });
  EXPECT_EQ(q.Drain(), 4u);
  EXPECT_EQ(ran, 2);
  EXPECT_TRUE(capture.Contains(LogLevel::Error, "decoder broke"));
  EXPECT_EQ(capture.Count(LogLevel::Error), 2u);
}

TEST(MainThreadQueueTest, ShutdownDropsPendingAndRefusesPosts) {
  auto token = std::make_shared<int>(0);
  int ran = 0;
  {
    MainThreadQueue q;
    EXPECT_FALSE(q.Post(nullptr));
    EXPECT_TRUE(q.Post([&ran, token] { ++ran; }));
    EXPECT_EQ(token.use_count(), 2);
    q.Shutdown();
    EXPECT_TRUE(q.IsShutDown());
    EXPECT_EQ(token.use_count(), 1);  // the dropped callback's captures are freed
    EXPECT_FALSE(q.Post([&ran] { ++ran; }));
    EXPECT_EQ(q.Drain(), 0u);
  }
  {
    MainThreadQueue q;  // destroyed with a callback pending
    q.Post([&ran, token] { ++ran; });
  }
  EXPECT_EQ(ran, 0);
  EXPECT_EQ(token.use_count(), 1);
}

TEST(MainThreadQueueTest, CallbackThatShutsTheQueueDownDropsTheRest) {
  MainThreadQueue q;
  int ran = 0;
  q.Post([&] { q.Shutdown(); });
  q.Post([&] { ++ran; });
  EXPECT_EQ(q.Drain(), 1u);
  EXPECT_EQ(ran, 0);
}

TEST(MainThreadQueueTest, WorkersPostConcurrentlyAndEachKeepsItsOrder) {
  auto q = std::make_shared<MainThreadQueue>();
  constexpr int kThreads = 4;
  constexpr int kPosts = 500;
  std::vector<std::vector<int>> seen(kThreads);
  std::vector<std::thread> workers;
  for (int t = 0; t < kThreads; ++t) {
    workers.emplace_back([q, t, &seen] {
      for (int i = 0; i < kPosts; ++i) q->Post([t, i, &seen] { seen[t].push_back(i); });
    });
  }
  std::size_t ran = 0;
  while (ran < static_cast<std::size_t>(kThreads * kPosts)) ran += q->Drain();
  for (auto& w : workers) w.join();
  for (int t = 0; t < kThreads; ++t) {
    ASSERT_EQ(seen[t].size(), static_cast<std::size_t>(kPosts));
    for (int i = 0; i < kPosts; ++i) ASSERT_EQ(seen[t][i], i);
  }
  // A worker that outlives the shutdown is refused, not crashed.
  q->Shutdown();
  std::thread late([q] { EXPECT_FALSE(q->Post([] {})); });
  late.join();
}

}  // namespace
}  // namespace ruvo::framework
