/*
 * Carries messages between scripts and a network channel. An outgoing message becomes a pooled
 * packet that is queued on the channel and framed later by Serialize. Incoming bytes pass through
 * DeserializePacketHeader and then DeserializePacket, and the packet reaches the script callback
 * through the ProtoPacketHandler that Initialize registers. The helpers hang on m_NetworkChannel,
 * so they send only between Initialize and Shutdown, and the stream helper keeps its event
 * subscriptions for the same span.
 */
#include "net/network_channel_helper.h"

#include <array>
#include <cstddef>
#include <memory>
#include <utility>

#include "common/errors.h"
#include "game/game.h"
#include "framework/event/event_component.h"
#include "framework/log/log.h"
#include "framework/network/network_events.h"
#include "framework/pool/reference_pool.h"
#include "net/packet_codec.h"

namespace Ruvo {
namespace fw = ruvo::framework;

namespace {

// Queues a pooled packet with these values on `channel`.
void QueueProtoPacket(fw::NetworkChannel& channel, std::int16_t protoID, Bytes data) {
  fw::PooledReference<ProtoPacket> packet = fw::PooledReference<ProtoPacket>::Acquire();
  // Both fields must be assigned: ProtoPacket::Clear resets nothing, so a reused packet may still
  // hold an earlier message's id and payload.
  packet->ProtoID = protoID;
  packet->ProtoData = std::move(data);
  channel.Send(packet.Detach());
}

}  // namespace


void ProtoPacketHandler::Handle(const fw::EventSender&, fw::Packet& packet) {
  // Handlers are registered by kind number, which does not prove the class, so the dynamic type is
  // checked before the fields are used.
  ProtoPacket* proto = AsProtoPacket(&packet);
  if (proto == nullptr) throw ruvo::InvalidCastError("Packet is not a ProtoPacket.");
  // The id is widened with its sign, so wire bytes FF FF arrive as -1. The payload is passed by
  // reference to the packet's own storage.
  if (OnReceivedPackage) OnReceivedPackage(proto->ProtoID, proto->ProtoData);
}

std::int32_t ProtoChannelHelperBase::PacketHeaderLength() const { return PacketCodec::kHeaderLength; }

void ProtoChannelHelperBase::RequireFree(const Channel* channel) const {
  if (channel == nullptr) throw ruvo::NullReferenceError("Network channel is invalid.");
  // Even the channel already being served is refused; Shutdown must come first.
  if (m_NetworkChannel != nullptr) {
    throw ruvo::InvalidOperationError(
        fw::Log::Format("Network channel helper is already used by network channel '{0}'.",
                        m_NetworkChannel->Name()));
  }
}

void ProtoChannelHelperBase::Initialize(Channel* channel) {
  RequireFree(channel);
  auto handler = std::make_unique<ProtoPacketHandler>();
  // The lambda holds a bare `this`, so the helper must outlive dispatch through this handler.
  // OnReceive is looked up per packet and may therefore be set after Initialize.
  handler->OnReceivedPackage = [this](std::int32_t protoID, const Bytes& buf) {
    OnReceivedPackage(protoID, buf);
  };
  channel->RegisterHandler(std::move(handler));
  // Set last, so that a throwing RegisterHandler leaves the helper free for another attempt.
  m_NetworkChannel = channel;
}

void ProtoChannelHelperBase::Shutdown() { m_NetworkChannel = nullptr; }

bool ProtoChannelHelperBase::SendHeartBeat() {
  // A function whose scripts are gone is as good as none.
  if (OnHeartBeatFunc && OnHeartBeatFunc.Valid()) OnHeartBeatFunc.Call();
  return true;
}

bool ProtoChannelHelperBase::Serialize(fw::Packet* packet, fw::MemoryStream& destination) {
  ProtoPacket* proto = AsProtoPacket(packet);
  if (proto == nullptr) throw ruvo::NullReferenceError("Packet is not a ProtoPacket.");
  PacketCodec::Write(*proto, destination);
  // Released only after Write has read the payload; the caller must not use the packet once this
  // returns.
  fw::ReferencePool::Release(proto);
  return true;
}

fw::Packet* ProtoChannelHelperBase::DeserializePacket(fw::IPacketHeader* header,
                                                      fw::MemoryStream& source,
                                                      std::any& customErrorData) {
  customErrorData.reset();
  // The payload is the rest of the stream: the channel cut a stream packet to its header's
  // length, and a datagram's own end bounds its payload (its length field is not trusted).
  fw::PooledReference<fw::IPacketHeader> owned(header);
  // With 5 bytes left, 2 become the id and 3 the payload. `owned` gives the header back on the
  // null result too.
  return PacketCodec::DecodeProtoPacket(source);
}

void ProtoChannelHelperBase::OnReceivedPackage(std::int32_t protoID, const Bytes& buf) {
  if (OnReceive) OnReceive(protoID, buf);
}

void ProtoChannelHelperBase::SendPacket(std::int16_t protoID, Bytes data) {
  // Dereferenced unchecked: both SendMessage methods test the channel for null before calling
  // this.
  QueueProtoPacket(*m_NetworkChannel, protoID, std::move(data));
}

NetworkChannelHelper::~NetworkChannelHelper() { Unsubscribe(); }

// Built anew on each call, so Unsubscribe relies on a freshly bound handler matching the one given
// to Subscribe.
std::array<std::pair<std::int32_t, fw::EventHandler>, 4> NetworkChannelHelper::WatchedEvents() {
  return {{
      {fw::NetworkClosedEventArgs::EventId(),
       fw::EventHandler::Bind<&NetworkChannelHelper::OnNetworkClosed>(this)},
      {fw::NetworkMissHeartBeatEventArgs::EventId(),
       fw::EventHandler::Bind<&NetworkChannelHelper::OnNetworkMissHeartBeat>(this)},
      {fw::NetworkErrorEventArgs::EventId(),
       fw::EventHandler::Bind<&NetworkChannelHelper::OnNetworkError>(this)},
      {fw::NetworkCustomErrorEventArgs::EventId(),
       fw::EventHandler::Bind<&NetworkChannelHelper::OnNetworkCustomError>(this)},
  }};
}

void NetworkChannelHelper::Initialize(Channel* channel) {
  fw::EventComponent* events = Game::Event();
  if (events == nullptr) throw ruvo::NullReferenceError("NetworkChannelHelper: Game.Event is not set");
  // Checked here although the base checks again: on a helper in use, the loop below would
  // subscribe the same handlers a second time.
  RequireFree(channel);
  // All or nothing: a refusal part way leaves no subscription and no channel behind.
  const auto watched = WatchedEvents();
  // Counts completed subscriptions. If the third Subscribe throws, `done` is 2 and the rollback
  // removes entries 1 and 0.
  std::size_t done = 0;
  try {
    for (; done < watched.size(); ++done) {
      events->Subscribe(watched[done].first, watched[done].second);
    }
    ProtoChannelHelperBase::Initialize(channel);
  } catch (...) {
    while (done > 0) {
      --done;
      events->Unsubscribe(watched[done].first, watched[done].second);
    }
    throw;
  }
  subscribed_ = true;
}

void NetworkChannelHelper::Shutdown() {
  Unsubscribe();
  ProtoChannelHelperBase::Shutdown();
}

void NetworkChannelHelper::Unsubscribe() noexcept {
  if (!subscribed_) return;
  // Cleared before the work, so Shutdown followed by the destructor unsubscribes only once.
  subscribed_ = false;
  fw::EventComponent* events = Game::Event();
  if (events == nullptr) return;  // the pool is gone, and its handlers with it
  try {
    for (const auto& [id, handler] : WatchedEvents()) events->Unsubscribe(id, handler);
  } catch (const std::exception& e) {
    fw::Log::Error("NetworkChannelHelper: {0}", e.what());
  }
}

fw::IPacketHeader* NetworkChannelHelper::DeserializePacketHeader(fw::MemoryStream& source,
                                                                 std::any& customErrorData) {
  customErrorData.reset();
  // A length of 2 is the smallest accepted: a protocol id with an empty payload.
  return PacketCodec::DecodeStreamHeader(source);
}

void NetworkChannelHelper::SendMessage(std::int16_t protoID, Bytes data) {
  if (m_NetworkChannel == nullptr || !m_NetworkChannel->Connected()) return;
  SendPacket(protoID, std::move(data));
}

void NetworkChannelHelper::OnNetworkClosed(const fw::EventSender&, const fw::GameEventArgs& args) {
  const auto& e = static_cast<const fw::NetworkClosedEventArgs&>(args);
  // The event pool belongs to the whole application, so events of other channels arrive here too
  // and must be ignored.
  if (m_NetworkChannel == nullptr || e.Channel() != m_NetworkChannel) return;
  fw::Log::Info("Network channel '{0}' closed.", m_NetworkChannel->Name());
}

void NetworkChannelHelper::OnNetworkMissHeartBeat(const fw::EventSender&,
                                                  const fw::GameEventArgs& args) {
  const auto& e = static_cast<const fw::NetworkMissHeartBeatEventArgs&>(args);
  if (m_NetworkChannel == nullptr || e.Channel() != m_NetworkChannel) return;
  fw::Log::Info("Network channel '{0}' miss heart beat '{1}' times.", m_NetworkChannel->Name(),
                e.MissCount());
  if (e.MissCount() < 2) return;
  m_NetworkChannel->Close();
}

void NetworkChannelHelper::OnNetworkError(const fw::EventSender&, const fw::GameEventArgs& args) {
  const auto& e = static_cast<const fw::NetworkErrorEventArgs&>(args);
  if (m_NetworkChannel == nullptr || e.Channel() != m_NetworkChannel) return;
  fw::Log::Info("Network channel '{0}' error, error code is '{1}', error message is '{2}'.",
                m_NetworkChannel->Name(), fw::NetworkErrorCodeName(e.ErrorCode()), e.ErrorMessage());
  m_NetworkChannel->Close();
}

// Deliberately without effect: a custom error is neither logged nor a reason to close the channel
// here.
void NetworkChannelHelper::OnNetworkCustomError(const fw::EventSender&, const fw::GameEventArgs&) {}

fw::IPacketHeader* NetworkUdpChannelHelper::DeserializePacketHeader(fw::MemoryStream& source,
                                                                    std::any& customErrorData) {
  customErrorData.reset();
  // A short datagram still yields a header, of length 0. Null would make UdpTransport queue a
  // Deactivate item and stop receiving, whereas a packet that fails to decode costs only an error.
  return PacketCodec::DecodeDatagramHeader(source);
}

void NetworkUdpChannelHelper::SendMessage(std::int16_t protoID, Bytes data) {
  if (m_NetworkChannel == nullptr) {
    throw ruvo::NullReferenceError("NetworkUdpChannelHelper has no network channel.");
  }
  SendPacket(protoID, std::move(data));
}

void NetworkChannelMgr::SendMessage(fw::NetworkChannel* channel, std::int16_t protoID,
                                    Bytes bytes) {
  // Applies to datagram channels as well, unlike NetworkUdpChannelHelper::SendMessage, which does
  // not ask whether the channel is connected.
  if (channel == nullptr || !channel->Connected()) return;
  QueueProtoPacket(*channel, protoID, std::move(bytes));
}

}  // namespace Ruvo
