#pragma once
// The records of the packet framing: a packet (16-bit protocol id and opaque payload), the
// header in front of it, and the handler that passes received packets on. Packets and headers
// are pooled records.
#include <cstdint>
#include <functional>
#include <typeinfo>

#include "core/bytes.h"
#include "framework/network/network_packet.h"

namespace Ruvo {

/// One message: a protocol id and a payload, of packet kind 1.
class ProtoPacket final : public ruvo::framework::Packet {
 public:
  /// The packet kind of every ProtoPacket.
  static constexpr std::int32_t kId = 1;

  std::int16_t ProtoID = 0;
  Bytes ProtoData;

  std::int32_t Id() const override { return kId; }
  /// Returning to the pool changes nothing.
  void Clear() override {}
};

/// `packet` as a ProtoPacket, or null when it is another kind (or null). The class is final,
/// so comparing the dynamic type is enough and cheaper than a dynamic_cast.
inline ProtoPacket* AsProtoPacket(ruvo::framework::Packet* packet) noexcept {
  return packet != nullptr && typeid(*packet) == typeid(ProtoPacket) ? static_cast<ProtoPacket*>(packet)
                                                                      : nullptr;
}

/// The decoded 4-byte header: the number of bytes after it.
class PacketHeader final : public ruvo::framework::IPacketHeader {
 public:
  std::int32_t PacketLength = 0;

  std::int32_t Length() const override { return PacketLength; }
  void Clear() override { PacketLength = 0; }
};

/// The channel's handler of ProtoPackets; forwards each to OnReceivedPackage.
class ProtoPacketHandler final : public ruvo::framework::IPacketHandler {
 public:
  std::function<void(std::int32_t protoID, const Bytes& buf)> OnReceivedPackage;

  std::int32_t Id() const override { return ProtoPacket::kId; }
  /// Calls OnReceivedPackage(ProtoID, ProtoData) if it is set; a packet of another kind is an
  /// InvalidCastError.
  void Handle(const ruvo::framework::EventSender& sender,
              ruvo::framework::Packet& packet) override;
};

}  // namespace Ruvo
