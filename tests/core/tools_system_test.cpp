/*
 * Checks the parts of Tools that reach outside the process: address lookup, folder write access
 * and network reachability. A lookup by name runs on a WorkerPool, posts its result to a
 * MainThreadQueue and calls back only when that queue is drained, while a literal address skips
 * both. The set of pending lookups is reached through static calls on Tools, so tests share it:
 * they poll its count to learn that a lookup is over, and the fixture clears it after each test.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "common/errors.h"
#include "core/tools.h"
#include "engine/engine.h"
#include "engine/game_object.h"
#include "framework/log/log.h"
#include "framework/network/name_lookup_component.h"
#include "framework/thread/main_thread_queue.h"
#include "framework/thread/main_thread_queue_component.h"
#include "framework/thread/worker_pool.h"
#include "support/temp_folder.h"

namespace Ruvo {
namespace {

using ruvo::framework::LogCapture;
using ruvo::framework::LogLevel;
using ruvo::framework::MainThreadQueue;
using ruvo::framework::WorkerPool;
using Address = std::optional<std::string>;

// Drains `queue` until `done` holds; false if it does not within a generous bound, so a
// broken lookup fails the test instead of hanging it.
bool DrainUntil(MainThreadQueue& queue, const std::function<bool()>& done) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!done()) {
    queue.Drain();
    // Checked after a drain, so the queue is served at least once however late the thread wakes.
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

class ToolsIpAddress : public ::testing::Test {
 protected:
  // Callbacks here capture locals of the test body by reference, and those are gone by now, even
  // when an ASSERT left early. Cancelling drops the callbacks before they can be reached.
  void TearDown() override { Tools::CancelIpAddressLookups(); }
  std::shared_ptr<MainThreadQueue> queue_ = std::make_shared<MainThreadQueue>();
  WorkerPool pool_{2, 8};  // joined before the queue goes
};

TEST_F(ToolsIpAddress, LiteralsAreDeliveredAtOnce) {
  const std::pair<std::string, std::string> cases[] = {
      {"127.0.0.1", "127.0.0.1"},
      {"::1", "::1"},
      {"0:0:0:0:0:0:0:1", "::1"},  // in its canonical form
      {"192.168.10.20", "192.168.10.20"},
  };
  for (const auto& [host, address] : cases) {
    std::vector<Address> got;
    Tools::GetIpAddress(
        host, [&got](const Address& a) { got.push_back(a); }, pool_, queue_);
    // No drain happens in this loop, so one entry here means the callback ran exactly once, inside
    // the call itself.
    EXPECT_EQ(got, std::vector<Address>{address}) << host;
  }
  EXPECT_EQ(queue_->PendingCount(), 0u);
  EXPECT_EQ(Tools::PendingIpAddressLookups(), 0u);
}

TEST_F(ToolsIpAddress, NamesResolveOffTheMainThreadAndReportOnIt) {
  const std::thread::id mainThread = std::this_thread::get_id();
  std::vector<Address> got;
  std::thread::id calledOn;
  std::thread::id destroyedOn;
  {
    // The callback's captures must die on the main thread too (they may hold a script function).
    auto witness = std::shared_ptr<int>(new int(0), [&destroyedOn](int* p) {
      // A shared_ptr deleter runs on the thread that lets go of the last reference, which is what
      // this records.
      destroyedOn = std::this_thread::get_id();
      delete p;
    });
    // The lambda holds its own copy of the witness. The local one dies with this block, so the
    // callback's copies decide where the deleter runs.
    Tools::GetIpAddress(
        "localhost",
        [&, witness](const Address& a) {
          got.push_back(a);
          calledOn = std::this_thread::get_id();
        },
        pool_, queue_);
  }
  // Holds even if the worker has already finished, since its result can only wait in the queue.
  EXPECT_TRUE(got.empty());  // nothing before the main thread drains
  ASSERT_TRUE(DrainUntil(*queue_, [&] { return Tools::PendingIpAddressLookups() == 0; }));
  ASSERT_EQ(got.size(), 1u);
  ASSERT_TRUE(got[0].has_value());
  // Which address family comes first depends on the machine's resolver.
  EXPECT_TRUE(*got[0] == "127.0.0.1" || *got[0] == "::1") << *got[0];
  EXPECT_EQ(calledOn, mainThread);
  // Also fails if the callback is never destroyed: a default thread id equals that of no running
  // thread.
  EXPECT_EQ(destroyedOn, mainThread);
}

TEST_F(ToolsIpAddress, AFailedLookupWarnsAndCallsNothing) {
  LogCapture log;
  bool called = false;
  // The top-level domain "invalid" is reserved and never resolves, so the failure doesn't depend
  // on the network.
  Tools::GetIpAddress(
      "no-such-host.ruvo.invalid", [&called](const Address&) { called = true; }, pool_, queue_);
  ASSERT_TRUE(DrainUntil(*queue_, [] { return Tools::PendingIpAddressLookups() == 0; }));
  EXPECT_FALSE(called);
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "no-such-host.ruvo.invalid"));
}

TEST_F(ToolsIpAddress, CancelledLookupsCallNothing) {
  bool called = false;
  Tools::GetIpAddress(
      "localhost", [&called](const Address&) { called = true; }, pool_, queue_);
  // Stable however fast the worker is, because an uncancelled lookup leaves the count only through
  // a drain.
  EXPECT_EQ(Tools::PendingIpAddressLookups(), 1u);
  Tools::CancelIpAddressLookups();
  EXPECT_EQ(Tools::PendingIpAddressLookups(), 0u);
  // The worker still posts its result; draining it finds no callback.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  // Polls without draining, so that the posted result is still there to be counted below. On a
  // timeout the drain returns 0 and the test fails.
  while (queue_->PendingCount() == 0 && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  EXPECT_EQ(queue_->Drain(), 1u);
  EXPECT_FALSE(called);
}

TEST_F(ToolsIpAddress, DeliversThroughTheQueueServiceWhenNoQueueIsGiven) {
  const auto noop = [](const Address&) {};
  // No engine exists yet, so there is no queue service to find. The services are then added one by
  // one to show that a name needs both.
  EXPECT_THROW(Tools::GetIpAddress("localhost", noop), ruvo::InvalidOperationError);
  Address literal;
  Tools::GetIpAddress("127.0.0.1", [&literal](const Address& a) { literal = a; });
  EXPECT_EQ(literal, "127.0.0.1");  // a literal needs no queue

  ruvo::engine::Engine engine;
  auto& framework = engine.GetScene().CreateGameObject("Framework");
  framework.AddComponent<ruvo::framework::MainThreadQueueComponent>();
  EXPECT_THROW(Tools::GetIpAddress("localhost", noop), ruvo::InvalidOperationError);  // no pool
  framework.AddComponent<ruvo::framework::NameLookupComponent>();
  std::vector<Address> got;
  Tools::GetIpAddress("localhost", [&got](const Address& a) { got.push_back(a); });
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (got.empty() && std::chrono::steady_clock::now() < deadline) {
    // Nothing drains by hand here; the result arrives while the engine steps.
    engine.Step(1.0f / 60.0f);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  ASSERT_EQ(got.size(), 1u);
  EXPECT_TRUE(got[0].has_value());

  // Bad arguments throw at the call, unlike a failed lookup, which only logs a warning.
  EXPECT_THROW(Tools::GetIpAddress("localhost", Tools::IpAddressCallback{}, pool_, queue_),
               ruvo::NullReferenceError);
  EXPECT_THROW(Tools::GetIpAddress("localhost", noop, pool_, nullptr), ruvo::NullReferenceError);
}

TEST_F(ToolsIpAddress, ALookupPastTheBoundOrAfterShutdownFailsLikeAFailedOne) {
  // One thread held busy and a queue of one: the second name waits, the third is refused.
  WorkerPool pool(1, 1);
  std::promise<void> started, release;
  std::shared_future<void> released = release.get_future().share();
  ASSERT_TRUE(pool.TryPost([&started, released] {
    started.set_value();
    // Bounded, so the worker can't be held for good if the test never releases it.
    released.wait_for(std::chrono::seconds(30));
  }));
  // The blocker must be running, not queued, before the lookups start. Otherwise it could still
  // fill the single waiting place and "localhost" would be refused.
  ASSERT_EQ(started.get_future().wait_for(std::chrono::seconds(30)), std::future_status::ready);
  LogCapture log;
  std::vector<std::string> called;
  Tools::GetIpAddress(
      "localhost", [&called](const Address&) { called.push_back("waiting"); }, pool, queue_);
  Tools::GetIpAddress(
      "refused.ruvo.invalid", [&called](const Address&) { called.push_back("refused"); }, pool,
      queue_);
  // Only "localhost" counts; the refused lookup isn't left pending, and its warning is there
  // before any drain.
  EXPECT_EQ(Tools::PendingIpAddressLookups(), 1u);
  EXPECT_TRUE(log.Has(LogLevel::Warning,
                      "GetIpAddress: the lookup of 'refused.ruvo.invalid' failed: the lookup "
                      "queue is full (1 waiting)"));
  release.set_value();
  ASSERT_TRUE(DrainUntil(*queue_, [] { return Tools::PendingIpAddressLookups() == 0; }));
  EXPECT_EQ(called, std::vector<std::string>{"waiting"});

  // A stopped pool refuses work too, but the warning names the shutdown instead of a full queue.
  pool.Stop();
  Tools::GetIpAddress(
      "late.ruvo.invalid", [&called](const Address&) { called.push_back("late"); }, pool, queue_);
  EXPECT_EQ(Tools::PendingIpAddressLookups(), 0u);
  EXPECT_TRUE(log.Has(LogLevel::Warning,
                      "GetIpAddress: the lookup of 'late.ruvo.invalid' failed: the name lookup "
                      "service has shut down"));
  EXPECT_EQ(log.Count(LogLevel::Error), 0u);
  EXPECT_EQ(called, std::vector<std::string>{"waiting"});
}

TEST(ToolsSystem, GetIpAddressFromIpHostEntryTakesTheFirstIpv4) {
  IpHostEntry entry;
  EXPECT_EQ(Tools::GetIpAddressFromIpHostEntry(entry), std::nullopt);
  entry.AddressList = {"::1", "fe80::2"};
  EXPECT_EQ(Tools::GetIpAddressFromIpHostEntry(entry), std::nullopt);
  entry.AddressList = {"::1", "10.0.0.7", "10.0.0.8"};
  EXPECT_EQ(Tools::GetIpAddressFromIpHostEntry(entry), "10.0.0.7");
}

TEST(ToolsSystem, HasWriteAccessToFolder) {
  ruvo::testing::TempFolder dir;
  EXPECT_TRUE(Tools::HasWriteAccessToFolder(dir.Path().string()));
  EXPECT_TRUE(Tools::HasWriteAccessToFolder(dir.Path().string() + "/"));
  EXPECT_TRUE(std::filesystem::is_empty(dir.Path()));  // the probe file is gone

  const std::string file = dir / "plain.txt";
  std::ofstream(file) << "x";
  EXPECT_FALSE(Tools::HasWriteAccessToFolder(file));
  EXPECT_FALSE(Tools::HasWriteAccessToFolder(dir / "missing"));
  EXPECT_FALSE(Tools::HasWriteAccessToFolder(""));
  // Linux lets nobody create files in /proc, not even root, so this holds for a privileged test
  // run as well.
  EXPECT_FALSE(Tools::HasWriteAccessToFolder("/proc"));
}

// IsWifi takes no argument and follows the live engine's application, so the engine must exist
// first. Each change shows on the next call, and a carrier connection doesn't count.
TEST(ToolsSystem, IsWifiFollowsTheApplicationsReachability) {
  using ruvo::engine::NetworkReachability;
  ruvo::engine::Engine engine;
  auto& app = engine.GetApplication();
  app.SetInternetReachability(NetworkReachability::ReachableViaLocalAreaNetwork);
  EXPECT_TRUE(Tools::IsWifi());
  app.SetInternetReachability(NetworkReachability::ReachableViaCarrierDataNetwork);
  EXPECT_FALSE(Tools::IsWifi());
  app.SetInternetReachability(NetworkReachability::NotReachable);
  EXPECT_FALSE(Tools::IsWifi());
}

}  // namespace
}  // namespace Ruvo
