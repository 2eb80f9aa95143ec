/*
 * Checks how MainThreadQueue carries callbacks from worker threads to the thread that calls Drain.
 * Plain posts run in post order, and whatever arrives during a drain waits for the next one. Jobs
 * opened with BeginWork are tracked until Complete hands in their result or their handle is let
 * go. In fixed-step delivery the frame clock decides which results are due and which unfinished
 * jobs Drain waits for, while in real-time delivery results run in the order they finish. Shutdown
 * drops what is pending, ends the tracking and makes later posts fail.
 */
#include "framework/thread/main_thread_queue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <memory>
#include <stdexcept>
#include <thread>
#include <vector>

#include "common/errors.h"
#include "framework/log/log.h"

namespace ruvo::framework {
namespace {

TEST(MainThreadQueueTest, DrainRunsInPostOrderAndDefersWhatIsPostedMeanwhile) {
  MainThreadQueue q;
  std::vector<int> order;
  q.Post([&] { order.push_back(1); });
  q.Post([&] {
    order.push_back(2);
    // Posted while the drain runs, so it is left for the next Drain and is the one still pending
    // afterwards.
    q.Post([&] { order.push_back(4); });
    // Running the queue here would put 3 ahead of the rest of this callback; returning 0 keeps the
    // order.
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
  // Not derived from std::exception, so a handler for that type alone would miss it; it must be
  // logged as well.
  q.Post([] { throw 42; });
  q.Post([&] { ++ran; });
  // The count covers callbacks that threw, not just the two that finished.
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
    // An empty function is refused when posted instead of failing later in Drain.
    EXPECT_FALSE(q.Post(nullptr));
    EXPECT_TRUE(q.Post([&ran, token] { ++ran; }));
    // One reference is the test's own, the other sits in the queued callback, so the count shows
    // when that callback is destroyed.
    EXPECT_EQ(token.use_count(), 2);
    q.Shutdown();
    EXPECT_TRUE(q.IsShutDown());
    EXPECT_EQ(token.use_count(), 1);  // the dropped callback's captures are freed
    EXPECT_FALSE(q.Post([&ran] { ++ran; }));
    EXPECT_EQ(q.Drain(), 0u);
  }
  {
    // The destructor must drop the callback without running it, as Shutdown does.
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
  // The callback that shuts the queue down counts as run; the one behind it is dropped although it
  // was pending when this drain began.
  EXPECT_EQ(q.Drain(), 1u);
  EXPECT_EQ(ran, 0);
}

TEST(MainThreadQueueTest, WorkersPostConcurrentlyAndEachKeepsItsOrder) {
  // Each worker holds a share of the queue, so a late post still reaches a live object.
  auto q = std::make_shared<MainThreadQueue>();
  constexpr int kThreads = 4;
  constexpr int kPosts = 500;
  // Sized up front and written only by callbacks, which run on the draining thread, so the vectors
  // need no lock.
  std::vector<std::vector<int>> seen(kThreads);
  std::vector<std::thread> workers;
  for (int t = 0; t < kThreads; ++t) {
    workers.emplace_back([q, t, &seen] {
      for (int i = 0; i < kPosts; ++i) q->Post([t, i, &seen] { seen[t].push_back(i); });
    });
  }
  // Drain may return 0 while workers are still posting, so the loop adds up the counts until all 4
  // * 500 = 2000 have run.
  std::size_t ran = 0;
  while (ran < static_cast<std::size_t>(kThreads * kPosts)) ran += q->Drain();
  for (auto& w : workers) w.join();
  for (int t = 0; t < kThreads; ++t) {
    ASSERT_EQ(seen[t].size(), static_cast<std::size_t>(kPosts));
    // Order is promised per worker; how the workers interleave is left open.
    for (int i = 0; i < kPosts; ++i) ASSERT_EQ(seen[t][i], i);
  }
  // A worker that outlives the shutdown is refused, not crashed.
  q->Shutdown();
  std::thread late([q] { EXPECT_FALSE(q->Post([] {})); });
  late.join();
}


// A queue in fixed-step delivery with a frame clock the test moves.
struct FixedStepQueue {
  // Shared because BeginWork throws on a queue that no shared_ptr owns.
  std::shared_ptr<MainThreadQueue> q = std::make_shared<MainThreadQueue>();
  std::int64_t frame = 1;
  std::vector<std::string> ran;
  FixedStepQueue() {
    q->SetFixedStepDelivery(true);
    // The clock captures `this`, so the struct must stay where it is while the queue may call it.
    q->SetFrameClock([this] { return frame; });
  }
  std::function<void()> Record(std::string name) {
    return [this, name] { ran.push_back(name); };
  }
};

TEST(MainThreadQueueTest, FixedStepDeliveryWaitsForEarlierFramesAndHoldsBackThisFrames) {
  FixedStepQueue f;
  const auto slow = f.q->BeginWork("slow read", 0);
  const auto urgent = f.q->BeginWork("urgent read", 9);
  std::thread worker([&] {
    // Gives Drain time to arrive first, so that it has to wait for both jobs of frame 1.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    f.q->Complete(slow, f.Record("slow"));
    f.q->Complete(urgent, f.Record("urgent"));
  });
  f.frame = 2;
  const auto late = f.q->BeginWork("begun in frame 2", 0);
  EXPECT_TRUE(f.q->Complete(late, f.Record("frame 2")));
  // The second result is refused and its callback never runs.
  EXPECT_FALSE(f.q->Complete(late, f.Record("twice")));  // a job ends once
  f.q->Post(f.Record("untracked"));
  EXPECT_EQ(f.q->Drain(), 3u);  // waited for the slow worker; frame 2's result waits
  worker.join();
  // `slow` was completed first, but `urgent` has the higher number, 9 against 0, and runs before
  // it; the untracked post follows the tracked results.
  EXPECT_EQ(f.ran, (std::vector<std::string>{"urgent", "slow", "untracked"}));
  f.frame = 3;
  EXPECT_EQ(f.q->Drain(), 1u);
  EXPECT_EQ(f.ran.back(), "frame 2");
  EXPECT_EQ(f.q->WorkInProgressCount(), 0u);
}

TEST(MainThreadQueueTest, AbandonedWorkIsNotWaitedForAndOverdueWorkIsReportedThenDelivered) {
  FixedStepQueue f;
  LogCapture capture;
  f.q->SetWorkWaitLimit(std::chrono::milliseconds(20));
  EXPECT_THROW(f.q->SetWorkWaitLimit(std::chrono::milliseconds(0)), ArgumentOutOfRangeError);
  { const auto dropped = f.q->BeginWork("cancelled read"); }  // its worker let it go
  const auto stuck = f.q->BeginWork("stuck read");
  EXPECT_EQ(f.q->WorkInProgressCount(), 1u);
  f.frame = 2;
  // Once the 20 ms limit passes, Drain stops waiting, logs the job's name and returns without a
  // result.
  EXPECT_EQ(f.q->Drain(), 0u);
  EXPECT_TRUE(capture.Contains(LogLevel::Fatal, "stuck read"));
  EXPECT_FALSE(capture.Contains("cancelled read"));
  EXPECT_TRUE(f.q->Complete(stuck, f.Record("stuck")));
  f.frame = 3;
  EXPECT_EQ(f.q->Drain(), 1u);  // delivered late, and never waited for again
  EXPECT_EQ(f.ran, (std::vector<std::string>{"stuck"}));
  EXPECT_EQ(capture.Count(LogLevel::Fatal), 1u);
}

TEST(MainThreadQueueTest, RealTimeDeliveryRunsResultsAsPostedAndShutdownEndsTracking) {
  auto q = std::make_shared<MainThreadQueue>();
  std::vector<int> ran;
  const auto first = q->BeginWork("first");
  const auto second = q->BeginWork("second");
  q->Complete(second, [&] { ran.push_back(2); });
  q->Complete(first, [&] { ran.push_back(1); });
  // No frame has to pass in this mode, and `second` goes first because it finished first.
  EXPECT_EQ(q->Drain(), 2u);  // same frame, in the order they finished
  EXPECT_EQ(ran, (std::vector<int>{2, 1}));
  const auto pending = q->BeginWork("pending");
  q->Shutdown();
  EXPECT_EQ(q->WorkInProgressCount(), 0u);
  // The handle returned after shutdown tests false, so a caller can tell that no job was opened.
  EXPECT_FALSE(q->BeginWork("after shutdown"));
  EXPECT_FALSE(q->Complete(pending, [&] { ran.push_back(3); }));
  MainThreadQueue unshared;
  EXPECT_THROW(unshared.BeginWork("x"), InvalidOperationError);
}

TEST(MainThreadQueueTest, LatestWorkIsOnlyTheLastBegunCompletedUndrainedJobOfThisFrame) {
  FixedStepQueue f;
  EXPECT_FALSE(f.q->IsLatestWork(MainThreadQueue::Work()));
  const auto earlier = f.q->BeginWork("earlier");
  const auto last = f.q->BeginWork("last");
  EXPECT_FALSE(f.q->IsLatestWork(last));  // not completed yet
  f.q->Complete(last, f.Record("last"));
  EXPECT_TRUE(f.q->IsLatestWork(last));
  EXPECT_FALSE(f.q->IsLatestWork(earlier));
  f.q->Complete(earlier, f.Record("earlier"));
  // `earlier` finished later but was begun first, so it still runs before `last`.
  EXPECT_TRUE(f.q->IsLatestWork(last));  // fixed-step order is begin order, not completion
  f.frame = 2;
  EXPECT_FALSE(f.q->IsLatestWork(last));  // a job begun now would land a frame later
  const auto next = f.q->BeginWork("next");
  f.q->Complete(next, f.Record("next"));
  EXPECT_TRUE(f.q->IsLatestWork(next));
  auto after = f.q->BeginWork("after");
  EXPECT_FALSE(f.q->IsLatestWork(next));  // another job began since
  { const auto gone = std::move(after); }  // abandoned: still begun after it
  // Letting a job go does not give `next` its place back; that another one was begun is what
  // counts.
  EXPECT_FALSE(f.q->IsLatestWork(next));
  f.frame = 3;
  f.q->Drain();
  // Frame 3 makes the results of frames 1 and 2 due together, in the order the jobs were begun.
  EXPECT_EQ(f.ran, (std::vector<std::string>{"earlier", "last", "next"}));
  const auto drained = f.q->BeginWork("drained");
  f.q->Complete(drained, f.Record("drained"));
  f.q->SetFixedStepDelivery(false);
  // Changing the delivery mode does not disturb a completed result that still waits; the drain
  // below is what ends its place.
  EXPECT_TRUE(f.q->IsLatestWork(drained));
  f.q->Drain();
  EXPECT_FALSE(f.q->IsLatestWork(drained));

  // Real time: results land in completion order, so a later completion ends it.
  const auto slow = f.q->BeginWork("slow");
  const auto quick = f.q->BeginWork("quick");
  f.q->Complete(quick, f.Record("quick"));
  EXPECT_TRUE(f.q->IsLatestWork(quick));
  f.q->Complete(slow, f.Record("slow"));
  // `slow` was begun first but lands after `quick` here, the reverse of the fixed-step case above.
  EXPECT_FALSE(f.q->IsLatestWork(quick));
  const auto open = f.q->BeginWork("open");
  f.q->Complete(open, f.Record("open"));
  f.q->Shutdown();
  // Shutdown dropped the waiting result, so nothing can be the latest any more.
  EXPECT_FALSE(f.q->IsLatestWork(open));
}

}  // namespace
}  // namespace ruvo::framework
