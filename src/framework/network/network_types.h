#pragma once
// Values shared by the network service, its channels and their helpers.
#include <cstdint>
#include <string_view>

namespace ruvo::framework {

/// The kind of a network channel, chosen when it is created. The values are fixed: scripts
/// pass them as numbers.
enum class ServiceType : std::int32_t {
  Tcp = 0,                 // stream channel, received packets decoded on the network thread
  TcpWithSyncReceive = 1,  // stream channel of the same wire behaviour
  UDP = 2,                 // datagram channel; the host adds this kind
};

/// The address family of a channel's remote end.
enum class AddressFamily : std::int32_t { Unknown = 0, IPv4 = 1, IPv6 = 2 };

/// What went wrong on a channel, as its error event reports it.
enum class NetworkErrorCode : std::int32_t {
  Unknown = 0,
  AddressFamilyError = 1,
  SocketError = 2,
  ConnectError = 3,
  SendError = 4,
  ReceiveError = 5,
  SerializeError = 6,
  DeserializePacketHeaderError = 7,
  DeserializePacketError = 8,
};

/// The enumerator's name ("SocketError").
std::string_view NetworkErrorCodeName(NetworkErrorCode code) noexcept;

/// The enumerator's name ("Tcp").
std::string_view ServiceTypeName(ServiceType type) noexcept;

}  // namespace ruvo::framework
