#pragma once
// The five events of a network channel, raised through the event pool. Each names its channel;
// a record delivered after its channel was destroyed names none.
#include <any>
#include <cstdint>
#include <string>

#include "common/trackable.h"
#include "framework/event/game_event_args.h"
#include "framework/network/network_types.h"

namespace ruvo::framework {

class NetworkChannel;

/// The channel part of every network event record.
class NetworkChannelRef {
 public:
  /// The channel, or null once it has been destroyed.
  NetworkChannel* Channel() const noexcept { return life_.Alive() ? channel_ : nullptr; }
  /// Names `channel` (which may be null).
  void SetChannel(NetworkChannel* channel);

 protected:
  void ClearChannel() noexcept;

 private:
  NetworkChannel* channel_ = nullptr;
  LifeRef life_;
};

/// The stream channel's connection is made.
class NetworkConnectedEventArgs final : public GameEventArgsOf<NetworkConnectedEventArgs>,
                                        public NetworkChannelRef,
                                        public Trackable {
 public:
  static NetworkConnectedEventArgs* Create(NetworkChannel* channel, std::any userData);
  /// What the caller gave Connect.
  const std::any& UserData() const noexcept { return userData_; }
  void Clear() override;

 private:
  std::any userData_;
};

/// The channel was closed (by the host, the peer or an error).
class NetworkClosedEventArgs final : public GameEventArgsOf<NetworkClosedEventArgs>,
                                     public NetworkChannelRef,
                                     public Trackable {
 public:
  static NetworkClosedEventArgs* Create(NetworkChannel* channel);
  void Clear() override;
};

/// A heart beat went out and no packet came back before the next was due.
class NetworkMissHeartBeatEventArgs final : public GameEventArgsOf<NetworkMissHeartBeatEventArgs>,
                                            public NetworkChannelRef,
                                            public Trackable {
 public:
  static NetworkMissHeartBeatEventArgs* Create(NetworkChannel* channel, std::int32_t missCount);
  /// Heart beats missed in a row.
  std::int32_t MissCount() const noexcept { return missCount_; }
  void Clear() override;

 private:
  std::int32_t missCount_ = 0;
};

/// Something failed on the channel.
class NetworkErrorEventArgs final : public GameEventArgsOf<NetworkErrorEventArgs>,
                                    public NetworkChannelRef,
                                    public Trackable {
 public:
  static NetworkErrorEventArgs* Create(NetworkChannel* channel, NetworkErrorCode code,
                                       std::int32_t socketErrorCode, std::string message);
  NetworkErrorCode ErrorCode() const noexcept { return errorCode_; }
  /// The platform's socket error code; 0 when the failure is not a socket's.
  std::int32_t SocketErrorCode() const noexcept { return socketErrorCode_; }
  const std::string& ErrorMessage() const noexcept { return errorMessage_; }
  void Clear() override;

 private:
  NetworkErrorCode errorCode_ = NetworkErrorCode::Unknown;
  std::int32_t socketErrorCode_ = 0;
  std::string errorMessage_;
};

/// The channel's helper reported data of its own while decoding.
class NetworkCustomErrorEventArgs final : public GameEventArgsOf<NetworkCustomErrorEventArgs>,
                                          public NetworkChannelRef,
                                          public Trackable {
 public:
  static NetworkCustomErrorEventArgs* Create(NetworkChannel* channel, std::any customErrorData);
  const std::any& CustomErrorData() const noexcept { return customErrorData_; }
  void Clear() override;

 private:
  std::any customErrorData_;
};

}  // namespace ruvo::framework
