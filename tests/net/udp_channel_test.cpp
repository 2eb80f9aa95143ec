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
using Received = std::vector<std::pair<std::int32_t, Bytes>>;

struct ErrorSeen {
  fw::NetworkErrorCode code;
  std::string message;
};

class UdpChannelTest : public NetFixture {
 protected:
  UdpChannelTest() {
    events_->Subscribe(fw::NetworkErrorEventArgs::EventId(),
                       fw::EventHandler([this](const fw::EventSender&, const fw::GameEventArgs& a) {
                         const auto& e = static_cast<const fw::NetworkErrorEventArgs&>(a);
                         errorsSeen_.push_back({e.ErrorCode(), e.ErrorMessage()});
                       }));
    helper_ = std::make_shared<NetworkUdpChannelHelper>();
    helper_->OnReceive = [this](std::int32_t id, const Bytes& buf) { received_.emplace_back(id, buf); };
    channel_ = network_->CreateNetworkChannel("udp", fw::ServiceType::UDP, helper_);
  }
  // Connects, says hello so that the server learns the address, and waits for `count` packets.
  void ConnectAndReceive(const UdpTestServer& server, std::size_t count,
                         const std::string& ip = "127.0.0.1") {
    channel_->Connect(ip, server.Port());
    helper_->SendMessage(1, {'h', 'i'});
    EXPECT_TRUE(PumpUntil([this, count] { return received_.size() >= count; }));
  }

  std::shared_ptr<NetworkUdpChannelHelper> helper_;
  fw::NetworkChannel* channel_ = nullptr;
  Received received_;
  std::vector<ErrorSeen> errorsSeen_;
};

TEST_F(UdpChannelTest, IsUdpWithoutHeartBeats) {
  EXPECT_EQ(channel_->GetServiceType(), fw::ServiceType::UDP);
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
  ASSERT_TRUE(PumpUntil([this] { return !errorsSeen_.empty(); }));
  EXPECT_EQ(errorsSeen_[0].code, fw::NetworkErrorCode::SendError);
  EXPECT_EQ(errorsSeen_[0].message, " send ipEndPoint is null for udp send");
  EXPECT_EQ(channel_->SentPacketCount(), 0);
}

TEST_F(UdpChannelTest, EchoesAndDeliversEachDatagramAsOnePacket) {
  UdpTestServer server([](UdpPeer& peer) {
    ByteVector hello;
    if (!peer.Receive(hello)) return;
    peer.Reply(hello);
    peer.Reply({0, 0, 0, 5, 0, 1, 0x0A, 0x0B, 0x0C});  // 9 bytes
    ByteVector whole = Frame(3, ByteVector(10240 - 6, 0x33));
    peer.Reply(whole);
    peer.Reply(Frame(4, {}));
  });
  ConnectAndReceive(server, 4);
  ASSERT_EQ(received_.size(), 4u);
  EXPECT_EQ(received_[0], (std::pair<std::int32_t, Bytes>{1, {'h', 'i'}}));
  EXPECT_EQ(received_[1], (std::pair<std::int32_t, Bytes>{1, {0x0A, 0x0B, 0x0C}}));
  EXPECT_EQ(received_[2].first, 3);
  EXPECT_EQ(received_[2].second.size(), 10240u - 6);
  EXPECT_EQ(received_[3], (std::pair<std::int32_t, Bytes>{4, {}}));
  EXPECT_EQ(channel_->ReceivedPacketCount(), 4);
  EXPECT_EQ(channel_->SentPacketCount(), 1);
  EXPECT_TRUE(errorsSeen_.empty());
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
  for (int i = 0; i < kMessages; ++i)
    helper_->SendMessage(static_cast<std::int16_t>(i), Bytes(static_cast<std::size_t>(i), 0x44));
  ASSERT_TRUE(PumpUntil([this] { return received_.size() >= static_cast<std::size_t>(kMessages); }));
  for (int i = 0; i < kMessages; ++i) {
    EXPECT_EQ(received_[static_cast<std::size_t>(i)].first, i);
    EXPECT_EQ(received_[static_cast<std::size_t>(i)].second.size(), static_cast<std::size_t>(i));
  }
  EXPECT_EQ(channel_->SentPacketCount(), kMessages);
  EXPECT_TRUE(errorsSeen_.empty());
}

TEST_F(UdpChannelTest, OddDatagramsDoNotStopReceiving) {
  UdpTestServer server([](UdpPeer& peer) {
    ByteVector hello;
    if (!peer.Receive(hello)) return;
    peer.Reply({});                                  // empty: nothing delivered
    peer.Reply({0x42});                              // too short for an id
    peer.Reply(Frame(5, ByteVector(10240 - 5, 1)));  // 10241 bytes: would be cut
    peer.Reply({0x7F, 0xFF, 0xFF, 0xFF, 0x00, 0x06, 0xAB});  // claims far more than it holds
    peer.Reply(Frame(7, {7}));
  });
  ConnectAndReceive(server, 2);
  ASSERT_EQ(received_.size(), 2u);
  EXPECT_EQ(received_[0], (std::pair<std::int32_t, Bytes>{6, {0xAB}}));
  EXPECT_EQ(received_[1], (std::pair<std::int32_t, Bytes>{7, {7}}));
  ASSERT_TRUE(PumpUntil([this] { return errorsSeen_.size() >= 2; }));
  ASSERT_EQ(errorsSeen_.size(), 2u);
  EXPECT_EQ(errorsSeen_[0].code, fw::NetworkErrorCode::DeserializePacketError);
  EXPECT_EQ(errorsSeen_[1].code, fw::NetworkErrorCode::ReceiveError);
  EXPECT_THAT(errorsSeen_[1].message, ::testing::HasSubstr("10240"));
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
  ASSERT_EQ(received_.size(), 1u);
  EXPECT_EQ(received_[0].first, -1);
  EXPECT_EQ(channel_->GetAddressFamily(), fw::AddressFamily::IPv6);
  channel_->Close();
  EXPECT_FALSE(channel_->Active());
  EXPECT_FALSE(channel_->Connected());
}

}  // namespace
}  // namespace ruvo::testing
