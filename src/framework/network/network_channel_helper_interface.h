#pragma once
// The contract between a channel and the helper it is created with: the helper turns packets
// into bytes and bytes into packets, and sends heart beats. The decoding members may run on
// the network thread and must touch only the given stream and the reference pool; every other
// member runs on the main thread.
#include <any>
#include <cstdint>

#include "framework/network/network_memory_stream.h"
#include "framework/network/network_packet.h"

namespace ruvo::framework {

class NetworkChannel;

class INetworkChannelHelper {
 public:
  virtual ~INetworkChannelHelper() = default;

  /// Number of header bytes in front of every packet on a stream channel.
  virtual std::int32_t PacketHeaderLength() const = 0;
  /// Called once by the channel the helper was created with. When it throws it must have
  /// changed nothing; that channel then never calls Shutdown.
  virtual void Initialize(NetworkChannel* channel) = 0;
  /// Called when the channel it initialised with is shut down; the helper forgets it.
  virtual void Shutdown() = 0;
  /// Called before every connect.
  virtual void PrepareForConnecting() = 0;
  /// Called when a heart beat is due; true when one counts as sent.
  virtual bool SendHeartBeat() = 0;
  /// Writes `packet` at the stream's position. On success the helper owns the packet (and
  /// returns it to the pool); when it throws or returns false the channel still owns it.
  virtual bool Serialize(Packet* packet, MemoryStream& destination) = 0;
  /// Decodes a header from `source` (a pooled record, or null when it cannot); may set
  /// `customErrorData`, which the channel reports through its custom-error event.
  virtual IPacketHeader* DeserializePacketHeader(MemoryStream& source, std::any& customErrorData) = 0;
  /// Decodes the packet after `header` from `source` (a pooled record, or null when it
  /// cannot). The helper owns `header` from this call on, whatever it returns.
  virtual Packet* DeserializePacket(IPacketHeader* header, MemoryStream& source,
                                    std::any& customErrorData) = 0;
};

}  // namespace ruvo::framework
