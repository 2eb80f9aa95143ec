#pragma once
// Offers the network service and the packet framing to scripts: Ruvo.NetworkComponent (reached
// as Ruvo.Game.Network), Ruvo.NetworkChannel, Ruvo.ServiceType, Ruvo.NetworkErrorCode, the
// channel event records, Ruvo.ProtoPacket, Ruvo.PacketHeader, Ruvo.ProtoPacketHandler,
// Ruvo.NetworkChannelHelper, Ruvo.NetworkUdpChannelHelper and Ruvo.NetworkChannelMgr.
// Registers the datagram channel kind too, so that scripts can create channels of type UDP.
//
// Enumerations pass as numbers. A message's payload is a Lua string; nil is a
// NullReferenceError. The user data given to Connect comes back in the connected event.
#include "script/bind/lua_env.h"

namespace Ruvo {

/// Registers the classes above in `env`.
void BindNetwork(ruvo::bind::LuaEnv& env);

}  // namespace Ruvo
