#pragma once
// The stream channel kinds over TCP. A received stream is cut into packets: the helper's
// header (PacketHeaderLength bytes) gives the body's length, which must not pass the channel's
// MaxPacketLength (it is taken as unsigned, so a negative one is refused the same way), then
// exactly that many body bytes make one packet. Partial reads, several packets in one read and
// short writes are all handled; the peer's close and socket errors close the channel.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "framework/network/network_channel.h"

namespace ruvo::framework {

namespace detail {
class TcpTransport;
}

class TcpNetworkChannel : public NetworkChannel {
 public:
  /// `type` is Tcp or TcpWithSyncReceive; both behave alike on the wire.
  TcpNetworkChannel(std::string name, std::shared_ptr<INetworkChannelHelper> helper,
                    NetworkContext& context, ServiceType type = ServiceType::Tcp);
  ~TcpNetworkChannel() override;

  ServiceType GetServiceType() const override { return type_; }

 protected:
  void ConnectKind(const std::string& address, std::uint16_t port) override;
  void SendKind(std::vector<std::uint8_t> bytes, std::int32_t packets) override;
  void CloseKind() override;

 private:
  ServiceType type_;
  std::shared_ptr<detail::TcpTransport> transport_;
};

}  // namespace ruvo::framework
