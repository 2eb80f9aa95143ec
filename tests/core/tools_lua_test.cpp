// GetIpAddress through the script binding: the script function runs on the main thread in a
// later frame, and closing the environment drops the lookups still running.
#include "core/tools_lua.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <thread>

#include "core/tools.h"
#include "engine/engine.h"
#include "engine/game_object.h"
#include "framework/network/name_lookup_component.h"
#include "framework/thread/main_thread_queue_component.h"
#include "script/bind/bind.h"

namespace Ruvo {
namespace {

namespace bind = ruvo::bind;

class ToolsLuaTest : public ::testing::Test {
 protected:
  ToolsLuaTest() {
    auto& framework = engine.GetScene().CreateGameObject("Framework");
    framework.AddComponent<ruvo::framework::MainThreadQueueComponent>();
    framework.AddComponent<ruvo::framework::NameLookupComponent>();
    BindTools(env);
  }
  ~ToolsLuaTest() override { Tools::CancelIpAddressLookups(); }

  ruvo::engine::Engine engine;
  bind::LuaEnv env;
};

TEST_F(ToolsLuaTest, TheScriptFunctionGetsTheAddressOnTheMainThread) {
  std::thread::id calledOn;
  bind::Function(env, "markThread", [&calledOn] { calledOn = std::this_thread::get_id(); });
  env.DoString(
      "Ruvo.Tools.GetIpAddress('localhost', function(address) got = address markThread() end)");
  EXPECT_TRUE(env.GetGlobal("got").IsNil());
  EXPECT_EQ(Tools::PendingIpAddressLookups(), 1u);
  // Bounded, so a broken lookup fails the test instead of hanging it.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (Tools::PendingIpAddressLookups() != 0 && std::chrono::steady_clock::now() < deadline) {
    engine.Step(1.0f / 60.0f);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  const auto got = env.GetGlobal<std::optional<std::string>>("got");
  ASSERT_TRUE(got.has_value());
  EXPECT_TRUE(*got == "127.0.0.1" || *got == "::1") << *got;
  EXPECT_EQ(calledOn, std::this_thread::get_id());
}

TEST_F(ToolsLuaTest, ClosingTheEnvironmentDropsItsPendingLookups) {
  env.DoString("Ruvo.Tools.GetIpAddress('localhost', function() end)");
  EXPECT_EQ(Tools::PendingIpAddressLookups(), 1u);
  env.CollectGarbage();  // the environment's own collections leave the lookups alone
  EXPECT_EQ(Tools::PendingIpAddressLookups(), 1u);
  env.Dispose();
  EXPECT_EQ(Tools::PendingIpAddressLookups(), 0u);
}

}  // namespace
}  // namespace Ruvo
