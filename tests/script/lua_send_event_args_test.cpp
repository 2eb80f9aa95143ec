// Records that scripts make with LuaSendEventArgs.Create: the script's until it drops them,
// then back in the reference pool, cleared.
#include <gtest/gtest.h>

#include <cstddef>
#include <string>

#include "framework/pool/reference_pool.h"
#include "support/host_fixture.h"

namespace ruvo::testing {
namespace {

class LuaSendEventArgsTest : public HostFixture {
 protected:
  // Event-args records handed out by the pool and not yet given back.
  static std::size_t RecordsInUse() {
    std::size_t count = 0;
    for (const auto& info : framework::ReferencePool::GetAllInfos()) {
      if (info.typeName.find("LuaSendEventArgs") != std::string::npos) count += info.usingCount;
    }
    return count;
  }
};

TEST_F(LuaSendEventArgsTest, ARecordTheScriptDropsGoesBackToThePool) {
  StartHost();
  const std::size_t before = RecordsInUse();
  Run(R"(
    payloads = setmetatable({}, { __mode = 'k' })
    for i = 1, 10000 do
      local payload = { i }
      payloads[payload] = true
      local r = Ruvo.LuaSendEventArgs.Create(i, payload)
      assert(r.EventType == i and r.UserData == payload and r.Id == Ruvo.LuaSendEventArgs.EventId)
    end
    kept = Ruvo.LuaSendEventArgs.Create(7, 'kept')
  )");
  Lua().Env().CollectGarbage();
  Lua().Env().CollectGarbage();  // the payloads let go by the first collection's finalizers
  EXPECT_EQ(RecordsInUse(), before + 1);
  EXPECT_TRUE(Run("return next(payloads)")[0].IsNil()) << "a released record keeps its payload";
  EXPECT_EQ(Run("return kept.EventType")[0].As<int>(), 7);
  EXPECT_EQ(Run("return kept.UserData")[0].As<std::string>(), "kept");

  Run("kept = nil");
  Lua().Env().CollectGarbage();
  EXPECT_EQ(RecordsInUse(), before);
}

TEST_F(LuaSendEventArgsTest, ARecordStillHeldWhenTheEnvironmentGoesIsReleased) {
  StartHost();
  const std::size_t before = RecordsInUse();
  Run("held = Ruvo.LuaSendEventArgs.Create(1, { 'payload' })");
  EXPECT_EQ(RecordsInUse(), before + 1);
  StopHost();
  EXPECT_EQ(RecordsInUse(), before);
}

}  // namespace
}  // namespace ruvo::testing
