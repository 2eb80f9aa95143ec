#pragma once
// The network service (the registry's Game.Network): named channels, created with a service
// type and a helper, updated once a frame, destroyed by name. The stream kinds Tcp and
// TcpWithSyncReceive are built in; other kinds (the host's datagram channel) register a
// factory for their service type. Socket work runs on one network thread, started with the
// first connection. Main thread only.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "framework/network/network_channel.h"
#include "framework/network/network_context.h"
#include "framework/service/service_component.h"

namespace ruvo::framework {

class NetworkComponent : public ServiceComponent {
 public:
  using ChannelFactory = std::function<std::unique_ptr<NetworkChannel>(
      const std::string& name, std::shared_ptr<INetworkChannelHelper> helper,
      NetworkContext& context)>;

  /// Makes `type` creatable by every network service from now on (replacing an earlier
  /// factory); the built-in stream kinds cannot be replaced (InvalidOperationError).
  static void RegisterChannelKind(ServiceType type, ChannelFactory factory);
  /// True when channels of `type` can be created.
  static bool HasChannelKind(ServiceType type);

  NetworkComponent();
  ~NetworkComponent() override;

  /// Number of channels.
  std::int32_t NetworkChannelCount() const noexcept { return static_cast<std::int32_t>(channels_.size()); }
  /// True when a channel of that name exists.
  bool HasNetworkChannel(const std::string& name) const;
  /// The channel of that name, or null.
  NetworkChannel* GetNetworkChannel(const std::string& name) const;
  /// Every channel, in name order.
  std::vector<NetworkChannel*> GetAllNetworkChannels() const;
  /// Creates a channel and hands it its helper. An empty name or a null helper is a
  /// NullReferenceError, a name in use or a helper another channel holds an
  /// InvalidOperationError, an unknown kind a NotSupportedError; a refusal changes nothing.
  NetworkChannel* CreateNetworkChannel(const std::string& name, ServiceType type,
                                       std::shared_ptr<INetworkChannelHelper> helper);
  /// Shuts the channel down and destroys it; false when there is none of that name. During
  /// the service's update the object itself lives on until the update ends.
  bool DestroyNetworkChannel(const std::string& name);

  /// Longest packet body that channels created from now on accept (4 MiB by default); a
  /// larger one closes the channel with a header error before anything is allocated.
  std::uint32_t MaxPacketLength() const noexcept { return maxPacketLength_; }
  /// Sets it for new channels; 0 is an ArgumentOutOfRangeError.
  void SetMaxPacketLength(std::uint32_t length);

 protected:
  void Update() override;
  /// Destroys every channel and stops the network thread.
  void OnServiceDestroy() override;

 private:
  void DestroyAll() noexcept;

  NetworkContext context_;  // declared first: the channels below must go before it
  std::map<std::string, std::unique_ptr<NetworkChannel>, std::less<>> channels_;
  std::vector<std::unique_ptr<NetworkChannel>> graveyard_;  // destroyed during the update
  std::uint32_t maxPacketLength_ = NetworkChannel::kDefaultMaxPacketLength;
  bool updating_ = false;
};

}  // namespace ruvo::framework
