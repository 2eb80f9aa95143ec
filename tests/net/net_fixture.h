#pragma once
// A headless scene with the event pool, the network service and the entry component (whose
// registry gives the stream helper Game.Event), frames pumped until a condition holds or a
// bounded wait runs out, and a recorder of what the channels deliver.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "game/game.h"
#include "engine/engine.h"
#include "engine/game_object.h"
#include "framework/event/event_component.h"
#include "framework/log/log.h"
#include "framework/network/network_events.h"
#include "framework/network/network_component.h"
#include "net/loopback_server.h"
#include "net/network_channel_helper.h"
#include "net/udp_network_channel.h"
#include "support/teardown_check.h"

namespace ruvo::testing {

/// A packet as a helper handed it on: protocol id and payload.
using ReceivedPacket = std::pair<std::int32_t, Ruvo::Bytes>;

/// A channel's error event as the event pool delivered it.
struct NetworkErrorSeen {
  framework::NetworkErrorCode code;
  std::string message;
};

// Records, on the main thread, the packets that helpers hand to OnReceive and, once asked, the
// channels' error events. It must outlive the event pool it subscribes to.
class ReceiveRecorder {
 public:
  /// A receive callback for a helper's OnReceive, or for scripts to set as theirs.
  std::function<void(std::int32_t, const Ruvo::Bytes&)> Sink() {
    return [this](std::int32_t id, const Ruvo::Bytes& buf) { packets_.emplace_back(id, buf); };
  }
  /// Records every channel's error events from now on. Left out where a test needs an error
  /// event without a listener.
  void RecordErrors(framework::EventComponent& events) {
    events.Subscribe(framework::NetworkErrorEventArgs::EventId(),
                     framework::EventHandler([this](const framework::EventSender&,
                                                    const framework::GameEventArgs& a) {
                       const auto& e = static_cast<const framework::NetworkErrorEventArgs&>(a);
                       errors_.push_back({e.ErrorCode(), e.ErrorMessage()});
                     }));
  }
  /// Forgets what was recorded.
  void Clear() {
    packets_.clear();
    errors_.clear();
  }
  /// The packets received, in order.
  const std::vector<ReceivedPacket>& Packets() const { return packets_; }
  /// The error events seen, in order.
  const std::vector<NetworkErrorSeen>& Errors() const { return errors_; }

 private:
  std::vector<ReceivedPacket> packets_;
  std::vector<NetworkErrorSeen> errors_;
};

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
  ReceiveRecorder recorder_;  // declared before the engine, whose event pool calls it
  engine::Engine engine_;
  framework::EventComponent* events_ = nullptr;
  framework::NetworkComponent* network_ = nullptr;
};

}  // namespace ruvo::testing
