// Fuzz target of the header and packet decoders behind both helpers: any bytes must decode
// or be refused without reading past them, and whatever decodes must frame back to the same
// bytes.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "framework/pool/reference_pool.h"
#include "net/packet_codec.h"

namespace {

namespace fw = ruvo::framework;
namespace codec = Ruvo::PacketCodec;

void Require(bool condition) {
  if (!condition) std::abort();
}

// Frames `packet` again (releasing it) and checks the id and payload against `source`.
void CheckRoundTrip(Ruvo::ProtoPacket* packet, const std::uint8_t* source, std::size_t size) {
  fw::MemoryStream out;
  codec::Write(*packet, out);
  fw::ReferencePool::Release(packet);
  Require(out.Length() == size + 4);
  Require(codec::ReadInt32(out.Data()) == static_cast<std::int32_t>(size));
  Require(std::memcmp(out.Data() + 4, source, size) == 0);
}

// As the stream channel decodes: a header from 4 bytes, then a body of its length.
void Stream(const std::uint8_t* data, std::size_t size) {
  fw::MemoryStream head = fw::MemoryStream::View(data, std::min<std::size_t>(size, 4));
  Ruvo::PacketHeader* header = codec::DecodeStreamHeader(head);
  if (header == nullptr) return;
  Require(size >= 4 && header->PacketLength >= 2);
  const std::size_t body =
      std::min<std::size_t>(size - 4, static_cast<std::size_t>(header->PacketLength));
  fw::ReferencePool::Release(header);
  fw::MemoryStream bodyStream = fw::MemoryStream::View(data + 4, body);
  Ruvo::ProtoPacket* packet = codec::DecodeProtoPacket(bodyStream);
  if (packet == nullptr) {
    Require(body < 2);
    return;
  }
  Require(packet->ProtoData.size() == body - 2 && bodyStream.Remaining() == 0);
  CheckRoundTrip(packet, data + 4, body);
}

// As the datagram channel decodes: the whole datagram.
void Datagram(const std::uint8_t* data, std::size_t size) {
  fw::MemoryStream stream = fw::MemoryStream::View(data, size);
  Ruvo::PacketHeader* header = codec::DecodeDatagramHeader(stream);
  Require(header != nullptr);
  const std::size_t start = stream.Position();
  Require(start == (size >= 4 ? 4u : 0u));
  Require(size >= 4 || header->PacketLength == 0);
  fw::ReferencePool::Release(header);
  Ruvo::ProtoPacket* packet = codec::DecodeProtoPacket(stream);
  if (packet == nullptr) {
    Require(size - start < 2);
    return;
  }
  Require(packet->ProtoData.size() == size - start - 2 && stream.Remaining() == 0);
  CheckRoundTrip(packet, data + start, size - start);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Stream(data, size);
  Datagram(data, size);
  return 0;
}
