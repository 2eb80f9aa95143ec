#pragma once
// The base of every network channel: a named connection to one remote end, created by the
// network service with a helper that frames its packets.
//
// Main thread: Connect, Send, Close, Shutdown and the properties. Once a frame the service
// calls Update, which (1) delivers what the socket work posted since the last frame, in order:
// received packets to the handler registered for their kind, and the channel's events through
// the event pool; (2) runs the heart-beat clock; (3) serialises every queued packet through
// the helper and hands the bytes to the socket work. A stream kind merges the packets of a
// frame into one write. A kind's destructor calls Shutdown itself, while its CloseKind can
// still run.
//
// Errors are raised as NetworkErrorEventArgs; when nothing is subscribed to that event (or
// there is no event pool) the error is thrown as a NetworkException instead, from the call
// that met it or at the end of Update. A heart beat is due every HeartBeatInterval seconds of
// real time while connected; when the next one is due and no packet arrived since the last,
// the miss count rises and NetworkMissHeartBeatEventArgs is raised. A received packet resets
// the count (and, unless told otherwise, the clock).
#include <any>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "common/errors.h"
#include "common/trackable.h"
#include "framework/event/game_event_args.h"
#include "framework/network/network_channel_helper_interface.h"
#include "framework/network/network_channel_link.h"
#include "framework/network/network_packet.h"
#include "framework/network/network_types.h"

namespace ruvo::framework {

class NetworkContext;
class NetworkComponent;

/// An error of a channel that nothing handled.
class NetworkException : public ruvo::Error {
 public:
  NetworkException(NetworkErrorCode code, const std::string& message)
      : ruvo::Error(message), code_(code) {}
  const char* Kind() const noexcept override { return "Network"; }
  NetworkErrorCode Code() const noexcept { return code_; }

 private:
  NetworkErrorCode code_;
};

class NetworkChannel : public ruvo::Trackable {
 public:
  /// Seconds between heart beats unless changed.
  static constexpr float kDefaultHeartBeatInterval = 30.0f;
  /// Longest packet a stream channel accepts unless changed (4 MiB).
  static constexpr std::uint32_t kDefaultMaxPacketLength = 4u * 1024u * 1024u;

  /// Shuts the channel down.
  ~NetworkChannel() override;
  NetworkChannel(const NetworkChannel&) = delete;
  NetworkChannel& operator=(const NetworkChannel&) = delete;

  const std::string& Name() const noexcept { return name_; }
  virtual ServiceType GetServiceType() const = 0;
  /// The address family given to the last Connect; Unknown before.
  AddressFamily GetAddressFamily() const noexcept { return addressFamily_; }
  /// The helper; null after Shutdown.
  INetworkChannelHelper* Helper() const noexcept { return helper_.get(); }

  /// True between Connect and Close (the socket exists).
  bool Active() const noexcept { return active_; }
  /// True while packets can be sent: a stream kind once its connection is made.
  bool Connected() const noexcept { return connected_; }
  /// True after Shutdown.
  bool IsShutDown() const noexcept { return shutDown_; }

  /// Packets queued and not yet serialised.
  std::int32_t SendPacketCount() const noexcept { return static_cast<std::int32_t>(sendQueue_.size()); }
  /// Packets the socket has taken in full.
  std::int32_t SentPacketCount() const noexcept { return link_->Sent(); }
  /// Packets received and not yet delivered.
  std::int32_t ReceivePacketCount() const noexcept { return link_->PendingPackets(); }
  /// Packets received.
  std::int32_t ReceivedPacketCount() const noexcept { return link_->Received(); }

  float HeartBeatInterval() const noexcept { return heartBeatInterval_; }
  /// Seconds between heart beats; 0 sends none. Negative or non-finite: ArgumentOutOfRangeError.
  void SetHeartBeatInterval(float seconds);
  /// Seconds since the last heart beat was due.
  float HeartBeatElapseSeconds() const noexcept { return heartBeatElapse_; }
  /// Heart beats missed in a row.
  std::int32_t MissHeartBeatCount() const noexcept { return missHeartBeatCount_; }
  bool ResetHeartBeatElapseSecondsWhenReceivePacket() const noexcept { return resetOnReceive_; }
  void SetResetHeartBeatElapseSecondsWhenReceivePacket(bool on) noexcept { resetOnReceive_ = on; }

  /// Longest packet body accepted; a longer one is refused before anything is allocated.
  std::uint32_t MaxPacketLength() const noexcept { return link_->MaxPacketLength(); }
  /// Sets it; 0 is an ArgumentOutOfRangeError.
  void SetMaxPacketLength(std::uint32_t length);

  /// Registers the handler of packets of kind handler->Id(); a second handler of a kind, or a
  /// null one, is refused (InvalidOperationError, NullReferenceError).
  void RegisterHandler(std::unique_ptr<IPacketHandler> handler);

  /// Connects to `ipAddress` (IPv4 or IPv6 text) and `port`, closing an open connection first.
  /// A malformed address is an ArgumentError, a port outside 0..65535 an
  /// ArgumentOutOfRangeError, a call after Shutdown an InvalidOperationError.
  void Connect(const std::string& ipAddress, std::int32_t port, std::any userData = {});
  /// Queues `packet` (taken over) for the next Update; a null packet is a NullReferenceError.
  void Send(Packet* packet);
  /// Closes the connection: drops what is queued and what was received but not delivered, and
  /// raises NetworkClosedEventArgs. Nothing happens when it is not open.
  void Close();
  /// Closes, shuts the helper down and forgets it; the channel is unusable afterwards.
  void Shutdown();

  /// The frame's work (see above); the network service calls it.
  void Update(float elapseSeconds, float realElapseSeconds);

 protected:
  NetworkChannel(std::string name, std::shared_ptr<INetworkChannelHelper> helper,
                 NetworkContext& context);

  /// Opens the kind's socket to the validated `address`. The base has already closed the old
  /// connection and started a new one (Generation()).
  virtual void ConnectKind(const std::string& address, std::uint16_t port) = 0;
  /// Hands serialised bytes holding `packets` packets to the socket work.
  virtual void SendKind(std::vector<std::uint8_t> bytes, std::int32_t packets) = 0;
  /// Drops the socket of the current connection.
  virtual void CloseKind() = 0;
  /// True when the packets of one frame go out as one write.
  virtual bool CoalescesPackets() const { return true; }
  /// True when the channel keeps a heart-beat clock.
  virtual bool SendsHeartBeats() const { return true; }
  /// True when Send refuses packets while not Connected().
  virtual bool SendRequiresConnection() const { return true; }

  NetworkContext& Context() const noexcept { return context_; }
  const std::shared_ptr<NetworkChannelLink>& Link() const noexcept { return link_; }
  /// Number of the current connection; inbox items of other numbers are dropped.
  std::uint64_t Generation() const noexcept { return generation_; }
  void SetActive(bool on) noexcept { active_ = on; }
  void SetConnected(bool on) noexcept { connected_ = on; }

  /// Raises the error event, or throws when nothing listens. With `defer` the throw waits for
  /// the end of the current Update.
  void RaiseError(NetworkErrorCode code, std::int32_t socketError, const std::string& message,
                  bool defer = false);
  /// Fires `record` through the event pool; dropped when there is none.
  void Fire(GameEventArgs* record);

 private:
  friend class NetworkComponent;
  /// Gives the helper this channel (after construction, so that it sees the whole object).
  /// When the helper refuses, Shutdown leaves it alone.
  void InitializeHelper();

  void ProcessInbox();
  void Deliver(Packet* packet);
  void HeartBeat(float realElapseSeconds);
  void ProcessSend();
  void DropSendQueue() noexcept;
  void Deactivate();

  std::string name_;
  std::shared_ptr<INetworkChannelHelper> helper_;
  NetworkContext& context_;
  std::shared_ptr<NetworkChannelLink> link_;
  std::unordered_map<std::int32_t, std::unique_ptr<IPacketHandler>> handlers_;
  std::vector<Packet*> sendQueue_;
  std::vector<NetworkInbound> inbox_;  // kept for its capacity
  std::any userData_;
  AddressFamily addressFamily_ = AddressFamily::Unknown;
  std::uint64_t generation_ = 0;
  float heartBeatInterval_ = kDefaultHeartBeatInterval;
  float heartBeatElapse_ = 0.0f;
  std::int32_t missHeartBeatCount_ = 0;
  bool heartBeatPending_ = false;  // a heart beat went out and no packet came since
  bool resetOnReceive_ = true;
  bool active_ = false;
  bool connected_ = false;
  bool shutDown_ = false;
  bool helperInitialized_ = false;
  bool updating_ = false;
  bool hasDeferredError_ = false;
  NetworkErrorCode deferredCode_ = NetworkErrorCode::Unknown;
  std::string deferredError_;
};

}  // namespace ruvo::framework
