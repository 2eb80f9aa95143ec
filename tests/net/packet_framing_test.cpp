// The wire format of both helpers, byte for byte, and their decoding of odd input.
#include <gtest/gtest.h>

#include <any>
#include <memory>
#include <vector>

#include "common/errors.h"
#include "framework/pool/reference_pool.h"
#include "net/network_channel_helper.h"
#include "net/proto_packet.h"

namespace Ruvo {
namespace {

namespace fw = ruvo::framework;

// Serialize takes over the pooled packet when it succeeds, so nothing is released here. The bytes
// are copied out because the stream ends with this function.
Bytes Serialized(ProtoChannelHelperBase& helper, std::int16_t id, Bytes payload) {
  auto* packet = fw::ReferencePool::Acquire<ProtoPacket>();
  packet->ProtoID = id;
  packet->ProtoData = std::move(payload);
  fw::MemoryStream stream;
  EXPECT_TRUE(helper.Serialize(packet, stream));
  return Bytes(stream.Data(), stream.Data() + stream.Length());
}

// Decodes `bytes` as the stream channel does: the header from the first 4 bytes, the body
// from the rest.
std::unique_ptr<ProtoPacket, void (*)(ProtoPacket*)> StreamDecode(const Bytes& bytes) {
  NetworkChannelHelper helper;
  std::any custom;
  fw::MemoryStream head(bytes.data(), 4);
  fw::IPacketHeader* header = helper.DeserializePacketHeader(head, custom);
  EXPECT_NE(header, nullptr);
  // The length counts what follows the 4-byte header, so callers must pass one whole frame with a
  // matching length field.
  EXPECT_EQ(header->Length(), static_cast<std::int32_t>(bytes.size() - 4));
  fw::MemoryStream body(bytes.data() + 4, bytes.size() - 4);
  // Decoding the body also gives the header back to the pool, so it must not be released again
  // here.
  auto* packet = static_cast<ProtoPacket*>(helper.DeserializePacket(header, body, custom));
  EXPECT_FALSE(custom.has_value());
  // The packet belongs to the pool, so the deleter releases it instead of deleting it; a null
  // packet never reaches the deleter.
  return {packet, [](ProtoPacket* p) { fw::ReferencePool::Release(p); }};
}

TEST(PacketFramingTest, SerializeWritesTheFrameExactly) {
  struct Case {
    std::int16_t id;
    Bytes payload;
    Bytes wire;
  };
  // An empty wire entry marks the case whose expected bytes are built in the loop.
  const Case cases[] = {
      {1, {0x0A, 0x0B, 0x0C}, {0, 0, 0, 5, 0x00, 0x01, 0x0A, 0x0B, 0x0C}},
      {-2, {}, {0, 0, 0, 2, 0xFF, 0xFE}},
      {-32768, {0x7F}, {0, 0, 0, 3, 0x80, 0x00, 0x7F}},
      {0x1234, Bytes(300, 0xEE), {}},
  };
  for (const Case& c : cases) {
    NetworkChannelHelper stream;
    NetworkUdpChannelHelper datagram;
    Bytes expected = c.wire;
    if (expected.empty()) {  // 300 bytes: the length crosses a byte boundary
      // 300 payload bytes plus 2 for the id make 302, which is 0x012E, so the third length byte is
      // used too.
      expected = {0, 0, 0x01, 0x2E, 0x12, 0x34};
      expected.insert(expected.end(), c.payload.begin(), c.payload.end());
    }
    // Both helpers must produce the same bytes; they differ only in how they decode.
    EXPECT_EQ(Serialized(stream, c.id, c.payload), expected) << c.id;
    EXPECT_EQ(Serialized(datagram, c.id, c.payload), expected) << c.id;
  }
}

TEST(PacketFramingTest, SerializeReturnsThePacketToThePool) {
  NetworkChannelHelper helper;
  const auto before = fw::ReferencePool::GetInfo<ProtoPacket>();
  Serialized(helper, 7, {1, 2});
  const auto after = fw::ReferencePool::GetInfo<ProtoPacket>();
  // Serialized acquires one packet and the helper releases it, so the number in use is unchanged
  // while the release count grows by one.
  EXPECT_EQ(after.usingCount, before.usingCount);
  EXPECT_EQ(after.releaseCount, before.releaseCount + 1);
}

// A packet of a foreign type, used to provoke the type checks in the helper and the handler.
class OtherPacket final : public fw::Packet {
 public:
  std::int32_t Id() const override { return 9; }
  void Clear() override {}
};

TEST(PacketFramingTest, SerializeRefusesAnotherPacketKindAndKeepsIt) {
  NetworkChannelHelper helper;
  auto* other = fw::ReferencePool::Acquire<OtherPacket>();
  fw::MemoryStream stream;
  // The refusal must come before anything is written and without releasing the packet, otherwise
  // the caller's Release below would be a second one.
  EXPECT_THROW(helper.Serialize(other, stream), ruvo::NullReferenceError);
  EXPECT_EQ(stream.Length(), 0u);
  fw::ReferencePool::Release(other);  // still the caller's
}

TEST(PacketFramingTest, StreamDecodingSignExtendsTheProtocolId) {
  const auto packet = StreamDecode({0, 0, 0, 3, 0x80, 0x00, 0x7F});
  ASSERT_NE(packet, nullptr);
  // The id bytes 80 00 are 32768 when read unsigned; as a signed 16-bit value they give -32768.
  EXPECT_EQ(packet->ProtoID, -32768);
  EXPECT_EQ(packet->ProtoData, Bytes{0x7F});
}

// Two is the smallest valid length: the body holds the id and nothing else.
TEST(PacketFramingTest, LengthTwoGivesAnEmptyPayload) {
  const auto packet = StreamDecode({0, 0, 0, 2, 0x00, 0x05});
  ASSERT_NE(packet, nullptr);
  EXPECT_EQ(packet->ProtoID, 5);
  EXPECT_TRUE(packet->ProtoData.empty());
}

TEST(PacketFramingTest, StreamHeaderBelowTwoIsNoHeader) {
  // Negative lengths, "GET " and TLS records are refused by the channel's cap; below 2 no
  // packet fits at all.
  for (const Bytes& head : {Bytes{0, 0, 0, 0}, Bytes{0, 0, 0, 1}, Bytes{0xFF, 0xFF, 0xFF, 0xFF},
                            Bytes{0x80, 0, 0, 0}}) {
    NetworkChannelHelper helper;
    std::any custom;
    fw::MemoryStream stream(head);
    // The length is read as signed, so FF FF FF FF is -1 and falls below 2; read unsigned, it
    // would pass this lower limit as a huge value.
    EXPECT_EQ(helper.DeserializePacketHeader(stream, custom), nullptr);
  }
}

TEST(PacketFramingTest, StreamHeaderKeepsLargeLengthsForTheChannelToJudge) {
  NetworkChannelHelper helper;
  std::any custom;
  fw::MemoryStream stream(Bytes{'G', 'E', 'T', ' '});
  fw::IPacketHeader* header = helper.DeserializePacketHeader(stream, custom);
  ASSERT_NE(header, nullptr);
  // The four characters are the bytes 47 45 54 20, and 0x47455420 is 1195725856.
  EXPECT_EQ(header->Length(), 1195725856);
  // No body is decoded here to consume the header, so the test has to release it.
  fw::ReferencePool::Release(header);
}

TEST(PacketFramingTest, StreamDecodingReturnsTheHeaderToThePool) {
  const auto before = fw::ReferencePool::GetInfo<PacketHeader>();
  StreamDecode({0, 0, 0, 2, 0, 1});
  EXPECT_EQ(fw::ReferencePool::GetInfo<PacketHeader>().usingCount, before.usingCount);
}

// One datagram with its expected outcome: the length its header reports, and whether a packet
// results. The id and payload are compared only when one does.
struct DatagramCase {
  const char* name;
  Bytes datagram;
  std::int32_t headerLength;
  bool decodes;
  std::int16_t id;
  Bytes payload;
};

TEST(PacketFramingTest, DatagramDecoding) {
  const DatagramCase cases[] = {
      {"nine bytes", {0, 0, 0, 5, 0, 1, 0x0A, 0x0B, 0x0C}, 5, true, 1, {0x0A, 0x0B, 0x0C}},
      // The length field is not trusted: the payload runs to the datagram's end.
      {"claims more", {0, 0, 0, 50, 0, 2, 0x01}, 50, true, 2, {0x01}},
      {"claims less", {0, 0, 0, 2, 0, 3, 0x01, 0x02}, 2, true, 3, {0x01, 0x02}},
      {"header and id only", {0, 0, 0, 2, 0xFF, 0xFF}, 2, true, -1, {}},
      // Shorter than a header: length 0, and the id is read from the start.
      {"three bytes", {0x00, 0x07, 0x09}, 0, true, 7, {0x09}},
      {"one byte", {0x01}, 0, false, 0, {}},
      {"header only", {0, 0, 0, 2}, 2, false, 0, {}},
      {"five bytes", {0, 0, 0, 2, 0x01}, 2, false, 0, {}},
  };
  for (const DatagramCase& c : cases) {
    NetworkUdpChannelHelper helper;
    std::any custom;
    // Header and body are read from this one stream, so the position left by the header decides
    // where the id starts. For the three-byte datagram it must still be at the start: 00 07 gives
    // id 7 and 09 is the payload.
    fw::MemoryStream stream(c.datagram);
    fw::IPacketHeader* header = helper.DeserializePacketHeader(stream, custom);
    ASSERT_NE(header, nullptr) << c.name;
    EXPECT_EQ(header->Length(), c.headerLength) << c.name;
    // Counted while the decoded header is still in use, so one less afterwards shows that it was
    // returned, even for datagrams that give no packet.
    const auto headersBefore = fw::ReferencePool::GetInfo<PacketHeader>().usingCount;
    auto* packet = static_cast<ProtoPacket*>(helper.DeserializePacket(header, stream, custom));
    EXPECT_EQ(fw::ReferencePool::GetInfo<PacketHeader>().usingCount, headersBefore - 1) << c.name;
    ASSERT_EQ(packet != nullptr, c.decodes) << c.name;
    if (packet == nullptr) continue;
    EXPECT_EQ(packet->ProtoID, c.id) << c.name;
    EXPECT_EQ(packet->ProtoData, c.payload) << c.name;
    // The payload takes all remaining bytes, whatever the length field claimed.
    EXPECT_EQ(stream.Remaining(), 0u) << c.name;
    fw::ReferencePool::Release(packet);
  }
}

TEST(PacketFramingTest, HandlerAndHelperPassPacketsOn) {
  NetworkUdpChannelHelper helper;
  std::vector<std::pair<std::int32_t, Bytes>> got;
  helper.OnReceivedPackage(1, {2});  // no callback: dropped silently
  helper.OnReceive = [&got](std::int32_t id, const Bytes& buf) { got.emplace_back(id, buf); };
  ProtoPacketHandler handler;
  EXPECT_EQ(handler.Id(), 1);
  // Links the two stages: Handle calls this callback, which passes the packet to the helper, which
  // calls OnReceive.
  handler.OnReceivedPackage = [&helper](std::int32_t id, const Bytes& buf) {
    helper.OnReceivedPackage(id, buf);
  };
  ProtoPacket packet;
  packet.ProtoID = -3;
  packet.ProtoData = {9, 8};
  handler.Handle(fw::EventSender(), packet);
  // Exactly one entry shows that the call made before OnReceive was set was not kept for later
  // delivery.
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].first, -3);
  EXPECT_EQ(got[0].second, (Bytes{9, 8}));
  OtherPacket other;
  // The handler reports a foreign packet as a bad cast, whereas Serialize raises a null reference
  // error for the same type.
  EXPECT_THROW(handler.Handle(fw::EventSender(), other), ruvo::InvalidCastError);
}

TEST(PacketFramingTest, HeartBeatCountsAsSentWithoutAFunction) {
  NetworkChannelHelper helper;
  // Neither a channel nor a heart beat function is set, yet the call must report success.
  EXPECT_TRUE(helper.SendHeartBeat());
  // Only the length field counts as the header; the two id bytes belong to the body.
  EXPECT_EQ(helper.PacketHeaderLength(), 4);
}

}  // namespace
}  // namespace Ruvo
