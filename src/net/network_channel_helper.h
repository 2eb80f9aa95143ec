#pragma once
// The two channel helpers offered to scripts. Both frame packets alike (packet_codec.h), hand
// received packets to the script callback OnReceive and send heart beats through the script
// function OnHeartBeatFunc.
//
// NetworkChannelHelper is the stream channel's: it sends only while its channel is connected,
// and it watches its channel's events: it logs a close, logs a missed heart beat and closes the
// channel from the second one in a row, and logs an error and closes the channel.
// NetworkUdpChannelHelper is the datagram channel's: it always sends, takes every datagram as
// one packet whose payload runs to the datagram's end, and watches no events.
#include <any>
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <utility>

#include "core/bytes.h"
#include "framework/event/event_handler.h"
#include "framework/network/network_channel.h"
#include "framework/network/network_channel_helper_interface.h"
#include "net/proto_packet.h"
#include "script/bind/lua_value.h"

namespace Ruvo {

/// What both helpers share.
class ProtoChannelHelperBase : public ruvo::framework::INetworkChannelHelper {
 public:
  using Channel = ruvo::framework::NetworkChannel;

  /// The script's receive callback (protocol id, payload); received packets are dropped while
  /// it is not set.
  std::function<void(std::int32_t protoID, const Bytes& buf)> OnReceive;
  /// Called without arguments when a heart beat is due; expected to send one itself.
  ruvo::bind::LuaFunction OnHeartBeatFunc;
  /// The channel, from Initialize to Shutdown.
  Channel* m_NetworkChannel = nullptr;

  std::int32_t PacketHeaderLength() const override;
  /// Keeps the channel and registers a ProtoPacketHandler with it. A helper that serves a
  /// channel already refuses (InvalidOperationError naming that channel) and changes nothing.
  void Initialize(Channel* channel) override;
  void Shutdown() override;
  void PrepareForConnecting() override {}
  /// Calls OnHeartBeatFunc if it is set; true in every case.
  bool SendHeartBeat() override;
  /// Writes a ProtoPacket and returns it to the pool; another kind is a NullReferenceError.
  bool Serialize(ruvo::framework::Packet* packet, ruvo::framework::MemoryStream& destination) override;

  /// Reads the protocol id and takes the rest of the stream as the payload; null when fewer
  /// than 2 bytes are left. Returns the header to the pool.
  ruvo::framework::Packet* DeserializePacket(ruvo::framework::IPacketHeader* header,
                                             ruvo::framework::MemoryStream& source,
                                             std::any& customErrorData) override;

  /// Calls OnReceive(protoID, buf) if it is set.
  void OnReceivedPackage(std::int32_t protoID, const Bytes& buf);

 protected:
  /// Queues a pooled packet with these values on the channel.
  void SendPacket(std::int16_t protoID, Bytes data);
  /// Throws unless `channel` is set and this helper serves no channel yet.
  void RequireFree(const Channel* channel) const;
};

class NetworkChannelHelper final : public ProtoChannelHelperBase {
 public:
  NetworkChannelHelper() = default;
  /// Unsubscribes if Shutdown never ran.
  ~NetworkChannelHelper() override;

  /// Also subscribes to the channel events of the application's event pool (Game.Event);
  /// a NullReferenceError when there is none.
  void Initialize(Channel* channel) override;
  /// Also unsubscribes the channel events.
  void Shutdown() override;
  /// Reads the 4-byte length; a length below 2 makes no header.
  ruvo::framework::IPacketHeader* DeserializePacketHeader(ruvo::framework::MemoryStream& source,
                                                          std::any& customErrorData) override;

  /// Sends a message while the channel is connected; drops it silently otherwise.
  void SendMessage(std::int16_t protoID, Bytes data);

 private:
  void OnNetworkClosed(const ruvo::framework::EventSender&, const ruvo::framework::GameEventArgs&);
  void OnNetworkMissHeartBeat(const ruvo::framework::EventSender&,
                              const ruvo::framework::GameEventArgs&);
  void OnNetworkError(const ruvo::framework::EventSender&, const ruvo::framework::GameEventArgs&);
  void OnNetworkCustomError(const ruvo::framework::EventSender&,
                            const ruvo::framework::GameEventArgs&);
  void Unsubscribe() noexcept;
  // The channel events this helper watches, with its handlers.
  std::array<std::pair<std::int32_t, ruvo::framework::EventHandler>, 4> WatchedEvents();

  bool subscribed_ = false;
};

class NetworkUdpChannelHelper final : public ProtoChannelHelperBase {
 public:
  /// A header whose length is the first 4 bytes, or 0 when fewer arrived.
  ruvo::framework::IPacketHeader* DeserializePacketHeader(ruvo::framework::MemoryStream& source,
                                                          std::any& customErrorData) override;

  /// Sends a message on the channel (a NullReferenceError before Initialize).
  void SendMessage(std::int16_t protoID, Bytes data);
};

/// The send shortcut of scripts.
class NetworkChannelMgr {
 public:
  NetworkChannelMgr() = delete;
  /// Sends a message on `channel` if it is connected; otherwise does nothing.
  static void SendMessage(ruvo::framework::NetworkChannel* channel, std::int16_t protoID,
                          Bytes bytes);
};

}  // namespace Ruvo
