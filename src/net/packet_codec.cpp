#include "net/packet_codec.h"

#include <limits>

#include "common/errors.h"
#include "framework/reference_pool.h"

namespace Ruvo::PacketCodec {

namespace {

// The next `count` bytes of `source`, read in place (the caller has checked they are there).
const std::uint8_t* Take(ruvo::framework::MemoryStream& source, std::int32_t count) noexcept {
  const std::uint8_t* at = source.Data() + source.Position();
  source.SetPosition(source.Position() + static_cast<std::size_t>(count));
  return at;
}

}  // namespace

void Write(const ProtoPacket& packet, ruvo::framework::MemoryStream& destination) {
  const std::size_t payload = packet.ProtoData.size();
  if (payload > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max() - kProtoIdLength)) {
    throw ruvo::ArgumentOutOfRangeError("Packet payload is too long.");
  }
  const auto length = static_cast<std::uint32_t>(payload + kProtoIdLength);
  const auto id = static_cast<std::uint16_t>(packet.ProtoID);
  const std::uint8_t head[6] = {
      static_cast<std::uint8_t>(length >> 24), static_cast<std::uint8_t>(length >> 16),
      static_cast<std::uint8_t>(length >> 8),  static_cast<std::uint8_t>(length),
      static_cast<std::uint8_t>(id >> 8),      static_cast<std::uint8_t>(id)};
  // One allocation for the whole frame, not one for the header and another for the payload.
  destination.Reserve(destination.Position() + sizeof head + payload);
  destination.Write(head, sizeof head);
  if (payload > 0) destination.Write(packet.ProtoData.data(), payload);
}

PacketHeader* DecodeStreamHeader(ruvo::framework::MemoryStream& source) {
  if (source.Remaining() < static_cast<std::size_t>(kHeaderLength)) return nullptr;
  const std::int32_t length = ReadInt32(Take(source, kHeaderLength));
  // Every packet holds at least its protocol id.
  if (length < kProtoIdLength) return nullptr;
  auto* header = ruvo::framework::ReferencePool::Acquire<PacketHeader>();
  header->PacketLength = length;
  return header;
}

PacketHeader* DecodeDatagramHeader(ruvo::framework::MemoryStream& source) {
  auto* header = ruvo::framework::ReferencePool::Acquire<PacketHeader>();
  if (source.Remaining() >= static_cast<std::size_t>(kHeaderLength)) {
    header->PacketLength = ReadInt32(Take(source, kHeaderLength));
  }
  return header;
}

ProtoPacket* DecodeProtoPacket(ruvo::framework::MemoryStream& source) {
  if (source.Remaining() < static_cast<std::size_t>(kProtoIdLength)) return nullptr;
  const std::int16_t id = ReadInt16(Take(source, kProtoIdLength));
  auto* packet = ruvo::framework::ReferencePool::Acquire<ProtoPacket>();
  packet->ProtoID = id;
  // Copied once, straight from the stream, without zero-filling the payload first.
  const std::uint8_t* at = source.Data() + source.Position();
  packet->ProtoData.assign(at, at + source.Remaining());
  source.SetPosition(source.Length());
  return packet;
}

std::int32_t ReadInt32(const std::uint8_t* p) noexcept {
  const std::uint32_t v = (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) |
                          (std::uint32_t{p[2]} << 8) | std::uint32_t{p[3]};
  return static_cast<std::int32_t>(v);
}

std::int16_t ReadInt16(const std::uint8_t* p) noexcept {
  return static_cast<std::int16_t>(static_cast<std::uint16_t>((p[0] << 8) | p[1]));
}

}  // namespace Ruvo::PacketCodec
