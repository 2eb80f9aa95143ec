/*
 * Drives an event pool through a real engine: handlers are subscribed under an event id, records
 * taken from the reference pool are fired, and a stepped frame delivers the queued ones. A queued
 * record waits for the next frame, while an immediate one reaches its handlers inside the call;
 * either way the pool gives the record back afterwards. The tests check this ownership by
 * comparing the number of NumberArgs in use with a count taken before the test. Subscription
 * changes, exceptions and new events during delivery are covered too, as are worker threads and
 * shutdown.
 */
#include "framework/event/event_component.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "common/errors.h"
#include "engine/engine.h"
#include "engine/game_object.h"
#include "framework/log/log.h"
#include "framework/pool/reference_pool.h"
#include "framework/service/service_list.h"

namespace ruvo::framework {
namespace {

// Clear() sets value to -1, a number the tests do not fire, so a record that was released can be
// told from one that still carries its data.
struct NumberArgs : GameEventArgsOf<NumberArgs> {
  int value = -1;
  std::string text;
  void Clear() override {
    value = -1;
    text.clear();
  }
};
// A second event class, with its own id and its own pool count, so that InUse() is not affected by
// it.
struct OtherArgs : GameEventArgsOf<OtherArgs> {
  void Clear() override {}
};

// The caller hands the returned record over to Fire() or FireNow() and must not release it: the
// pool does so after delivery, or at once when it refuses the record.
NumberArgs* Make(int value, std::string text = {}) {
  auto* args = ReferencePool::Acquire<NumberArgs>();
  args->value = value;
  args->text = std::move(text);
  return args;
}

// Counts records acquired and not yet released. The figure belongs to the class and not to one
// engine, so tests compare it with an earlier reading rather than with zero.
std::size_t InUse() { return ReferencePool::GetInfo<NumberArgs>().usingCount; }

// Exposes the shutdown so a test can use the pool after it.
struct TestEventPool : EventComponent {
  using EventComponent::OnServiceDestroy;
};

// Member order matters here: inUseBefore is read before the engine exists, and pool is initialised
// from eng, so eng has to be declared above it.
class EventComponentTest : public ::testing::Test {
 protected:
  void Frame() { eng.Step(1.0f / 60.0f); }
  // A handler that records the value of every NumberArgs it receives.
  EventHandler Recorder() {
    // Each call yields a handler with a new identity, even though the callable is the same. A test
    // that wants to unsubscribe or check a handler has to keep the object it subscribed.
    return EventHandler([this](const EventSender&, const GameEventArgs& e) {
      seen.push_back(static_cast<const NumberArgs&>(e).value);
    });
  }

  const std::int32_t id = NumberArgs::EventId();
  const std::size_t inUseBefore = InUse();
  engine::Engine eng;
  TestEventPool* pool = eng.GetScene().CreateGameObject("Framework").AddComponent<TestEventPool>();
  std::vector<int> seen;
};

TEST_F(EventComponentTest, IsListedAsAService) {
  EXPECT_EQ(ServiceList::Get<EventComponent>(), pool);
}

TEST_F(EventComponentTest, QueuedEventsArriveAtTheNextFrameInOrderAndImmediateOnesAtOnce) {
  std::vector<std::pair<int, const int*>> got;
  // The sender's address is stored beside the value, so the test sees which sender came with which
  // record, not just the order of values.
  pool->Subscribe(id, EventHandler([&](const EventSender& s, const GameEventArgs& e) {
                    got.emplace_back(static_cast<const NumberArgs&>(e).value, s.As<int>());
                  }));
  int senderA = 0, senderB = 0;
  EXPECT_TRUE(pool->Fire(&senderA, Make(1)));
  EXPECT_TRUE(pool->Fire(&senderB, Make(2)));
  pool->FireNow(&senderB, Make(3));
  EXPECT_TRUE(pool->Fire(nullptr, Make(4)));
  // Records 1, 2 and 4 are waiting; 3 went out through FireNow() and never entered the queue.
  EXPECT_EQ(pool->EventCount(), 3u);
  ASSERT_EQ(got.size(), 1u);  // only the immediate one so far
  EXPECT_EQ(got[0], std::make_pair(3, static_cast<const int*>(&senderB)));

  Frame();
  // 3 overtakes the two records fired before it, while the queued ones keep the order in which
  // they were fired, whoever sent them.
  const std::vector<std::pair<int, const int*>> expected = {
      {3, &senderB}, {1, &senderA}, {2, &senderB}, {4, nullptr}};
  EXPECT_EQ(got, expected);
  EXPECT_EQ(pool->EventCount(), 0u);
  EXPECT_EQ(InUse(), inUseBefore);
  Frame();  // each record is delivered once
  EXPECT_EQ(got.size(), 4u);
}

TEST_F(EventComponentTest, RecordsAreReleasedAfterDeliveryWithOrWithoutHandlers) {
  const NumberArgs* kept = nullptr;
  std::string textDuringCall;
  pool->Subscribe(id, EventHandler([&](const EventSender&, const GameEventArgs& e) {
                    kept = static_cast<const NumberArgs*>(&e);
                    // The text has to be copied during the call, because the record is cleared as
                    // soon as delivery ends.
                    textDuringCall = kept->text;
                  }));
  pool->Fire(nullptr, Make(5, "payload"));
  pool->Fire(nullptr, ReferencePool::Acquire<OtherArgs>());  // nobody listens
  // Two records are queued, but only the NumberArgs one counts here.
  EXPECT_EQ(InUse(), inUseBefore + 1);
  Frame();
  ASSERT_NE(kept, nullptr);
  EXPECT_EQ(textDuringCall, "payload");
  // The pool keeps released records for reuse, so the kept one is still readable, cleared.
  EXPECT_EQ(kept->value, -1);
  EXPECT_EQ(kept->text, "");
  EXPECT_EQ(InUse(), inUseBefore);
  // This compares with zero instead of a baseline, so it also needs other tests in the process to
  // leave no OtherArgs in use.
  EXPECT_EQ(ReferencePool::GetInfo<OtherArgs>().usingCount, 0u);

  // Reset so that the next assertion proves the second delivery ran and does not pass on the
  // pointer left by the first.
  kept = nullptr;
  pool->FireNow(nullptr, Make(6, "now"));
  ASSERT_NE(kept, nullptr);
  EXPECT_EQ(textDuringCall, "now");
  EXPECT_EQ(kept->value, -1);
  EXPECT_EQ(InUse(), inUseBefore);
}

TEST_F(EventComponentTest, HandlersAreKeyedByEventId) {
  EventHandler recorder = Recorder();
  int others = 0;
  EventHandler other([&](const EventSender&, const GameEventArgs&) { ++others; });
  pool->Subscribe(id, recorder);
  pool->Subscribe(OtherArgs::EventId(), other);
  // One handler may sit under several ids without counting as a duplicate. Nothing is fired under
  // this id, so others ends at 1.
  pool->Subscribe(id + 1000, other);
  EXPECT_EQ(pool->Count(id), 1u);
  EXPECT_TRUE(pool->Check(id, recorder));
  EXPECT_FALSE(pool->Check(id, other));
  EXPECT_FALSE(pool->Check(OtherArgs::EventId(), recorder));
  pool->FireNow(nullptr, Make(1));
  pool->FireNow(nullptr, ReferencePool::Acquire<OtherArgs>());
  EXPECT_EQ(seen, std::vector<int>{1});
  EXPECT_EQ(others, 1);
}

TEST_F(EventComponentTest, AnEqualHandlerRemovesTheOneAdded) {
  // Two separate callables under one identity, as a script binding makes for one function.
  int calls = 0;
  pool->Subscribe(
      id, EventHandler::WithIdentity(std::string("onNumber"),
                                     [&](const EventSender&, const GameEventArgs&) { ++calls; }));
  // The body does nothing on purpose: if calls stays 0 after the removal, the entry that went was
  // the counting callable, matched through the identity string alone.
  const EventHandler sameFunction = EventHandler::WithIdentity(
      std::string("onNumber"), [](const EventSender&, const GameEventArgs&) {});
  EXPECT_TRUE(pool->Check(id, sameFunction));
  EXPECT_THROW(pool->Subscribe(id, sameFunction), InvalidOperationError);
  pool->Unsubscribe(id, sameFunction);
  EXPECT_EQ(pool->Count(id), 0u);
  pool->FireNow(nullptr, Make(1));
  EXPECT_EQ(calls, 0);
}

TEST_F(EventComponentTest, DuplicatesAreRefusedUnlessAllowed) {
  EventHandler recorder = Recorder();
  EXPECT_FALSE(pool->AllowDuplicateHandler());
  pool->Subscribe(id, recorder);
  EXPECT_THROW(pool->Subscribe(id, recorder), InvalidOperationError);
  EXPECT_EQ(pool->Count(id), 1u);

  // Switching the setting on keeps the existing entry, so the next Subscribe() makes two and a
  // single record is seen twice, as {7, 7}.
  pool->SetAllowDuplicateHandler(true);
  pool->Subscribe(id, recorder);
  EXPECT_EQ(pool->Count(id), 2u);
  pool->FireNow(nullptr, Make(7));
  EXPECT_EQ(seen, (std::vector<int>{7, 7}));
  pool->Unsubscribe(id, recorder);  // one at a time
  EXPECT_EQ(pool->Count(id), 1u);
  EXPECT_TRUE(pool->Check(id, recorder));
}

TEST_F(EventComponentTest, BadCallsAreRefusedAndChangeNothing) {
  EventHandler recorder = Recorder();
  pool->Subscribe(id, recorder);
  EXPECT_THROW(pool->Unsubscribe(id, Recorder()), InvalidOperationError);  // another identity
  EXPECT_THROW(pool->Unsubscribe(id + 1, recorder), InvalidOperationError);
  // An empty handler or a null record is reported as NullReferenceError, which keeps it apart from
  // the InvalidOperationError for a handler that is not subscribed.
  EXPECT_THROW(pool->Subscribe(id, EventHandler()), NullReferenceError);
  EXPECT_THROW(pool->Unsubscribe(id, EventHandler()), NullReferenceError);
  EXPECT_THROW(pool->Fire(nullptr, nullptr), NullReferenceError);
  EXPECT_THROW(pool->FireNow(nullptr, nullptr), NullReferenceError);
  // The one valid subscription is still there and nothing was queued, so the refused calls left no
  // partial change behind.
  EXPECT_EQ(pool->Count(id), 1u);
  EXPECT_EQ(pool->EventCount(), 0u);
  pool->Unsubscribe(id, recorder);
  EXPECT_THROW(pool->Unsubscribe(id, recorder), InvalidOperationError);
}

TEST_F(EventComponentTest, HandlersMaySubscribeAndUnsubscribeDuringDelivery) {
  std::vector<std::string> calls;
  // Declared before they are assigned because the bodies capture them by reference and name each
  // other. They must be assigned before being subscribed, since an empty handler is refused.
  EventHandler a, b, c, d, e;
  // Builds a logger that appends the handler's name and the record's value, so handler a receiving
  // record 1 adds "a1".
  auto named = [&](const char* name) {
    return [&calls, name](const GameEventArgs& args) {
      calls.push_back(name + std::to_string(static_cast<const NumberArgs&>(args).value));
    };
  };
  a = EventHandler([&, log = named("a")](const EventSender&, const GameEventArgs& args) {
    log(args);
    pool->Unsubscribe(id, a);  // itself
  });
  bool bRemovedC = false;
  b = EventHandler([&, log = named("b")](const EventSender&, const GameEventArgs& args) {
    log(args);
    // The flag keeps b from removing c again on record 2, which would throw because c is no longer
    // subscribed.
    if (!bRemovedC) pool->Unsubscribe(id, c);  // a later one, before its turn
    bRemovedC = true;
  });
  c = EventHandler(
      [log = named("c")](const EventSender&, const GameEventArgs& args) { log(args); });
  e = EventHandler(
      [log = named("e")](const EventSender&, const GameEventArgs& args) { log(args); });
  d = EventHandler([&, log = named("d")](const EventSender&, const GameEventArgs& args) {
    log(args);
    // Without the check, record 2 would subscribe e a second time and be refused as a duplicate.
    if (!pool->Check(id, e)) pool->Subscribe(id, e);  // waits for the next record
  });
  for (const EventHandler* h : {&a, &b, &c, &d}) pool->Subscribe(id, *h);

  pool->Fire(nullptr, Make(1));
  pool->Fire(nullptr, Make(2));
  Frame();
  // Record 1 reaches a, which removes itself, then b, which removes c before its turn, then d,
  // which adds e too late for this record. Record 2 therefore finds b, d and e, although both
  // records are delivered in the same frame.
  EXPECT_EQ(calls, (std::vector<std::string>{"a1", "b1", "d1", "b2", "d2", "e2"}));
  EXPECT_EQ(pool->Count(id), 3u);
  EXPECT_FALSE(pool->Check(id, a));
  EXPECT_FALSE(pool->Check(id, c));
  // The removed entries are gone for good and the same handler can come back.
  pool->Subscribe(id, a);
  EXPECT_EQ(pool->Count(id), 4u);
}

TEST_F(EventComponentTest, AThrowingHandlerIsLoggedAndTheOthersStillRun) {
  LogCapture log;
  pool->Subscribe(id, EventHandler([](const EventSender&, const GameEventArgs&) {
                    throw std::runtime_error("boom");
                  }));
  // An int is not a std::exception and has no message, so this takes the path that logs "unknown
  // exception".
  pool->Subscribe(id, EventHandler([](const EventSender&, const GameEventArgs&) { throw 42; }));
  // Subscribed last, so it receives a record only if delivery goes on after both throwing
  // handlers.
  pool->Subscribe(id, Recorder());
  pool->Fire(nullptr, Make(1));
  pool->Fire(nullptr, Make(2));
  Frame();
  EXPECT_EQ(seen, (std::vector<int>{1, 2}));
  // Two throwing handlers times two records: a handler that throws stays subscribed and is called
  // again for the next record.
  EXPECT_EQ(log.Count(LogLevel::Error), 4u);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "boom"));
  EXPECT_TRUE(log.Contains(LogLevel::Error, "unknown exception"));
  EXPECT_EQ(InUse(), inUseBefore);
}

TEST_F(EventComponentTest, EventsFiredDuringDeliveryWaitForTheNextFrame) {
  pool->Subscribe(id, EventHandler([&](const EventSender&, const GameEventArgs& e) {
                    const int v = static_cast<const NumberArgs&>(e).value;
                    seen.push_back(v);
                    // Each delivery queues the next value until 3, so the chain 1, 2, 3 needs
                    // three frames. If new records joined the running delivery, one frame would
                    // empty the whole chain.
                    if (v < 3) pool->Fire(nullptr, Make(v + 1));
                  }));
  pool->Fire(nullptr, Make(1));
  Frame();
  EXPECT_EQ(seen, std::vector<int>{1});
  EXPECT_EQ(pool->EventCount(), 1u);
  Frame();
  Frame();
  EXPECT_EQ(seen, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(InUse(), inUseBefore);
}

TEST_F(EventComponentTest, WorkerThreadsFireAndTheMainThreadDelivers) {
  constexpr int kThreads = 4, kPerThread = 250;
  // Filled only from the handler, so it needs no lock as long as delivery stays on the main
  // thread, which allOnMain checks.
  std::vector<std::vector<int>> byThread(kThreads);
  const auto mainThread = std::this_thread::get_id();
  bool allOnMain = true;
  pool->Subscribe(id, EventHandler([&](const EventSender&, const GameEventArgs& e) {
                    allOnMain = allOnMain && std::this_thread::get_id() == mainThread;
                    const int v = static_cast<const NumberArgs&>(e).value;
                    // The value holds both thread and position: 503 gives 503 / 250 = 2 and 503 %
                    // 250 = 3, the fourth record of thread 2.
                    byThread[v / kPerThread].push_back(v % kPerThread);
                  }));
  std::vector<std::thread> workers;
  for (int t = 0; t < kThreads; ++t) {
    workers.emplace_back([this, t] {
      for (int i = 0; i < kPerThread; ++i) pool->Fire(nullptr, Make(t * kPerThread + i));
    });
  }
  // Joining first makes the count below exact: 4 * 250 = 1000 records, with none still on the way.
  for (auto& w : workers) w.join();
  EXPECT_EQ(pool->EventCount(), static_cast<std::size_t>(kThreads * kPerThread));
  Frame();
  EXPECT_TRUE(allOnMain);
  std::vector<int> inOrder(kPerThread);
  for (int i = 0; i < kPerThread; ++i) inOrder[i] = i;
  // Order is promised within one thread only; how records of different threads interleave is left
  // open.
  for (int t = 0; t < kThreads; ++t) EXPECT_EQ(byThread[t], inOrder) << "thread " << t;
  EXPECT_EQ(InUse(), inUseBefore);
}

TEST_F(EventComponentTest, ShutdownReleasesPendingRecordsAndRefusesLaterOnes) {
  const EventHandler recorder = Recorder();
  pool->Subscribe(id, recorder);
  pool->Fire(nullptr, Make(1));
  pool->Fire(nullptr, Make(2));
  EXPECT_FALSE(pool->ShutDown());
  // Called directly so that the component outlives its own shutdown and can still be used below.
  pool->OnServiceDestroy();
  EXPECT_TRUE(pool->ShutDown());
  EXPECT_EQ(InUse(), inUseBefore);
  EXPECT_EQ(pool->Count(id), 0u);

  LogCapture log;
  // A refused record is still released, so the caller has nothing to clean up when Fire() returns
  // false.
  EXPECT_FALSE(pool->Fire(nullptr, Make(3)));
  EXPECT_EQ(InUse(), inUseBefore);
  EXPECT_EQ(log.Count(LogLevel::Warning), 1u);
  Frame();
  EXPECT_TRUE(seen.empty());
  // Holders that shut down after the pool unsubscribe what it already dropped: no error.
  EXPECT_NO_THROW(pool->Unsubscribe(id, recorder));
  // This id never had a handler. Before shutdown such a call throws InvalidOperationError;
  // afterwards it is ignored, though an empty handler is still an error.
  EXPECT_NO_THROW(pool->Unsubscribe(id + 1, recorder));
  EXPECT_THROW(pool->Unsubscribe(id, EventHandler()), NullReferenceError);
}

// Uses no fixture because the engine has to be destroyed inside the test, at the end of the inner
// block, with both records still queued and no frame run.
TEST(EventComponentLifetime, DestroyingTheSceneReleasesUndeliveredRecords) {
  const std::size_t before = InUse();
  {
    engine::Engine eng;
    auto* pool = eng.GetScene().CreateGameObject("Framework").AddComponent<EventComponent>();
    pool->Fire(nullptr, Make(1));
    pool->Fire(nullptr, Make(2));
    EXPECT_EQ(InUse(), before + 2);
  }
  EXPECT_EQ(InUse(), before);
}

}  // namespace
}  // namespace ruvo::framework
