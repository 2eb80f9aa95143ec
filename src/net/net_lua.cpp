/*
 * Offers the network layer to scripts: channels, the component that creates them, their events,
 * the channel helpers and the packet types. BindNetwork is the entry point and runs the Bind
 * functions of the anonymous namespace in turn. Enumerations cross the border as plain integers,
 * with constant tables to name them, and ToServiceType checks a number on its way in. Script
 * values that travel through the framework as std::any are unpacked again by ScriptValue.
 */
#include "net/net_lua.h"

#include <any>
#include <functional>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "common/errors.h"
#include "framework/network/network_component.h"
#include "framework/network/network_events.h"
#include "net/network_channel_helper.h"
#include "net/proto_packet.h"
#include "net/udp_network_channel.h"
#include "script/bind/bind.h"
#include "script/lua_call_static.h"

namespace Ruvo {
namespace bind = ruvo::bind;
namespace fw = ruvo::framework;

namespace {

using ReceiveCallback = std::function<void(std::int32_t, const Bytes&)>;

// Tags under which the enumerations' values are offered.
struct ServiceTypeValues {};
// A type of its own rather than a shared tag, so that each of the two constant tables is
// registered under a separate C++ type.
struct NetworkErrorCodeValues {};

Bytes RequireData(std::optional<Bytes> data) {
  // Only a missing value is refused; a present but empty byte string passes and gives a packet
  // without payload data.
  if (!data) throw ruvo::NullReferenceError("ProtoData is null.");
  // The move is spelled out because *data is part of the parameter, not the parameter itself, and
  // would otherwise be copied.
  return std::move(*data);
}

// Turns a script's number into the enumeration. The check relies on UDP being the last value and
// on there being no gaps before it: -1 or UDP + 1 throws, 0 passes. A value added after UDP needs
// a new upper bound here.
fw::ServiceType ToServiceType(int type) {
  if (type < 0 || type > static_cast<int>(fw::ServiceType::UDP)) {
    throw ruvo::NotSupportedError("Not supported service type '" + std::to_string(type) + "'.");
  }
  return static_cast<fw::ServiceType>(type);
}

bind::LuaValue ScriptValue(const std::any& value) {
  // The pointer form of any_cast gives null instead of throwing when the any is empty or holds
  // another type. Data that C++ code attached therefore reads as an empty script value.
  const auto* v = std::any_cast<bind::LuaValue>(&value);
  return v ? *v : bind::LuaValue();
}

void BindEnumerations(bind::LuaEnv& env) {
  bind::Class<ServiceTypeValues>(env, "Ruvo.ServiceType")
      .Constant("Tcp", static_cast<int>(fw::ServiceType::Tcp))
      .Constant("TcpWithSyncReceive", static_cast<int>(fw::ServiceType::TcpWithSyncReceive))
      .Constant("UDP", static_cast<int>(fw::ServiceType::UDP));
  auto codes = bind::Class<NetworkErrorCodeValues>(env, "Ruvo.NetworkErrorCode");
  // Walks the codes from 0 up to and including DeserializePacketError, so they must be contiguous.
  // A code added after that one stays invisible to scripts until the bound is moved.
  for (int c = 0; c <= static_cast<int>(fw::NetworkErrorCode::DeserializePacketError); ++c) {
    codes.Constant(fw::NetworkErrorCodeName(static_cast<fw::NetworkErrorCode>(c)), c);
  }
}

void BindService(bind::LuaEnv& env) {
  using fw::NetworkChannel;
  using fw::NetworkComponent;
  // Properties with a getter alone are read-only for scripts; the heartbeat interval, the reset
  // switch and the packet length limit also have setters. ServiceType gives the same integers as
  // the Ruvo.ServiceType constants, so scripts can compare the two.
  bind::Class<NetworkChannel>(env, "Ruvo.NetworkChannel")
      .Property("Name", [](const NetworkChannel& c) { return c.Name(); })
      .Property("ServiceType", [](const NetworkChannel& c) { return static_cast<int>(c.GetServiceType()); })
      .Property("AddressFamily",
                [](const NetworkChannel& c) { return static_cast<int>(c.GetAddressFamily()); })
      .Property("Connected", &NetworkChannel::Connected)
      .Property("Active", &NetworkChannel::Active)
      .Property("SendPacketCount", &NetworkChannel::SendPacketCount)
      .Property("SentPacketCount", &NetworkChannel::SentPacketCount)
      .Property("ReceivePacketCount", &NetworkChannel::ReceivePacketCount)
      .Property("ReceivedPacketCount", &NetworkChannel::ReceivedPacketCount)
      .Property("HeartBeatInterval", &NetworkChannel::HeartBeatInterval,
                &NetworkChannel::SetHeartBeatInterval)
      .Property("HeartBeatElapseSeconds", &NetworkChannel::HeartBeatElapseSeconds)
      .Property("MissHeartBeatCount", &NetworkChannel::MissHeartBeatCount)
      .Property("ResetHeartBeatElapseSecondsWhenReceivePacket",
                &NetworkChannel::ResetHeartBeatElapseSecondsWhenReceivePacket,
                &NetworkChannel::SetResetHeartBeatElapseSecondsWhenReceivePacket)
      .Property("MaxPacketLength", &NetworkChannel::MaxPacketLength,
                &NetworkChannel::SetMaxPacketLength)
      .Method("Connect", bind::Overloads(
                             [](NetworkChannel& c, const std::string& ip, int port) {
                               c.Connect(ip, port);
                             },
                             [](NetworkChannel& c, const std::string& ip, int port,
                                bind::LuaValue userData) {
                               // The script value is stored in the any as a LuaValue, the exact
                               // type ScriptValue looks for; wrapping it in anything else would
                               // make the connected event's UserData read as empty.
                               c.Connect(ip, port, std::any(std::move(userData)));
                             }))
      .Method("Close", &NetworkChannel::Close);
  // Adds no members of its own; it names NetworkChannel as its base, which is registered just
  // above.
  bind::Class<UdpNetworkChannel, NetworkChannel>(env, "Ruvo.UdpNetworkChannel");

  bind::Class<NetworkComponent>(env, "Ruvo.NetworkComponent")
      .Property("NetworkChannelCount", &NetworkComponent::NetworkChannelCount)
      .Property("MaxPacketLength", &NetworkComponent::MaxPacketLength,
                &NetworkComponent::SetMaxPacketLength)
      .Method("HasNetworkChannel", &NetworkComponent::HasNetworkChannel)
      .Method("GetNetworkChannel", &NetworkComponent::GetNetworkChannel)
      .Method("GetAllNetworkChannels", &NetworkComponent::GetAllNetworkChannels)
      .Method("DestroyNetworkChannel", &NetworkComponent::DestroyNetworkChannel)
      .Method("CreateNetworkChannel",
              bind::Overloads(
                  [](NetworkComponent& self, const std::string& name, int type,
                     std::shared_ptr<NetworkChannelHelper> helper) {
                    // The two overloads differ only in the helper's type. ToServiceType runs
                    // before the call is entered, so an unknown number throws without a channel
                    // being created.
                    return self.CreateNetworkChannel(name, ToServiceType(type), std::move(helper));
                  },
                  [](NetworkComponent& self, const std::string& name, int type,
                     std::shared_ptr<NetworkUdpChannelHelper> helper) {
                    return self.CreateNetworkChannel(name, ToServiceType(type), std::move(helper));
                  }));
}

// Each event offers EventId as a constant of the class, so a script can name the event without
// having an instance, and Id on the object it receives.
void BindEvents(bind::LuaEnv& env) {
  bind::Class<fw::NetworkConnectedEventArgs>(env, "Ruvo.NetworkConnectedEventArgs")
      .Constant("EventId", fw::NetworkConnectedEventArgs::EventId())
      .Property("Id", [](const fw::NetworkConnectedEventArgs& e) { return e.Id(); })
      .Property("NetworkChannel", [](const fw::NetworkConnectedEventArgs& e) { return e.Channel(); })
      .Property("UserData",
                [](const fw::NetworkConnectedEventArgs& e) { return ScriptValue(e.UserData()); });
  bind::Class<fw::NetworkClosedEventArgs>(env, "Ruvo.NetworkClosedEventArgs")
      .Constant("EventId", fw::NetworkClosedEventArgs::EventId())
      .Property("Id", [](const fw::NetworkClosedEventArgs& e) { return e.Id(); })
      .Property("NetworkChannel", [](const fw::NetworkClosedEventArgs& e) { return e.Channel(); });
  bind::Class<fw::NetworkMissHeartBeatEventArgs>(env, "Ruvo.NetworkMissHeartBeatEventArgs")
      .Constant("EventId", fw::NetworkMissHeartBeatEventArgs::EventId())
      .Property("Id", [](const fw::NetworkMissHeartBeatEventArgs& e) { return e.Id(); })
      .Property("NetworkChannel",
                [](const fw::NetworkMissHeartBeatEventArgs& e) { return e.Channel(); })
      .Property("MissCount", &fw::NetworkMissHeartBeatEventArgs::MissCount);
  // ErrorCode is cast to the integers listed in Ruvo.NetworkErrorCode; SocketErrorCode is a
  // separate value and is not named by that table.
  bind::Class<fw::NetworkErrorEventArgs>(env, "Ruvo.NetworkErrorEventArgs")
      .Constant("EventId", fw::NetworkErrorEventArgs::EventId())
      .Property("Id", [](const fw::NetworkErrorEventArgs& e) { return e.Id(); })
      .Property("NetworkChannel", [](const fw::NetworkErrorEventArgs& e) { return e.Channel(); })
      .Property("ErrorCode",
                [](const fw::NetworkErrorEventArgs& e) { return static_cast<int>(e.ErrorCode()); })
      .Property("SocketErrorCode", &fw::NetworkErrorEventArgs::SocketErrorCode)
      .Property("ErrorMessage", [](const fw::NetworkErrorEventArgs& e) { return e.ErrorMessage(); });
  bind::Class<fw::NetworkCustomErrorEventArgs>(env, "Ruvo.NetworkCustomErrorEventArgs")
      .Constant("EventId", fw::NetworkCustomErrorEventArgs::EventId())
      .Property("Id", [](const fw::NetworkCustomErrorEventArgs& e) { return e.Id(); })
      .Property("NetworkChannel",
                [](const fw::NetworkCustomErrorEventArgs& e) { return e.Channel(); })
      .Property("CustomErrorData", [](const fw::NetworkCustomErrorEventArgs& e) {
        // As with UserData, only data stored as a LuaValue comes through.
        return ScriptValue(e.CustomErrorData());
      });
}

// Binds one helper class. The TCP and UDP helpers share these members by name, so one template
// serves both; a member used here must exist in each H, or the instantiation does not compile.
template <class H>
void BindHelper(bind::LuaEnv& env, const char* name) {
  // The lambdas take H itself, so it makes no difference whether a member is declared in H or in a
  // base. m_NetworkChannel has no setter, so scripts can read the channel but not replace it.
  bind::Class<H>(env, name)
      .template Constructor<>()
      .Property("OnReceive", [](H& h) -> const ReceiveCallback& { return h.OnReceive; },
                [](H& h, ReceiveCallback f) { h.OnReceive = std::move(f); })
      .Property("OnHeartBeatFunc", [](H& h) -> const bind::LuaFunction& { return h.OnHeartBeatFunc; },
                [](H& h, bind::LuaFunction f) { h.OnHeartBeatFunc = std::move(f); })
      .Property("m_NetworkChannel", [](const H& h) { return h.m_NetworkChannel; })
      .Property("PacketHeaderLength", [](const H& h) { return h.PacketHeaderLength(); })
      .Method("Initialize", [](H& h, fw::NetworkChannel* channel) { h.Initialize(channel); })
      .Method("Shutdown", [](H& h) { h.Shutdown(); })
      .Method("PrepareForConnecting", [](H& h) { h.PrepareForConnecting(); })
      .Method("SendHeartBeat", [](H& h) { return h.SendHeartBeat(); })
      .Method("OnReceivedPackage",
              [](H& h, std::int32_t protoID, const Bytes& buf) { h.OnReceivedPackage(protoID, buf); })
      .Method("SendMessage", [](H& h, std::int16_t protoID, std::optional<Bytes> data) {
        // The data is taken as an optional so that a missing value reaches RequireData and raises
        // its NullReferenceError.
        h.SendMessage(protoID, RequireData(std::move(data)));
      });
}

void BindFraming(bind::LuaEnv& env) {
  // ProtoID and ProtoData are bound as fields, while Id comes from a method and cannot be
  // assigned.
  bind::Class<ProtoPacket>(env, "Ruvo.ProtoPacket")
      .Constructor<>()
      .Field("ProtoID", &ProtoPacket::ProtoID)
      .Field("ProtoData", &ProtoPacket::ProtoData)
      .Property("Id", [](const ProtoPacket& p) { return p.Id(); });
  bind::Class<PacketHeader>(env, "Ruvo.PacketHeader")
      .Constructor<>()
      .Field("PacketLength", &PacketHeader::PacketLength);
  bind::Class<ProtoPacketHandler>(env, "Ruvo.ProtoPacketHandler")
      .Constructor<>()
      .Field("OnReceivedPackage", &ProtoPacketHandler::OnReceivedPackage)
      .Property("Id", [](const ProtoPacketHandler& h) { return h.Id(); })
      .Method("Handle", [](ProtoPacketHandler& h, bind::LuaValue, ProtoPacket& packet) {
        // Scripts call Handle with a sender and a packet. The sender is accepted to keep that
        // shape but ignored, and the handler gets a default EventSender.
        h.Handle(fw::EventSender(), packet);
      });
  BindHelper<NetworkChannelHelper>(env, "Ruvo.NetworkChannelHelper");
  BindHelper<NetworkUdpChannelHelper>(env, "Ruvo.NetworkUdpChannelHelper");
  bind::Class<NetworkChannelMgr>(env, "Ruvo.NetworkChannelMgr")
      .StaticFunction("SendMessage", [](fw::NetworkChannel* channel, std::int16_t protoID,
                                        std::optional<Bytes> bytes) {
        // RequireData runs before SendMessage is entered, so missing bytes are reported before the
        // channel is used.
        NetworkChannelMgr::SendMessage(channel, protoID, RequireData(std::move(bytes)));
      });
}

}  // namespace

void BindNetwork(bind::LuaEnv& env) {
  // Done before the classes are bound, so the registration is in place by the time a script can
  // call CreateNetworkChannel.
  UdpNetworkChannel::RegisterKind();
  BindEnumerations(env);
  BindService(env);
  BindEvents(env);
  BindFraming(env);
  // Script handlers subscribed through LuaCallStatic receive the channel events as records.
  LuaCallStatic::RegisterRecordType<fw::NetworkConnectedEventArgs>();
  // Registration goes type by type: an event class added to BindEvents needs its own line here
  // before such handlers can receive it as a record.
  LuaCallStatic::RegisterRecordType<fw::NetworkClosedEventArgs>();
  LuaCallStatic::RegisterRecordType<fw::NetworkMissHeartBeatEventArgs>();
  LuaCallStatic::RegisterRecordType<fw::NetworkErrorEventArgs>();
  LuaCallStatic::RegisterRecordType<fw::NetworkCustomErrorEventArgs>();
}

}  // namespace Ruvo
