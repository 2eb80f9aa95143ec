// Quitting the host with everything still in use: a connected stream channel with its helper,
// the built-in loading form and dialog open, timers pending and name lookups running. Teardown
// must shut all of it down quietly (the fixture fails the test on any error logged meanwhile).
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "app/host_scene.h"
#include "core/tools.h"
#include "engine/game_object.h"
#include "game/game.h"
#include "net/loopback_server.h"
#include "support/host_fixture.h"
#include "ui/dialog_form.h"
#include "ui/game_data_component.h"
#include "ui/loading_form.h"

namespace ruvo::testing {
namespace {

class HostTeardownTest : public HostFixture {
 protected:
  // The built-in form templates, from the demo game.
  void UseBuiltinForms() {
    const std::filesystem::path demo = RUVO_DEMO_PACKAGED_DIR;
    for (const char* asset : {app::HostAssets::LoadingForm, app::HostAssets::DialogForm}) {
      std::filesystem::create_directories((packaged_ / asset).parent_path());
      std::filesystem::copy_file(demo / asset, packaged_ / asset);
    }
  }
};

TEST_F(HostTeardownTest, QuittingWithChannelsFormsTimersAndLookupsOpenLogsNoError) {
  TcpTestServer server([](TcpPeer& peer) {
    std::int16_t id = 0;
    ByteVector payload;
    while (peer.ReadFrame(id, payload)) peer.Write(Frame(id, payload));
  });
  UseBuiltinForms();
  StartHost();
  Run(R"(
    helper = Ruvo.NetworkChannelHelper()
    helper.OnReceive = function(id, buf) received = id end
    helper.OnHeartBeatFunc = function() helper:SendMessage(1, 'beat') end
    channel = Ruvo.Game.Network:CreateNetworkChannel('game', Ruvo.ServiceType.Tcp, helper)
    channel:Connect('127.0.0.1', )" + std::to_string(server.Port()) + R"()
    loading = Ruvo.Game.GameData:OpenLoadingUI()
    local params = Ruvo.DialogParams()
    params.Mode = 2
    params.Title = 'Quit?'
    params.PauseGame = true
    params.OnClickConfirm = function() confirmed = true end
    Ruvo.Game.GameData:OpenDialog(params)
    Ruvo.Game.Timer:Add(3600, 0, function() fired = true end)
    Ruvo.Game.Timer:AddUnscaled(3600, 1, function() fired = true end)
  )");
  // Bounded, so a broken connect fails the test instead of hanging it.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!Run("return channel.Connected")[0].As<bool>() &&
         std::chrono::steady_clock::now() < deadline) {
    Frames(1);
  }
  ASSERT_TRUE(Run("return channel.Connected")[0].As<bool>());
  Run("helper:SendMessage(7, 'hello')");

  ASSERT_NE(Ruvo::Game::GameData()->LoadingFormUI(), nullptr);
  ASSERT_NE(Ruvo::Game::GameData()->DialogUI(), nullptr);
  EXPECT_NE(Ruvo::Game::GameData()->DialogUI()->Params(), nullptr);
  // Lookups started in the frame that quits are still running when the host goes.
  Run(R"(
    for i = 1, 4 do Ruvo.Tools.GetIpAddress('localhost', function() resolved = true end) end
    Ruvo.Game.Quit()
  )");
  EXPECT_EQ(Ruvo::Tools::PendingIpAddressLookups(), 4u);
  Frames(1);
  ASSERT_TRUE(engine_->QuitRequested());
  engine_->Quit();  // as the runner does before it tears down
  StopHost();
  EXPECT_EQ(Ruvo::Tools::PendingIpAddressLookups(), 0u);
  EXPECT_EQ(log_.Count(framework::LogLevel::Error), 0u);
  EXPECT_EQ(log_.Count(framework::LogLevel::Fatal), 0u);
}

}  // namespace
}  // namespace ruvo::testing
