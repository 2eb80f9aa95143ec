#include "net/network_channel_helper.h"

#include <memory>
#include <utility>

#include "common/errors.h"
#include "core/game.h"
#include "framework/event_component.h"
#include "framework/log.h"
#include "framework/network_events.h"
#include "framework/reference_pool.h"
#include "net/packet_codec.h"

namespace Ruvo {
namespace fw = ruvo::framework;


void ProtoPacketHandler::Handle(const fw::EventSender&, fw::Packet& packet) {
  ProtoPacket* proto = AsProtoPacket(&packet);
  if (proto == nullptr) throw ruvo::InvalidCastError("Packet is not a ProtoPacket.");
  if (OnReceivedPackage) OnReceivedPackage(proto->ProtoID, proto->ProtoData);
}

std::int32_t ProtoChannelHelperBase::PacketHeaderLength() const { return PacketCodec::kHeaderLength; }

void ProtoChannelHelperBase::Initialize(Channel* channel) {
  if (channel == nullptr) throw ruvo::NullReferenceError("Network channel is invalid.");
  auto handler = std::make_unique<ProtoPacketHandler>();
  handler->OnReceivedPackage = [this](std::int32_t protoID, const Bytes& buf) {
    OnReceivedPackage(protoID, buf);
  };
  channel->RegisterHandler(std::move(handler));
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
  fw::ReferencePool::Release(proto);
  return true;
}

void ProtoChannelHelperBase::OnReceivedPackage(std::int32_t protoID, const Bytes& buf) {
  if (OnReceive) OnReceive(protoID, buf);
}

void ProtoChannelHelperBase::SendPacket(std::int16_t protoID, Bytes data) {
  fw::PooledReference<ProtoPacket> packet = fw::PooledReference<ProtoPacket>::Acquire();
  packet->ProtoID = protoID;
  packet->ProtoData = std::move(data);
  m_NetworkChannel->Send(packet.Detach());
}

NetworkChannelHelper::~NetworkChannelHelper() { Unsubscribe(); }

void NetworkChannelHelper::Initialize(Channel* channel) {
  fw::EventComponent* events = Game::Event();
  if (events == nullptr) throw ruvo::NullReferenceError("NetworkChannelHelper: Game.Event is not set");
  ProtoChannelHelperBase::Initialize(channel);
  events->Subscribe(fw::NetworkClosedEventArgs::EventId(),
                    fw::EventHandler::Bind<&NetworkChannelHelper::OnNetworkClosed>(this));
  events->Subscribe(fw::NetworkMissHeartBeatEventArgs::EventId(),
                    fw::EventHandler::Bind<&NetworkChannelHelper::OnNetworkMissHeartBeat>(this));
  events->Subscribe(fw::NetworkErrorEventArgs::EventId(),
                    fw::EventHandler::Bind<&NetworkChannelHelper::OnNetworkError>(this));
  events->Subscribe(fw::NetworkCustomErrorEventArgs::EventId(),
                    fw::EventHandler::Bind<&NetworkChannelHelper::OnNetworkCustomError>(this));
  subscribed_ = true;
}

void NetworkChannelHelper::Shutdown() {
  Unsubscribe();
  ProtoChannelHelperBase::Shutdown();
}

void NetworkChannelHelper::Unsubscribe() noexcept {
  if (!subscribed_) return;
  subscribed_ = false;
  fw::EventComponent* events = Game::Event();
  if (events == nullptr) return;  // the pool is gone, and its handlers with it
  try {
    events->Unsubscribe(fw::NetworkClosedEventArgs::EventId(),
                        fw::EventHandler::Bind<&NetworkChannelHelper::OnNetworkClosed>(this));
    events->Unsubscribe(fw::NetworkMissHeartBeatEventArgs::EventId(),
                        fw::EventHandler::Bind<&NetworkChannelHelper::OnNetworkMissHeartBeat>(this));
    events->Unsubscribe(fw::NetworkErrorEventArgs::EventId(),
                        fw::EventHandler::Bind<&NetworkChannelHelper::OnNetworkError>(this));
    events->Unsubscribe(fw::NetworkCustomErrorEventArgs::EventId(),
                        fw::EventHandler::Bind<&NetworkChannelHelper::OnNetworkCustomError>(this));
  } catch (const std::exception& e) {
    fw::Log::Error("NetworkChannelHelper: {0}", e.what());
  }
}

fw::IPacketHeader* NetworkChannelHelper::DeserializePacketHeader(fw::MemoryStream& source,
                                                                 std::any& customErrorData) {
  customErrorData.reset();
  return PacketCodec::DecodeStreamHeader(source);
}

fw::Packet* NetworkChannelHelper::DeserializePacket(fw::IPacketHeader* header,
                                                    fw::MemoryStream& source,
                                                    std::any& customErrorData) {
  customErrorData.reset();
  fw::PooledReference<fw::IPacketHeader> owned(header);
  return PacketCodec::DecodeProtoPacket(source);
}

void NetworkChannelHelper::SendMessage(std::int16_t protoID, Bytes data) {
  if (m_NetworkChannel == nullptr || !m_NetworkChannel->Connected()) return;
  SendPacket(protoID, std::move(data));
}

void NetworkChannelHelper::OnNetworkClosed(const fw::EventSender&, const fw::GameEventArgs& args) {
  const auto& e = static_cast<const fw::NetworkClosedEventArgs&>(args);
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

void NetworkChannelHelper::OnNetworkCustomError(const fw::EventSender&, const fw::GameEventArgs&) {}

fw::IPacketHeader* NetworkUdpChannelHelper::DeserializePacketHeader(fw::MemoryStream& source,
                                                                    std::any& customErrorData) {
  customErrorData.reset();
  return PacketCodec::DecodeDatagramHeader(source);
}

fw::Packet* NetworkUdpChannelHelper::DeserializePacket(fw::IPacketHeader* header,
                                                       fw::MemoryStream& source,
                                                       std::any& customErrorData) {
  customErrorData.reset();
  // The length field is not trusted: the datagram's own end bounds the payload.
  fw::PooledReference<fw::IPacketHeader> owned(header);
  return PacketCodec::DecodeProtoPacket(source);
}

void NetworkUdpChannelHelper::SendMessage(std::int16_t protoID, Bytes data) {
  if (m_NetworkChannel == nullptr) {
    throw ruvo::NullReferenceError("NetworkUdpChannelHelper has no network channel.");
  }
  SendPacket(protoID, std::move(data));
}

void NetworkChannelMgr::SendMessage(fw::NetworkChannel* channel, std::int16_t protoID,
                                    Bytes bytes) {
  if (channel == nullptr || !channel->Connected()) return;
  fw::PooledReference<ProtoPacket> packet = fw::PooledReference<ProtoPacket>::Acquire();
  packet->ProtoID = protoID;
  packet->ProtoData = std::move(bytes);
  channel->Send(packet.Detach());
}

}  // namespace Ruvo
