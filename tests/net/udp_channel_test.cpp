// The datagram channel with the datagram helper against the loopback server: one datagram is
// one packet, odd datagrams do not stop receiving, and there are no heart beats.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "framework/network/network_events.h"
#include "net/net_fixture.h"

namespace ruvo::testing {
namespace {

namespace fw = framework;
using Ruvo::Bytes;
using Ruvo::NetworkUdpChannelHelper;

// The constructor creates the channel but does not connect it, and error events are recorded in
// every test, so a test can also check that there were none.
class UdpChannelTest : public NetFixture {
 protected:
  UdpChannelTest() {
    recorder_.RecordErrors(*events_);
    helper_ = std::make_shared<NetworkUdpChannelHelper>();
    helper_->OnReceive = recorder_.Sink();
    channel_ = network_->CreateNetworkChannel("udp", fw::ServiceType::UDP, helper_);
  }
  // Connects, says hello so that the server learns the address, and waits for `count` packets.
  void ConnectAndReceive(const UdpTestServer& server, std::size_t count,
                         const std::string& ip = "127.0.0.1") {
    channel_->Connect(ip, server.Port());
    // This hello counts as one sent packet, and a server that echoes it makes it the first
    // received one.
    helper_->SendMessage(1, {'h', 'i'});
    // The wait accepts more than `count`, so surplus packets do not make it time out; callers
    // check the exact number afterwards.
    EXPECT_TRUE(PumpUntil([this, count] { return recorder_.Packets().size() >= count; }));
  }

  std::shared_ptr<NetworkUdpChannelHelper> helper_;
  fw::NetworkChannel* channel_ = nullptr;
};

TEST_F(UdpChannelTest, IsUdpWithoutHeartBeats) {
  EXPECT_EQ(channel_->GetServiceType(), fw::ServiceType::UDP);
  // Read before the test sets an interval, so this is the value the channel starts with.
  EXPECT_EQ(channel_->HeartBeatInterval(), 0.0f);
  UdpTestServer server([](UdpPeer& peer) {
    ByteVector d;
    peer.Receive(d);
  });
  channel_->Connect("127.0.0.1", server.Port());
  EXPECT_TRUE(channel_->Connected());  // usable at once
  channel_->SetHeartBeatInterval(0.5f);
  helper_->SendMessage(2, {});
  // The clock never runs, so nothing can be missed.
  Frames(5, 1.0f);
  EXPECT_EQ(channel_->MissHeartBeatCount(), 0);
  EXPECT_EQ(channel_->HeartBeatElapseSeconds(), 0.0f);
}

TEST_F(UdpChannelTest, SendingBeforeConnectIsAnError) {
  helper_->SendMessage(1, {1});
  ASSERT_TRUE(PumpUntil([this] { return !recorder_.Errors().empty(); }));
  EXPECT_EQ(recorder_.Errors()[0].code, fw::NetworkErrorCode::SendError);
  // The leading space belongs to the expected message.
  EXPECT_EQ(recorder_.Errors()[0].message, " send ipEndPoint is null for udp send");
  // The failed message must not count as sent.
  EXPECT_EQ(channel_->SentPacketCount(), 0);
}

TEST_F(UdpChannelTest, EchoesAndDeliversEachDatagramAsOnePacket) {
  UdpTestServer server([](UdpPeer& peer) {
    ByteVector hello;
    if (!peer.Receive(hello)) return;
    // The hello is returned byte for byte, so it decodes to id 1 and "hi" again.
    peer.Reply(hello);
    // The length 5 covers the id and three payload bytes; with the 4 bytes of the length itself
    // that makes 9.
    peer.Reply({0, 0, 0, 5, 0, 1, 0x0A, 0x0B, 0x0C});  // 9 bytes
    // The 6 bytes taken off are the length and the id, which makes the datagram exactly 10240
    // bytes. That size must still arrive whole; one byte more is an error in
    // OddDatagramsDoNotStopReceiving.
    ByteVector whole = Frame(3, ByteVector(10240 - 6, 0x33));
    peer.Reply(whole);
    peer.Reply(Frame(4, {}));
  });
  ConnectAndReceive(server, 4);
  ASSERT_EQ(recorder_.Packets().size(), 4u);
  EXPECT_EQ(recorder_.Packets()[0], (ReceivedPacket{1, {'h', 'i'}}));
  EXPECT_EQ(recorder_.Packets()[1], (ReceivedPacket{1, {0x0A, 0x0B, 0x0C}}));
  EXPECT_EQ(recorder_.Packets()[2].first, 3);
  EXPECT_EQ(recorder_.Packets()[2].second.size(), 10240u - 6);
  EXPECT_EQ(recorder_.Packets()[3], (ReceivedPacket{4, {}}));
  EXPECT_EQ(channel_->ReceivedPacketCount(), 4);
  // Only the hello was sent by the client.
  EXPECT_EQ(channel_->SentPacketCount(), 1);
  EXPECT_TRUE(recorder_.Errors().empty());
}

TEST_F(UdpChannelTest, AFrameOfManyMessagesGoesOutWholeAndInOrder) {
  // More than one system call's batch, queued in a single frame.
  constexpr int kMessages = 150;
  UdpTestServer server([](UdpPeer& peer) {
    for (int i = 0; i < kMessages; ++i) {
      ByteVector d;
      if (!peer.Receive(d)) return;
      peer.Reply(d);
    }
  });
  channel_->Connect("127.0.0.1", server.Port());
  // Message i has id i and i payload bytes, so a lost, swapped or merged datagram shows up as a
  // wrong id or size below. The datagrams run from 6 to 155 bytes.
  for (int i = 0; i < kMessages; ++i)
    helper_->SendMessage(static_cast<std::int16_t>(i), Bytes(static_cast<std::size_t>(i), 0x44));
  const auto want = static_cast<std::size_t>(kMessages);
  ASSERT_TRUE(PumpUntil([this, want] { return recorder_.Packets().size() >= want; }));
  for (std::size_t i = 0; i < want; ++i) {
    EXPECT_EQ(recorder_.Packets()[i].first, static_cast<std::int32_t>(i));
    EXPECT_EQ(recorder_.Packets()[i].second.size(), i);
  }
  EXPECT_EQ(channel_->SentPacketCount(), kMessages);
  EXPECT_TRUE(recorder_.Errors().empty());
}

TEST_F(UdpChannelTest, OddDatagramsDoNotStopReceiving) {
  UdpTestServer server([](UdpPeer& peer) {
    ByteVector hello;
    if (!peer.Receive(hello)) return;
    peer.Reply({});                                  // empty: nothing delivered
    peer.Reply({0x42});                              // too short for an id
    // 10235 payload bytes and the 6 bytes before them give 10241.
    peer.Reply(Frame(5, ByteVector(10240 - 5, 1)));  // 10241 bytes: would be cut
    // The claimed length is 0x7FFFFFFF, but the datagram's own size bounds the packet: after the
    // length come id 6 and one byte, and that is what must be delivered.
    peer.Reply({0x7F, 0xFF, 0xFF, 0xFF, 0x00, 0x06, 0xAB});  // claims far more than it holds
    peer.Reply(Frame(7, {7}));
  });
  ConnectAndReceive(server, 2);
  ASSERT_EQ(recorder_.Packets().size(), 2u);
  EXPECT_EQ(recorder_.Packets()[0], (ReceivedPacket{6, {0xAB}}));
  EXPECT_EQ(recorder_.Packets()[1], (ReceivedPacket{7, {7}}));
  // Waits separately for the errors, as ConnectAndReceive waits only for packets.
  ASSERT_TRUE(PumpUntil([this] { return recorder_.Errors().size() >= 2; }));
  // The one-byte datagram gives the first error and the oversized one the second. The empty
  // datagram and the false length give none.
  ASSERT_EQ(recorder_.Errors().size(), 2u);
  EXPECT_EQ(recorder_.Errors()[0].code, fw::NetworkErrorCode::DeserializePacketError);
  EXPECT_EQ(recorder_.Errors()[1].code, fw::NetworkErrorCode::ReceiveError);
  EXPECT_THAT(recorder_.Errors()[1].message, ::testing::HasSubstr("10240"));
  EXPECT_TRUE(channel_->Active());
}

TEST_F(UdpChannelTest, WorksOverIpv6AndStopsOnClose) {
  UdpTestServer server(
      [](UdpPeer& peer) {
        ByteVector hello;
        if (peer.Receive(hello)) peer.Reply(Frame(-1, {0xFF}));
      },
      true);
  ConnectAndReceive(server, 1, "::1");
  ASSERT_EQ(recorder_.Packets().size(), 1u);
  EXPECT_EQ(recorder_.Packets()[0].first, -1);
  EXPECT_EQ(channel_->GetAddressFamily(), fw::AddressFamily::IPv6);
  channel_->Close();
  EXPECT_FALSE(channel_->Active());
  EXPECT_FALSE(channel_->Connected());
}

}  // namespace
}  // namespace ruvo::testing
