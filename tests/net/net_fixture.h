#pragma once
// A headless scene with the event pool, the network service and the entry component (whose
// registry gives the stream helper Game.Event), frames pumped until a condition holds or a
// bounded wait runs out.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "game/game.h"
#include "engine/engine.h"
#include "engine/game_object.h"
#include "framework/event/event_component.h"
#include "framework/log/log.h"
#include "framework/network/network_component.h"
#include "net/loopback_server.h"
#include "net/network_channel_helper.h"
#include "net/udp_network_channel.h"
#include "support/teardown_check.h"

namespace ruvo::testing {

class NetFixture : public ::testing::Test {
 protected:
  NetFixture() {
    Ruvo::UdpNetworkChannel::RegisterKind();
    engine_.SetErrorHandler([this](const engine::CallbackError& e) { errors_.push_back(e.message); });
    auto& go = engine_.GetScene().CreateGameObject("Framework");
    events_ = go.AddComponent<framework::EventComponent>();
    network_ = go.AddComponent<framework::NetworkComponent>();
    go.AddComponent<Ruvo::Game>();
    engine_.Step(kStep);
  }
  // The engine member is destroyed after this body: the check and the registry reset below run
  // once it is gone, so the channels shut down with the registry as the host leaves it.
  ~NetFixture() override { teardown_.Begin(); }

  static constexpr float kStep = 1.0f / 60.0f;

  /// Steps frames (sleeping a little between them, so the network thread gets to run) until
  /// `done` holds; false when it did not within `wait`.
  bool PumpUntil(const std::function<bool()>& done,
                 std::chrono::milliseconds wait = std::chrono::milliseconds(5000)) {
    const auto deadline = std::chrono::steady_clock::now() + wait;
    while (!done()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      engine_.Step(kStep);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
  }
  /// Steps `frames` frames of `seconds`.
  void Frames(int frames, float seconds = kStep) {
    for (int i = 0; i < frames; ++i) engine_.Step(seconds);
  }

  struct RegistryReset {
    ~RegistryReset() { Ruvo::Game::ResetRegistry(); }
  };

  framework::LogCapture log_;
  TeardownLogCheck teardown_{log_};
  RegistryReset registryReset_;
  std::vector<std::string> errors_;  // outlives the engine, whose error handler fills it
  engine::Engine engine_;
  framework::EventComponent* events_ = nullptr;
  framework::NetworkComponent* network_ = nullptr;
};

}  // namespace ruvo::testing
