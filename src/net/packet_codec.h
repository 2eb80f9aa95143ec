#pragma once
// The wire format shared by both helpers: a 4-byte big-endian signed length L (2 + payload
// length), a 2-byte big-endian signed protocol id, then the payload.
//
// Every packet sent or received passes through here, so the codec is inline: a round trip
// costs the two copies of the payload and little else.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>

#include "framework/network/network_memory_stream.h"
#include "framework/pool/reference_pool.h"
#include "net/proto_packet.h"

namespace Ruvo::PacketCodec {

/// Bytes of the header.
inline constexpr std::int32_t kHeaderLength = 4;
/// Bytes of the protocol id.
inline constexpr std::int32_t kProtoIdLength = 2;
/// Bytes in front of the payload.
inline constexpr std::size_t kFrameOverhead = kHeaderLength + kProtoIdLength;

/// Reads a big-endian signed 32-bit value from 4 bytes.
inline std::int32_t ReadInt32(const std::uint8_t* p) noexcept {
  const std::uint32_t v = (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) |
                          (std::uint32_t{p[2]} << 8) | std::uint32_t{p[3]};
  return static_cast<std::int32_t>(v);
}

/// Reads a big-endian signed 16-bit value from 2 bytes.
inline std::int16_t ReadInt16(const std::uint8_t* p) noexcept {
  return static_cast<std::int16_t>(static_cast<std::uint16_t>((p[0] << 8) | p[1]));
}

namespace detail {

[[noreturn]] void ThrowPayloadTooLong();

// The next `count` bytes of `source`, read in place (the caller has checked they are there).
inline const std::uint8_t* Take(ruvo::framework::MemoryStream& source, std::size_t count) noexcept {
  const std::uint8_t* at = source.Data() + source.Position();
  source.SetPosition(source.Position() + count);
  return at;
}

}  // namespace detail

/// Writes `packet`'s frame at the stream's position; a payload too long for the length field
/// is an ArgumentOutOfRangeError.
inline void Write(const ProtoPacket& packet, ruvo::framework::MemoryStream& destination) {
  const std::size_t payload = packet.ProtoData.size();
  if (payload > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max() - kProtoIdLength))
    [[unlikely]] detail::ThrowPayloadTooLong();
  const auto length = static_cast<std::uint32_t>(payload + kProtoIdLength);
  const auto id = static_cast<std::uint16_t>(packet.ProtoID);
  const std::uint8_t head[kFrameOverhead] = {
      static_cast<std::uint8_t>(length >> 24), static_cast<std::uint8_t>(length >> 16),
      static_cast<std::uint8_t>(length >> 8),  static_cast<std::uint8_t>(length),
      static_cast<std::uint8_t>(id >> 8),      static_cast<std::uint8_t>(id)};
  if (std::uint8_t* at = destination.TryClaim(kFrameOverhead + payload)) [[likely]] {
    std::memcpy(at, head, kFrameOverhead);
    if (payload > 0) std::memcpy(at + kFrameOverhead, packet.ProtoData.data(), payload);
    return;
  }
  // One allocation for the whole frame, not one for the header and another for the payload.
  destination.Reserve(destination.Position() + kFrameOverhead + payload);
  destination.Write(head, kFrameOverhead);
  if (payload > 0) destination.Write(packet.ProtoData.data(), payload);
}

/// The stream helper's header: the 4-byte length from a stream that holds it; null when fewer
/// bytes arrived or the length is below 2 (no packet fits). A pooled record.
inline PacketHeader* DecodeStreamHeader(ruvo::framework::MemoryStream& source) {
  if (source.Remaining() < static_cast<std::size_t>(kHeaderLength)) return nullptr;
  const std::int32_t length = ReadInt32(detail::Take(source, kHeaderLength));
  // Every packet holds at least its protocol id.
  if (length < kProtoIdLength) return nullptr;
  auto* header = ruvo::framework::ReferencePool::Acquire<PacketHeader>();
  header->PacketLength = length;
  return header;
}

/// The datagram helper's header: the first 4 bytes' length, or 0 when fewer arrived; the
/// position moves past the bytes read. A pooled record.
inline PacketHeader* DecodeDatagramHeader(ruvo::framework::MemoryStream& source) {
  auto* header = ruvo::framework::ReferencePool::Acquire<PacketHeader>();
  if (source.Remaining() >= static_cast<std::size_t>(kHeaderLength)) {
    header->PacketLength = ReadInt32(detail::Take(source, kHeaderLength));
  }
  return header;
}

/// The protocol id at the position and the rest of the stream as the payload; null when
/// fewer than 2 bytes are left. A pooled record.
inline ProtoPacket* DecodeProtoPacket(ruvo::framework::MemoryStream& source) {
  if (source.Remaining() < static_cast<std::size_t>(kProtoIdLength)) return nullptr;
  const std::int16_t id = ReadInt16(detail::Take(source, kProtoIdLength));
  auto* packet = ruvo::framework::ReferencePool::Acquire<ProtoPacket>();
  packet->ProtoID = id;
  // Copied once, straight from the stream, without zero-filling the payload first.
  const std::uint8_t* at = source.Data() + source.Position();
  packet->ProtoData.assign(at, at + source.Remaining());
  source.SetPosition(source.Length());
  return packet;
}

}  // namespace Ruvo::PacketCodec
