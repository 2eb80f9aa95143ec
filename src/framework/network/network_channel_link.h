#pragma once
// What a channel shares with its socket work on the network thread: the inbox of received
// packets and events (drained on the main thread), the helper for decoding, the packet counters
// and the cap on a packet's length. Every item carries the number of the connection it belongs
// to, so that whatever an old connection still reports after a close or reconnect is dropped.
#include <any>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "framework/network/network_channel_helper_interface.h"
#include "framework/network/network_types.h"

namespace ruvo::framework {

/// One item of a channel's inbox.
struct NetworkInbound {
  enum class Kind { Connected, Packet, PeerClosed, Error, CustomError, Deactivate };
  Kind kind = Kind::Packet;
  std::uint64_t generation = 0;
  Packet* packet = nullptr;
  NetworkErrorCode code = NetworkErrorCode::Unknown;
  std::int32_t socketError = 0;
  std::string message;
  std::any custom;
  bool closes = false;  // the error ends the connection
};

class NetworkChannelLink {
 public:
  NetworkChannelLink(INetworkChannelHelper* helper, std::uint32_t maxPacketLength);
  /// Releases packets never taken from the inbox.
  ~NetworkChannelLink();
  NetworkChannelLink(const NetworkChannelLink&) = delete;
  NetworkChannelLink& operator=(const NetworkChannelLink&) = delete;

  // Any thread.
  void Post(NetworkInbound item);
  void Post(std::vector<NetworkInbound>& items);
  void PostError(std::uint64_t generation, NetworkErrorCode code, std::int32_t socketError,
                 std::string message, bool closes);
  static NetworkInbound PacketItem(std::uint64_t generation, Packet* packet);

  /// Decodes a header through the helper; null (with `error` set when the helper threw) when
  /// it cannot or the channel has been shut down.
  IPacketHeader* DecodeHeader(MemoryStream& source, std::any& custom, std::string& error);
  /// Decodes a packet through the helper, which owns `header` from now on (when the channel is
  /// shut down it is released here).
  Packet* DecodePacket(IPacketHeader* header, MemoryStream& source, std::any& custom,
                       std::string& error);

  std::uint32_t MaxPacketLength() const noexcept { return maxPacketLength_.load(); }
  void SetMaxPacketLength(std::uint32_t length) noexcept { maxPacketLength_.store(length); }

  void AddSent(std::int32_t count) noexcept { sent_.fetch_add(count); }
  void AddReceived(std::int32_t count) noexcept { received_.fetch_add(count); }
  std::int32_t Sent() const noexcept { return sent_.load(); }
  std::int32_t Received() const noexcept { return received_.load(); }
  /// Packets waiting in the inbox.
  std::int32_t PendingPackets() const noexcept { return pending_.load(); }

  /// Hands sent buffers back for the next packets to be serialised into, so that steady
  /// sending reuses warm memory instead of allocating (any thread). Empties `buffers`; keeps
  /// a few, and none that is very large.
  void RecycleBuffers(std::vector<std::vector<std::uint8_t>>& buffers);

  // Main thread.
  /// An empty buffer to serialise into: a recycled one with its room kept, or a new one.
  std::vector<std::uint8_t> TakeBuffer();
  /// Takes everything posted so far, in order.
  void TakeInbox(std::vector<NetworkInbound>& out);
  /// Marks `count` packets taken from the inbox as handled.
  void PacketsTaken(std::int32_t count) noexcept { pending_.fetch_sub(count); }
  /// Forgets the helper; decoding fails from now on. Waits for a decode in progress.
  void DetachHelper();

 private:
  std::mutex inboxMutex_;
  std::vector<NetworkInbound> inbox_;
  std::mutex helperMutex_;
  INetworkChannelHelper* helper_;
  std::atomic<std::uint32_t> maxPacketLength_;
  std::atomic<std::int32_t> sent_{0};
  std::atomic<std::int32_t> received_{0};
  std::atomic<std::int32_t> pending_{0};

  static constexpr std::size_t kKeptBuffers = 128;
  static constexpr std::size_t kKeptBufferBytes = std::size_t{1} << 20;
  std::mutex buffersMutex_;
  std::vector<std::vector<std::uint8_t>> buffers_;
};

}  // namespace ruvo::framework
