#include "framework/pool/reference_pool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>
#include <utility>
#include <vector>

#include "common/errors.h"
#include "framework/log/log.h"

namespace ruvo::framework {
namespace {

struct Record : IReference {
  int value = 0;
  int clears = 0;
  void Clear() override {
    value = 0;
    ++clears;
  }
};

// Holds a record of the same type, as a tree of pooled records does.
struct Node : IReference {
  Node* child = nullptr;
  void Clear() override {
    if (child) ReferencePool::Release(std::exchange(child, nullptr));
  }
};

struct Counted : IReference {
  static inline std::atomic<int> alive{0};
  Counted() { ++alive; }
  ~Counted() override { --alive; }
  void Clear() override {}
};

struct ThrowingClear : IReference {
  void Clear() override { throw std::runtime_error("clear failed"); }
};

struct Foreign : IReference {
  void Clear() override {}
};

class ReferencePoolTest : public ::testing::Test {
 protected:
  void SetUp() override { ReferencePool::ClearAll(); }
  void TearDown() override { ReferencePool::ClearAll(); }
};

TEST_F(ReferencePoolTest, ReleaseClearsAndAcquireReusesTheRecord) {
  Record* a = ReferencePool::Acquire<Record>();
  a->value = 5;
  ReferencePool::Release(a);
  EXPECT_EQ(a->value, 0);
  EXPECT_EQ(a->clears, 1);
  Record* b = ReferencePool::Acquire<Record>();
  EXPECT_EQ(b, a);
  Record* c = ReferencePool::Acquire<Record>();
  EXPECT_NE(c, a);

  const auto info = ReferencePool::GetInfo<Record>();
  EXPECT_EQ(info.usingCount, 2u);
  EXPECT_EQ(info.unusedCount, 0u);
  EXPECT_EQ(info.acquireCount, 3u);
  EXPECT_EQ(info.releaseCount, 1u);
  EXPECT_EQ(info.addCount, 2u);
  EXPECT_EQ(info.removeCount, 0u);
  ReferencePool::Release(b);
  ReferencePool::Release(c);
}

TEST_F(ReferencePoolTest, AddAndRemoveChangeTheFreeRecords) {
  ReferencePool::Add<Counted>(4);
  EXPECT_EQ(Counted::alive, 4);
  ReferencePool::Remove<Counted>(1);
  EXPECT_EQ(Counted::alive, 3);
  Counted* used = ReferencePool::Acquire<Counted>();
  ReferencePool::Remove<Counted>(10);  // only the two free ones go
  EXPECT_EQ(Counted::alive, 1);
  auto info = ReferencePool::GetInfo<Counted>();
  EXPECT_EQ(info.addCount, 4u);
  EXPECT_EQ(info.removeCount, 3u);
  EXPECT_EQ(info.usingCount, 1u);

  // ClearAll frees only free records: the one in use is released afterwards and then freed.
  ReferencePool::ClearAll();
  EXPECT_EQ(Counted::alive, 1);
  ReferencePool::Release(used);
  EXPECT_EQ(ReferencePool::GetInfo<Counted>().unusedCount, 1u);
  ReferencePool::RemoveAll<Counted>();
  EXPECT_EQ(Counted::alive, 0);
}

TEST_F(ReferencePoolTest, BadReleasesAreRefusedWithoutCorruptingThePool) {
  EXPECT_THROW(ReferencePool::Release(nullptr), NullReferenceError);

  Record* r = ReferencePool::Acquire<Record>();
  ReferencePool::Release(r);
  EXPECT_THROW(ReferencePool::Release(r), InvalidOperationError);
  EXPECT_EQ(r->clears, 1);  // the refused release did not clear it again

  Record outsider;
  EXPECT_THROW(ReferencePool::Release(&outsider), InvalidOperationError);
  Foreign foreign;
  EXPECT_THROW(ReferencePool::Release(&foreign), InvalidOperationError);
  EXPECT_FALSE(ReferencePool::TryRelease(r));

  auto info = ReferencePool::GetInfo<Record>();
  EXPECT_EQ(info.unusedCount, 1u);
  EXPECT_EQ(info.releaseCount, 1u);
  // The record comes back once only.
  Record* x = ReferencePool::Acquire<Record>();
  Record* y = ReferencePool::Acquire<Record>();
  EXPECT_EQ(x, r);
  EXPECT_NE(y, r);
  ReferencePool::Release(x);
  ReferencePool::Release(y);

  Record* held = ReferencePool::Acquire<Record>();
  Record copy = *held;  // a copy of a pooled record is a record of its own
  EXPECT_THROW(ReferencePool::Release(&copy), InvalidOperationError);
  ReferencePool::Release(held);
}

// Distinct record types, enough to use up the types that get a fast per-thread slot.
template <int N>
struct Numbered : IReference {
  int value = 0;
  void Clear() override { value = 0; }
};

template <int N>
void ExpectPooledAlike() {
  using T = Numbered<N>;
  T* a = ReferencePool::Acquire<T>();
  a->value = N + 1;
  ReferencePool::Release(a);
  EXPECT_EQ(a->value, 0) << N;
  EXPECT_THROW(ReferencePool::Release(a), InvalidOperationError) << N;
  T* b = ReferencePool::Acquire<T>();
  EXPECT_EQ(b, a) << N;
  // More records than a thread keeps: the rest move to the shared list and come back.
  std::vector<T*> many(200);
  for (T*& r : many) r = ReferencePool::Acquire<T>();
  for (T* r : many) ReferencePool::Release(r);
  ReferencePool::Release(b);
  const auto info = ReferencePool::GetInfo<T>();
  EXPECT_EQ(info.usingCount, 0u) << N;
  EXPECT_EQ(info.unusedCount, 201u) << N;
  EXPECT_EQ(info.acquireCount, 202u) << N;
  EXPECT_EQ(info.releaseCount, 202u) << N;
  EXPECT_EQ(info.addCount, 201u) << N;
  std::vector<T*> again(201);
  for (T*& r : again) r = ReferencePool::Acquire<T>();
  std::sort(again.begin(), again.end());
  EXPECT_EQ(std::adjacent_find(again.begin(), again.end()), again.end()) << N;  // each once
  EXPECT_EQ(ReferencePool::GetInfo<T>().addCount, 201u) << N;
  for (T* r : again) ReferencePool::Release(r);
}

TEST_F(ReferencePoolTest, TypesBeyondTheFastSlotsArePooledAlike) {
  [&]<int... N>(std::integer_sequence<int, N...>) {
    (ExpectPooledAlike<N>(), ...);
  }(std::make_integer_sequence<int, 80>{});
  EXPECT_GE(ReferencePool::Count(), 80u);
}

TEST_F(ReferencePoolTest, ClearMayReleaseRecordsOfTheSameType) {
  Node* parent = ReferencePool::Acquire<Node>();
  parent->child = ReferencePool::Acquire<Node>();
  parent->child->child = ReferencePool::Acquire<Node>();
  ReferencePool::Release(parent);
  const auto info = ReferencePool::GetInfo<Node>();
  EXPECT_EQ(info.usingCount, 0u);
  EXPECT_EQ(info.unusedCount, 3u);
}

TEST_F(ReferencePoolTest, RecordWhoseClearThrowsIsDroppedNotReused) {
  ThrowingClear* r = ReferencePool::Acquire<ThrowingClear>();
  EXPECT_THROW(ReferencePool::Release(r), std::runtime_error);
  const auto info = ReferencePool::GetInfo<ThrowingClear>();
  EXPECT_EQ(info.usingCount, 0u);
  EXPECT_EQ(info.unusedCount, 0u);
  EXPECT_EQ(info.removeCount, 1u);
}

TEST_F(ReferencePoolTest, ScopedReferenceReleasesOnExitAndCanBeDetached) {
  Record* seen = nullptr;
  {
    auto ref = PooledReference<Record>::Acquire();
    ref->value = 3;
    seen = ref.Get();
    PooledReference<Record> moved = std::move(ref);
    EXPECT_FALSE(ref);
    EXPECT_EQ(moved->value, 3);
  }
  EXPECT_EQ(seen->clears, 1);
  EXPECT_EQ(ReferencePool::GetInfo<Record>().usingCount, 0u);

  Record* kept = nullptr;
  {
    auto ref = PooledReference<Record>::Acquire();
    kept = ref.Detach();
  }
  EXPECT_EQ(ReferencePool::GetInfo<Record>().usingCount, 1u);
  ReferencePool::Release(kept);
}

TEST_F(ReferencePoolTest, WorkerThreadsAcquireAndReleaseConcurrently) {
  constexpr int kThreads = 4;
  constexpr int kRounds = 2000;
  std::vector<std::thread> threads;
  std::atomic<int> wrongValues{0};
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([t, &wrongValues] {
      for (int i = 0; i < kRounds; ++i) {
        Record* r = ReferencePool::Acquire<Record>();
        if (r->value != 0) ++wrongValues;  // a record handed to two threads would show this
        r->value = t + 1;
        Node* n = ReferencePool::Acquire<Node>();
        ReferencePool::Release(n);
        ReferencePool::Release(r);
      }
    });
  }
  for (auto& th : threads) th.join();
  EXPECT_EQ(wrongValues, 0);
  const auto info = ReferencePool::GetInfo<Record>();
  EXPECT_EQ(info.usingCount, 0u);
  EXPECT_EQ(info.acquireCount, static_cast<std::size_t>(kThreads * kRounds));
  EXPECT_EQ(info.releaseCount, info.acquireCount);
  EXPECT_LE(info.addCount, static_cast<std::size_t>(kThreads));
  EXPECT_EQ(info.unusedCount, info.addCount);
}

TEST_F(ReferencePoolTest, RecordsCrossThreadsAndASecondReleaseOnAnotherThreadIsRefused) {
  // Records made on one thread, released on another (as packets go from the network thread
  // to the main thread), come back to the first through the shared list, each exactly once.
  constexpr int kRecords = 200;  // more than a thread caches, so batches are moved
  std::vector<Record*> records;
  for (int i = 0; i < kRecords; ++i) records.push_back(ReferencePool::Acquire<Record>());
  std::thread([&] {
    for (Record* r : records) ReferencePool::Release(r);
  }).join();
  // A second release, ordered after the first by the join, is refused whichever thread tries.
  int refused = 0;
  {
    LogCapture log;
    std::thread([&] {
      for (int i = 0; i < 5; ++i) refused += ReferencePool::TryRelease(records[i]) ? 0 : 1;
    }).join();
    EXPECT_EQ(log.Count(LogLevel::Error), 5u);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "has been released already"));
  }
  EXPECT_EQ(refused, 5);
  EXPECT_THROW(ReferencePool::Release(records[kRecords - 1]), InvalidOperationError);

  // The ended thread handed its cache back: every record is reused, none twice.
  std::vector<Record*> again;
  for (int i = 0; i < kRecords; ++i) again.push_back(ReferencePool::Acquire<Record>());
  std::vector<Record*> a = records, b = again;
  std::sort(a.begin(), a.end());
  std::sort(b.begin(), b.end());
  EXPECT_EQ(a, b);
  auto info = ReferencePool::GetInfo<Record>();
  EXPECT_EQ(info.addCount, static_cast<std::size_t>(kRecords));
  EXPECT_EQ(info.usingCount, static_cast<std::size_t>(kRecords));
  EXPECT_EQ(info.unusedCount, 0u);
  for (Record* r : again) ReferencePool::Release(r);
  info = ReferencePool::GetInfo<Record>();
  EXPECT_EQ(info.usingCount, 0u);
  EXPECT_EQ(info.unusedCount, static_cast<std::size_t>(kRecords));
  EXPECT_EQ(info.releaseCount, info.acquireCount);
}

TEST_F(ReferencePoolTest, CountsAndClearAllRunWhileOtherThreadsUseThePool) {
  // The main thread reads the counts and clears the pool while workers acquire and release
  // (as the frame may while the network thread runs): every acquire gets a clean record of its
  // own, every release keeps or deletes it, and none is deleted while a user holds it. The
  // workers run until the main thread is done, so the two overlap.
  constexpr int kThreads = 3;
  constexpr int kClears = 300;
  std::atomic<int> started{0};
  std::atomic<bool> stop{false};
  std::atomic<int> nulls{0}, wrongValues{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([t, &started, &stop, &nulls, &wrongValues] {
      std::vector<Record*> held;
      ++started;
      while (!stop) {
        // Batches beyond a thread's cache move records through the shared list too.
        for (int i = 0; i < 100; ++i) {
          Record* r = ReferencePool::Acquire<Record>();
          if (r == nullptr) {
            ++nulls;
            continue;
          }
          if (r->value != 0) ++wrongValues;
          r->value = t + 1;
          held.push_back(r);
        }
        for (Record* r : held) {
          if (r->value != t + 1) ++wrongValues;
          ReferencePool::Release(r);
        }
        held.clear();
      }
    });
  }
  while (started < kThreads) std::this_thread::yield();
  for (int i = 0; i < kClears; ++i) {
    (void)ReferencePool::GetInfo<Record>();
    (void)ReferencePool::GetAllInfos();
    ReferencePool::ClearAll();
  }
  stop = true;
  for (auto& th : threads) th.join();
  EXPECT_EQ(nulls, 0);
  EXPECT_EQ(wrongValues, 0);
}

TEST_F(ReferencePoolTest, ClearAllReachesRecordsCachedByOtherThreads) {
  // A worker keeps free records in its cache while it lives; ClearAll on another thread
  // deletes them (no longer counted at once, destroyed on the worker's next use of the pool).
  std::atomic<int> step{0};
  std::thread worker([&] {
    Counted* c[3];
    for (auto*& r : c) r = ReferencePool::Acquire<Counted>();
    for (auto* r : c) ReferencePool::Release(r);
    step = 1;
    while (step != 2) std::this_thread::yield();
    // Next use of the pool: the cleared records go, this one is made anew.
    ReferencePool::Release(ReferencePool::Acquire<Counted>());
  });
  while (step != 1) std::this_thread::yield();
  EXPECT_EQ(ReferencePool::GetInfo<Counted>().unusedCount, 3u);
  EXPECT_EQ(Counted::alive, 3);
  ReferencePool::ClearAll();
  auto info = ReferencePool::GetInfo<Counted>();
  EXPECT_EQ(info.unusedCount, 0u);
  EXPECT_EQ(info.addCount, 0u);
  step = 2;
  worker.join();
  EXPECT_EQ(Counted::alive, 1);
  info = ReferencePool::GetInfo<Counted>();
  EXPECT_EQ(info.unusedCount, 1u);
  EXPECT_EQ(info.addCount, 1u);
  EXPECT_EQ(info.usingCount, 0u);
}

}  // namespace
}  // namespace ruvo::framework
