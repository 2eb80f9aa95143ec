#pragma once
// The datagram channel (service type UDP): every datagram is one packet, decoded by the
// helper from the whole datagram. Connect opens a socket for the address's family and starts
// receiving at once, with no handshake and no connected event; every packet goes to the
// address given to Connect as one datagram. There are no heart beats.
//
// Receiving takes datagrams of up to kReceiveBufferSize bytes, several per system call where
// the system offers it (recvmmsg on Linux). An empty datagram delivers nothing and receiving
// goes on. A longer datagram, which the socket would cut, is reported as a ReceiveError and
// dropped, and so is one the helper cannot decode into a packet (a DeserializePacketError);
// receiving goes on. A socket error ends receiving; a header the
// helper cannot decode makes the channel inactive.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "framework/network/network_channel.h"

namespace Ruvo {

namespace detail {
class UdpTransport;
}

class UdpNetworkChannel final : public ruvo::framework::NetworkChannel {
 public:
  /// Bytes of the largest datagram received whole.
  static constexpr std::size_t kReceiveBufferSize = 10240;
  /// Socket buffer asked for in each direction (the system may grant less). The usual default
  /// of about 200 KiB holds only some twenty full datagrams, so a burst of replies would be
  /// dropped before the network thread gets to read them.
  static constexpr int kSocketBufferBytes = 1 << 20;

  UdpNetworkChannel(std::string name,
                    std::shared_ptr<ruvo::framework::INetworkChannelHelper> helper,
                    ruvo::framework::NetworkContext& context);
  ~UdpNetworkChannel() override;

  /// Makes service type UDP creatable by the network service (once is enough).
  static void RegisterKind();

  ruvo::framework::ServiceType GetServiceType() const override {
    return ruvo::framework::ServiceType::UDP;
  }

 protected:
  void ConnectKind(const std::string& address, std::uint16_t port) override;
  void SendKind(std::vector<std::uint8_t> bytes, std::int32_t packets) override;
  void CloseKind() override;
  bool CoalescesPackets() const override { return false; }
  bool SendsHeartBeats() const override { return false; }
  bool SendRequiresConnection() const override { return false; }

 private:
  std::shared_ptr<detail::UdpTransport> transport_;
  bool hasDestination_ = false;  // set by Connect: the end point every datagram goes to
};

}  // namespace Ruvo
