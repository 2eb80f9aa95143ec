/*
 * Runs the main-thread side of a channel: Update drains the link's inbox, advances the heart-beat
 * clock, then serialises the send queue, in that order. The generation number ties these steps
 * together: Connect, Close and Deactivate raise it, and inbox items stamped with another number
 * are discarded. Handlers and the helper may call back into the channel, so the loops check its
 * state again for each item. Packets travel as raw pooled pointers, so each path that drops one
 * must return it to the pool.
 */
#include "framework/network/network_channel.h"

#include <asio/ip/address.hpp>
#include <cmath>
#include <exception>
#include <utility>

#include "framework/event/event_component.h"
#include "framework/log/log.h"
#include "framework/network/network_context.h"
#include "framework/network/network_events.h"
#include "framework/pool/reference_pool.h"

namespace ruvo::framework {

NetworkChannel::NetworkChannel(std::string name, std::shared_ptr<INetworkChannelHelper> helper,
                               NetworkContext& context)
    : name_(std::move(name)),
      helper_(std::move(helper)),
      context_(context),
      link_(std::make_shared<NetworkChannelLink>(helper_.get(), kDefaultMaxPacketLength)) {
  if (!helper_) throw ruvo::NullReferenceError("Network channel helper is invalid.");
}

// An exception must not leave a destructor, so a failing Shutdown is logged. When the derived
// destructor has already called Shutdown, the call here returns at once.
NetworkChannel::~NetworkChannel() {
  try {
    Shutdown();
  } catch (const std::exception& e) {
    Log::Error("Network channel '{0}' shutdown failed: {1}", name_, e.what());
  }
}

void NetworkChannel::InitializeHelper() {
  helper_->Initialize(this);
  // Set only once Initialize has returned; if it throws, the flag stays false and Shutdown does
  // not call the helper's own Shutdown.
  helperInitialized_ = true;
}

void NetworkChannel::SetHeartBeatInterval(float seconds) {
  if (!std::isfinite(seconds) || seconds < 0.0f) {
    throw ruvo::ArgumentOutOfRangeError("Heart beat interval is invalid.");
  }
  heartBeatInterval_ = seconds;
}

void NetworkChannel::SetMaxPacketLength(std::uint32_t length) {
  if (length == 0) throw ruvo::ArgumentOutOfRangeError("Max packet length is invalid.");
  link_->SetMaxPacketLength(length);
}

void NetworkChannel::RegisterHandler(std::unique_ptr<IPacketHandler> handler) {
  if (!handler) throw ruvo::NullReferenceError("Packet handler is invalid.");
  // The id is read first because `handler` is moved from in the next statement. On a duplicate id
  // the registered handler stays and the new one is destroyed.
  const std::int32_t id = handler->Id();
  if (!handlers_.emplace(id, std::move(handler)).second) {
    throw ruvo::InvalidOperationError(
        Log::Format("Already exist packet handler '{0}' on network channel '{1}'.", id, name_));
  }
}

void NetworkChannel::Connect(const std::string& ipAddress, std::int32_t port, std::any userData) {
  if (shutDown_) {
    throw ruvo::InvalidOperationError(
        Log::Format("Network channel '{0}' is shut down.", name_));
  }
  std::error_code ec;
  const asio::ip::address address = asio::ip::make_address(ipAddress, ec);
  if (ec) throw ruvo::ArgumentError(Log::Format("IP address '{0}' is invalid.", ipAddress));
  if (port < 0 || port > 65535) {
    throw ruvo::ArgumentOutOfRangeError(Log::Format("Port '{0}' is invalid.", port));
  }
  // Comes after all the checks, so a bad address or port leaves an existing connection untouched.
  Close();
  addressFamily_ = address.is_v4() ? AddressFamily::IPv4 : AddressFamily::IPv6;
  userData_ = std::move(userData);
  missHeartBeatCount_ = 0;
  heartBeatElapse_ = 0.0f;
  heartBeatPending_ = false;
  // Reconnecting an active channel raises the number twice: from 4, Close makes it 5 and this
  // makes it 6.
  ++generation_;
  ConnectKind(address.to_string(), static_cast<std::uint16_t>(port));
}

void NetworkChannel::Send(Packet* packet) {
  if (packet == nullptr) throw ruvo::NullReferenceError("Packet is invalid.");
  if (shutDown_ || (SendRequiresConnection() && !connected_)) {
    // Send owns the packet even when it refuses it, and the release must come first because
    // RaiseError may throw.
    ReferencePool::TryRelease(packet);
    RaiseError(NetworkErrorCode::SendError, 0,
               Log::Format("Network channel '{0}' is not connected.", name_));
    return;
  }
  sendQueue_.push_back(packet);
}

void NetworkChannel::Close() {
  // Done before the active check, so packets queued on a channel that is not open are dropped too.
  DropSendQueue();
  if (!active_) return;
  // Cleared before CloseKind and Fire, so a nested Close returns early and the closed event is
  // raised once.
  active_ = false;
  connected_ = false;
  heartBeatPending_ = false;
  ++generation_;  // what the old connection still posts is dropped
  CloseKind();
  Fire(NetworkClosedEventArgs::Create(this));
}

// The quiet counterpart of Close: it drops the socket but raises no closed event and leaves the
// send queue alone.
void NetworkChannel::Deactivate() {
  if (!active_) return;
  active_ = false;
  connected_ = false;
  ++generation_;
  CloseKind();
}

void NetworkChannel::Shutdown() {
  if (shutDown_) return;
  Close();
  shutDown_ = true;
  // The link was built with a raw pointer to the helper, so it must let go before the helper is
  // released below.
  link_->DetachHelper();
  handlers_.clear();
  std::vector<NetworkInbound> rest;
  link_->TakeInbox(rest);
  for (NetworkInbound& item : rest) {
    if (item.packet) {
      link_->PacketsTaken(1);
      ReferencePool::TryRelease(item.packet);
    }
  }
  // The helper goes last: the channel's own work above may still have needed it.
  // A helper that refused this channel never took it, and may still serve another one.
  std::shared_ptr<INetworkChannelHelper> helper = std::move(helper_);
  if (helperInitialized_) helper->Shutdown();
}

void NetworkChannel::Update(float elapseSeconds, float realElapseSeconds) {
  (void)elapseSeconds;
  if (shutDown_) return;
  updating_ = true;
  hasDeferredError_ = false;
  try {
    ProcessInbox();
    if (!shutDown_) HeartBeat(realElapseSeconds);
    if (!shutDown_) ProcessSend();
  } catch (...) {
    // Reset on the way out, or a later error raised outside Update would be deferred with no
    // Update to throw it.
    updating_ = false;
    throw;
  }
  updating_ = false;
  if (hasDeferredError_) {
    hasDeferredError_ = false;
    throw NetworkException(deferredCode_, std::exchange(deferredError_, {}));
  }
}

void NetworkChannel::ProcessInbox() {
  link_->TakeInbox(inbox_);
  std::size_t i = 0;
  for (; i < inbox_.size(); ++i) {
    NetworkInbound& item = inbox_[i];
    if (item.packet) link_->PacketsTaken(1);
    // Tested per item because a handler can close or reconnect midway. With three packets of
    // generation 3, if the first one's handler calls Close, the number becomes 4 and the other two
    // are released undelivered.
    if (shutDown_ || item.generation != generation_) {
      if (item.packet) ReferencePool::TryRelease(std::exchange(item.packet, nullptr));
      continue;
    }
    switch (item.kind) {
      case NetworkInbound::Kind::Connected:
        connected_ = true;
        Fire(NetworkConnectedEventArgs::Create(this, userData_));
        break;
      case NetworkInbound::Kind::Packet:
        Deliver(std::exchange(item.packet, nullptr));
        break;
      case NetworkInbound::Kind::PeerClosed:
        Close();
        break;
      case NetworkInbound::Kind::Error:
        // Deferred so that an unhandled error cannot throw here and skip the Close below or the
        // remaining items.
        RaiseError(item.code, item.socketError, item.message, true);
        if (item.closes) Close();
        break;
      case NetworkInbound::Kind::CustomError:
        Fire(NetworkCustomErrorEventArgs::Create(this, std::move(item.custom)));
        break;
      case NetworkInbound::Kind::Deactivate:
        Deactivate();
        break;
    }
  }
  inbox_.clear();
}

void NetworkChannel::Deliver(Packet* packet) {
  PooledReference<Packet> owned(packet);
  // Any packet proves the peer alive, even one without a handler, so this precedes the lookup.
  missHeartBeatCount_ = 0;
  heartBeatPending_ = false;
  if (resetOnReceive_) heartBeatElapse_ = 0.0f;
  const auto it = handlers_.find(packet->Id());
  if (it == handlers_.end()) {
    Log::Warning("Network channel '{0}' has no handler for packet '{1}'.", name_, packet->Id());
    return;
  }
  // A failing receiver must not cost the packets behind it.
  try {
    it->second->Handle(EventSender(this), *packet);
  } catch (const std::exception& e) {
    Log::Error("Network channel '{0}' packet '{1}' handler failed: {2}", name_, packet->Id(),
               e.what());
  }
}

void NetworkChannel::HeartBeat(float realElapseSeconds) {
  if (!connected_ || !SendsHeartBeats() || heartBeatInterval_ <= 0.0f) return;
  heartBeatElapse_ += realElapseSeconds;
  if (heartBeatElapse_ < heartBeatInterval_) return;
  // Restarts from zero without carrying the excess: at an interval of 30, a single 95-second frame
  // yields one beat, not three.
  heartBeatElapse_ = 0.0f;
  // With an interval of 30 and a silent peer, the beat at 30 s sets the flag, and the one at 60 s
  // counts miss 1 and sends again.
  if (heartBeatPending_) {
    ++missHeartBeatCount_;
    Fire(NetworkMissHeartBeatEventArgs::Create(this, missHeartBeatCount_));
  }
  bool sent = false;
  try {
    sent = helper_->SendHeartBeat();
  } catch (const std::exception& e) {
    Log::Error("Network channel '{0}' heart beat failed: {1}", name_, e.what());
  }
  // A beat that failed to go out leaves the flag false, so its missing answer is not counted as a
  // miss.
  heartBeatPending_ = sent;
}

void NetworkChannel::ProcessSend() {
  if (sendQueue_.empty()) return;
  std::vector<Packet*> queue;
  // Packets queued while the helper serialises land in the emptied member and wait for the next
  // Update, and a Close meanwhile cannot release the ones being walked here.
  queue.swap(sendQueue_);
  MemoryStream stream(link_->TakeBuffer());
  std::int32_t inStream = 0;
  for (std::size_t i = 0; i < queue.size(); ++i) {
    Packet* packet = queue[i];
    if (shutDown_ || (SendRequiresConnection() && !active_)) {
      ReferencePool::TryRelease(packet);
      continue;
    }
    const std::size_t start = stream.Length();
    stream.SetPosition(start);
    bool ok = false;
    std::string error = "Serialized packet failure.";
    try {
      ok = helper_->Serialize(packet, stream);
    } catch (const std::exception& e) {
      error = e.what();
    }
    if (!ok) {
      ReferencePool::TryRelease(packet);
      // Cuts off what a failed packet wrote. If the first packet took 10 bytes and the second
      // fails after 4 more, the length returns to 10 and the third starts there.
      stream.SetLength(start);
      RaiseError(NetworkErrorCode::SerializeError, 0, error, true);
      continue;
    }
    ++inStream;
    if (!CoalescesPackets()) {
      SendKind(stream.Take(), 1);
      // Take gave the bytes away, so the next packet needs a new buffer.
      stream = MemoryStream(link_->TakeBuffer());
      inStream = 0;
    }
  }
  // The state is tested again because serialising the last packet may have closed the channel; the
  // merged bytes are then dropped.
  if (inStream > 0 && !shutDown_ && (active_ || !SendRequiresConnection())) SendKind(stream.Take(), inStream);
}

void NetworkChannel::DropSendQueue() noexcept {
  for (Packet* packet : sendQueue_) ReferencePool::TryRelease(packet);
  sendQueue_.clear();
}

void NetworkChannel::RaiseError(NetworkErrorCode code, std::int32_t socketError,
                                const std::string& message, bool defer) {
  EventComponent* events = NetworkContext::Events();
  if (events != nullptr && events->Count(NetworkErrorEventArgs::EventId()) > 0) {
    // Records name their channel with a liveness check; a borrowed sender could dangle.
    events->Fire(EventSender(), NetworkErrorEventArgs::Create(this, code, socketError, message));
    return;
  }
  // Only the first deferred error is thrown by Update; later ones in the same frame are logged.
  // Without `defer`, as in Send, the throw is immediate even during Update, so a packet handler
  // that calls Send may receive it.
  if (defer && updating_) {
    if (!hasDeferredError_) {
      hasDeferredError_ = true;
      deferredCode_ = code;
      deferredError_ = message;
    } else {
      Log::Error("Network channel '{0}' error: {1}", name_, message);
    }
    return;
  }
  throw NetworkException(code, message);
}

void NetworkChannel::Fire(GameEventArgs* record) {
  EventComponent* events = NetworkContext::Events();
  if (events == nullptr) {
    ReferencePool::TryRelease(record);
    return;
  }
  events->Fire(EventSender(), record);
}

}  // namespace ruvo::framework
