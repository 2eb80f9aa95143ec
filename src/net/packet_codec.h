#pragma once
// The wire format shared by both helpers: a 4-byte big-endian signed length L (2 + payload
// length), a 2-byte big-endian signed protocol id, then the payload.
#include <cstddef>
#include <cstdint>

#include "framework/network_memory_stream.h"
#include "net/proto_packet.h"

namespace Ruvo::PacketCodec {

/// Bytes of the header.
inline constexpr std::int32_t kHeaderLength = 4;
/// Bytes of the protocol id.
inline constexpr std::int32_t kProtoIdLength = 2;

/// Writes `packet`'s frame at the stream's position; a payload too long for the length field
/// is an ArgumentOutOfRangeError.
void Write(const ProtoPacket& packet, ruvo::framework::MemoryStream& destination);
/// The stream helper's header: the 4-byte length from a stream that holds it; null when fewer
/// bytes arrived or the length is below 2 (no packet fits). A pooled record.
PacketHeader* DecodeStreamHeader(ruvo::framework::MemoryStream& source);
/// The datagram helper's header: the first 4 bytes' length, or 0 when fewer arrived; the
/// position moves past the bytes read. A pooled record.
PacketHeader* DecodeDatagramHeader(ruvo::framework::MemoryStream& source);
/// The protocol id at the position and the rest of the stream as the payload; null when
/// fewer than 2 bytes are left. A pooled record.
ProtoPacket* DecodeProtoPacket(ruvo::framework::MemoryStream& source);

/// Reads a big-endian signed 32-bit value from 4 bytes.
std::int32_t ReadInt32(const std::uint8_t* p) noexcept;
/// Reads a big-endian signed 16-bit value from 2 bytes.
std::int16_t ReadInt16(const std::uint8_t* p) noexcept;

}  // namespace Ruvo::PacketCodec
