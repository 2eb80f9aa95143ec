// The stream channel with the stream helper against the loopback server: framing across
// reads, bad headers, the peer's close, heart beats and the events the helper reacts to.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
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
using Ruvo::NetworkChannelHelper;

// NetFixture supplies network_, events_, log_, errors_ and recorder_. The helper and the channel
// exist only after Open, so each test calls it first or, as one does, creates a channel of its
// own.
class TcpChannelTest : public NetFixture {
 protected:
  // A stream channel whose helper records what it receives; connected when `server` is given.
  fw::NetworkChannel* Open(const TcpTestServer* server, const std::string& ip = "127.0.0.1") {
    // Each call replaces helper_ and channel_, so a test that opens "game" twice has to destroy
    // the first channel before it opens the second.
    helper_ = std::make_shared<NetworkChannelHelper>();
    helper_->OnReceive = recorder_.Sink();
    channel_ = network_->CreateNetworkChannel("game", fw::ServiceType::Tcp, helper_);
    // Without a server the channel stays unconnected and the test connects by itself. Tests whose
    // peer leaves at once do this, since a short connection could be over before a wait for
    // Connected() saw it.
    if (server != nullptr) {
      channel_->Connect(ip, server->Port());
      // EXPECT is used here because ASSERT returns without a value and does not compile in a
      // function that returns a pointer.
      EXPECT_TRUE(PumpUntil([this] { return channel_->Connected(); }));
    }
    return channel_;
  }
  // Tests wait for this line rather than for Connected() to be false, which is also the case
  // before the connection is made.
  bool ClosedLogged() const { return log_.Has(fw::LogLevel::Info, "Network channel 'game' closed."); }

  std::shared_ptr<NetworkChannelHelper> helper_;
  fw::NetworkChannel* channel_ = nullptr;
};

// The three messages cover a normal payload, a negative id with an empty payload, and a payload of
// 5000 bytes. They are sent back to back and must come back in the same order.
TEST_F(TcpChannelTest, EchoesMessagesAndCountsThem) {
  TcpTestServer server([](TcpPeer& peer) {
    std::int16_t id = 0;
    ByteVector payload;
    while (peer.ReadFrame(id, payload)) {
      if (!peer.Write(Frame(id, payload))) return;
    }
  });
  Open(&server);
  EXPECT_EQ(channel_->GetServiceType(), fw::ServiceType::Tcp);
  EXPECT_EQ(channel_->GetAddressFamily(), fw::AddressFamily::IPv4);
  helper_->SendMessage(1, {0x0A, 0x0B, 0x0C});
  helper_->SendMessage(-2, {});
  // This message goes through the manager with the channel, the other two through the helper; both
  // routes must keep the common order.
  Ruvo::NetworkChannelMgr::SendMessage(channel_, 300, Bytes(5000, 0x5A));
  ASSERT_TRUE(PumpUntil([this] { return recorder_.Packets().size() == 3; }));
  EXPECT_EQ(recorder_.Packets()[0], (ReceivedPacket{1, {0x0A, 0x0B, 0x0C}}));
  EXPECT_EQ(recorder_.Packets()[1], (ReceivedPacket{-2, {}}));
  EXPECT_EQ(recorder_.Packets()[2], (ReceivedPacket{300, Bytes(5000, 0x5A)}));
  EXPECT_EQ(channel_->SentPacketCount(), 3);
  EXPECT_EQ(channel_->ReceivedPacketCount(), 3);
  // ReceivePacketCount and ReceivedPacketCount are different counters: after delivery the first is
  // back at 0 while the second stands at 3.
  EXPECT_EQ(channel_->ReceivePacketCount(), 0);
}

TEST_F(TcpChannelTest, ConnectsOverIpv6) {
  // The handler returns right after its write, so the test waits for the packet itself and not for
  // a connected state.
  TcpTestServer server([](TcpPeer& peer) { peer.Write(Frame(4, {1})); }, true);
  Open(nullptr)->Connect("::1", server.Port());
  EXPECT_EQ(channel_->GetAddressFamily(), fw::AddressFamily::IPv6);
  ASSERT_TRUE(PumpUntil([this] { return !recorder_.Packets().empty(); }));
  EXPECT_EQ(recorder_.Packets()[0].first, 4);
}

TEST_F(TcpChannelTest, ReassemblesFragmentsAndSplitsMergedFrames) {
  TcpTestServer server([](TcpPeer& peer) {
    // A frame is a 4-byte length, a 2-byte id and the payload, so this one has 4 + 2 + 3 = 9
    // bytes. Written singly, both the length and the body can arrive in pieces.
    peer.WriteByteByByte(Frame(7, {1, 2, 3}));
    // 7 bytes and 6 bytes go out in one write of 13. The channel has to stop at the end of the
    // first frame and keep the rest as the start of the next one.
    ByteVector two = Frame(8, {4});
    const ByteVector second = Frame(-9, {});
    two.insert(two.end(), second.begin(), second.end());
    peer.Write(two);
    std::uint8_t wait = 0;
    peer.ReadExactly(&wait, 1);  // stay open until the client goes
  });
  Open(&server);
  ASSERT_TRUE(PumpUntil([this] { return recorder_.Packets().size() == 3; }));
  EXPECT_EQ(recorder_.Packets()[0], (ReceivedPacket{7, {1, 2, 3}}));
  EXPECT_EQ(recorder_.Packets()[1], (ReceivedPacket{8, {4}}));
  EXPECT_EQ(recorder_.Packets()[2], (ReceivedPacket{-9, {}}));
  EXPECT_TRUE(channel_->Connected());
}

TEST_F(TcpChannelTest, RefusesBadLengthsBeforeAllocating) {
  struct Case {
    const char* name;
    ByteVector bytes;
  };
  // The first four bytes are the length, high byte first: -2, 1 (less than the 2 bytes of an id),
  // "GET " read as 0x47455420, a TLS record start read as 0x15030100, and 0x00400001, which is 4
  // MiB plus one. Each must fail at the header, before a body is read.
  const Case cases[] = {
      {"negative", {0xFF, 0xFF, 0xFF, 0xFE, 0, 1}},
      {"below two", {0, 0, 0, 1, 0}},
      {"http", {'G', 'E', 'T', ' ', '/', ' ', 'H', 'T'}},
      {"tls alert", {0x15, 0x03, 0x01, 0x00, 0x02, 0x02, 0x28}},
      {"over the cap", {0x00, 0x40, 0x00, 0x01, 0, 1}},
  };
  // Subscribed once before the loop; the recorder is only emptied between the cases.
  recorder_.RecordErrors(*events_);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    recorder_.Clear();
    // The closed line of the previous case would otherwise end the wait below at once, before the
    // new connection had done anything.
    log_.Clear();
    const ByteVector bytes = c.bytes;
    TcpTestServer server([bytes](TcpPeer& peer) {
      peer.Write(bytes);
      std::uint8_t wait = 0;
      // The peer stays until the client goes, so the close the test sees is the client's answer to
      // the header and not the peer leaving.
      peer.ReadExactly(&wait, 1);
    });
    // The name is used again in each pass, and on the first pass there is no channel to destroy
    // yet.
    if (network_->HasNetworkChannel("game")) network_->DestroyNetworkChannel("game");
    Open(nullptr)->Connect("127.0.0.1", server.Port());
    ASSERT_TRUE(PumpUntil([this] { return ClosedLogged(); }));
    ASSERT_FALSE(recorder_.Errors().empty());
    EXPECT_EQ(recorder_.Errors()[0].code, fw::NetworkErrorCode::DeserializePacketHeaderError);
    EXPECT_TRUE(log_.Contains(fw::LogLevel::Info,
                              "error, error code is 'DeserializePacketHeaderError'"));
    EXPECT_FALSE(channel_->Connected());
    EXPECT_TRUE(recorder_.Packets().empty());
  }
}

TEST_F(TcpChannelTest, ThePeersCloseClosesTheChannel) {
  TcpTestServer server([](TcpPeer& peer) { peer.Write(Frame(3, {1})); });
  Open(nullptr)->Connect("127.0.0.1", server.Port());
  ASSERT_TRUE(PumpUntil([this] { return ClosedLogged(); }));
  // The packet sent before the close is still delivered.
  ASSERT_EQ(recorder_.Packets().size(), 1u);
  EXPECT_FALSE(channel_->Active());
}

TEST_F(TcpChannelTest, ACloseInTheMiddleOfAPacketIsAReceiveError) {
  TcpTestServer server([](TcpPeer& peer) {
    ByteVector half = Frame(3, {1, 2, 3, 4});
    // The whole frame would have 4 + 2 + 4 = 10 bytes. Cut to 7, it holds a complete length of 6
    // but only 3 bytes of the body, so the stream ends inside a packet.
    half.resize(7);
    peer.Write(half);
  });
  recorder_.RecordErrors(*events_);
  Open(nullptr)->Connect("127.0.0.1", server.Port());
  ASSERT_TRUE(PumpUntil([this] { return ClosedLogged(); }));
  ASSERT_EQ(recorder_.Errors().size(), 1u);
  EXPECT_EQ(recorder_.Errors()[0].code, fw::NetworkErrorCode::ReceiveError);
  EXPECT_TRUE(recorder_.Packets().empty());
}

TEST_F(TcpChannelTest, ConnectFailureIsAConnectError) {
  std::uint16_t port = 0;
  { TcpTestServer gone([](TcpPeer&) {}); port = gone.Port(); }  // nothing listens there now
  recorder_.RecordErrors(*events_);
  Open(nullptr);
  channel_->Connect("127.0.0.1", port);
  // A refused connection is reported later, as an event while frames run; only bad arguments throw
  // from Connect itself.
  ASSERT_TRUE(PumpUntil([this] { return !recorder_.Errors().empty(); }));
  EXPECT_EQ(recorder_.Errors()[0].code, fw::NetworkErrorCode::ConnectError);
  EXPECT_FALSE(channel_->Active());
}

TEST_F(TcpChannelTest, MessagesBeforeConnectAreDroppedSilently) {
  Open(nullptr);
  helper_->SendMessage(1, {1});
  Ruvo::NetworkChannelMgr::SendMessage(channel_, 1, {1});
  Frames(3);
  // The messages are not kept for a later connection: nothing is queued and nothing counts as
  // sent. The datagram channel differs and reports a send error in this case.
  EXPECT_EQ(channel_->SendPacketCount(), 0);
  EXPECT_EQ(channel_->SentPacketCount(), 0);
  EXPECT_TRUE(errors_.empty());
  EXPECT_THROW(channel_->Connect("not an address", 1), ruvo::ArgumentError);
  // 70000 is above 65535, the highest port number.
  EXPECT_THROW(channel_->Connect("127.0.0.1", 70000), ruvo::ArgumentOutOfRangeError);
}

TEST_F(TcpChannelTest, MissedHeartBeatsLogThenClose) {
  // The handler holds a reference to this counter, so it is declared before the server and
  // outlives it.
  std::atomic<int> beats{0};
  TcpTestServer server([&beats](TcpPeer& peer) {
    std::int16_t id = 0;
    ByteVector payload;
    while (peer.ReadFrame(id, payload)) ++beats;  // never answers
  });
  Open(&server);
  channel_->SetHeartBeatInterval(1.0f);
  // The heart-beat function is a script's; a host stand-in sends through the helper the same.
  helper_->OnReceive = nullptr;
  int calls = 0;
  auto sendBeat = [this, &calls] {
    ++calls;
    helper_->SendMessage(99, {});
  };
  // Beat 1 goes out; beat 2 finds no answer (miss 1, logged only); beat 3 finds none (miss 2,
  // logged and closed).
  for (int second = 1; second <= 3; ++second) {
    // One frame of 1.0 s passes exactly one heart-beat interval; the two short frames after the
    // beat let it go out.
    Frames(1, 1.0f);
    if (channel_->Connected()) sendBeat();
    Frames(2);
  }
  ASSERT_TRUE(PumpUntil([this] { return ClosedLogged(); }));
  EXPECT_TRUE(log_.Has(fw::LogLevel::Info, "Network channel 'game' miss heart beat '1' times."));
  EXPECT_TRUE(log_.Has(fw::LogLevel::Info, "Network channel 'game' miss heart beat '2' times."));
  // Beats are sent only while connected, so three calls show that the channel was still connected
  // right after the third long frame; the close follows in a later one.
  EXPECT_EQ(calls, 3);
  EXPECT_FALSE(channel_->Connected());
}

TEST_F(TcpChannelTest, AReceivedPacketResetsTheMissCount) {
  TcpTestServer server([](TcpPeer& peer) {
    std::int16_t id = 0;
    ByteVector payload;
    while (peer.ReadFrame(id, payload)) peer.Write(Frame(id, payload));
  });
  Open(&server);
  channel_->SetHeartBeatInterval(1.0f);
  Frames(1, 1.0f);  // a beat goes out (no function: counted as sent)
  Frames(1, 1.0f);  // none came back: miss 1
  EXPECT_EQ(channel_->MissHeartBeatCount(), 1);
  // An ordinary echoed packet is enough to take the miss count from 1 back to 0; it need not be an
  // answer to a beat.
  helper_->SendMessage(5, {1});
  ASSERT_TRUE(PumpUntil([this] { return !recorder_.Packets().empty(); }));
  EXPECT_EQ(channel_->MissHeartBeatCount(), 0);
  EXPECT_TRUE(channel_->Connected());
}

TEST_F(TcpChannelTest, AnErrorNobodyListensToIsRaisedFromTheUpdate) {
  TcpTestServer server([](TcpPeer& peer) {
    // The length is 0x7FFFFFFF, the largest 32-bit signed value, and no body follows, so the
    // refusal rests on these four bytes alone.
    peer.Write({0x7F, 0xFF, 0xFF, 0xFF});
    std::uint8_t wait = 0;
    peer.ReadExactly(&wait, 1);
  });
  // A helper that watches no events leaves the error event without a listener.
  auto helper = std::make_shared<Ruvo::NetworkUdpChannelHelper>();
  auto* channel = network_->CreateNetworkChannel("plain", fw::ServiceType::TcpWithSyncReceive, helper);
  EXPECT_EQ(channel->GetServiceType(), fw::ServiceType::TcpWithSyncReceive);
  channel->Connect("127.0.0.1", server.Port());
  // recorder_.RecordErrors is not called in this test, since it would add a listener for the error
  // event. What the update raises is collected in errors_.
  ASSERT_TRUE(PumpUntil([this] { return !errors_.empty(); }));
  EXPECT_THAT(errors_[0], ::testing::HasSubstr("out of range"));
  EXPECT_FALSE(channel->Active());
}

TEST_F(TcpChannelTest, DestroyingTheChannelFromItsReceiverIsSafe) {
  TcpTestServer server([](TcpPeer& peer) {
    ByteVector two = Frame(1, {1});
    const ByteVector second = Frame(2, {2});
    // Both frames leave in one write, so the second can already be waiting when the receiver
    // destroys the channel during the first.
    two.insert(two.end(), second.begin(), second.end());
    peer.Write(two);
    std::uint8_t wait = 0;
    peer.ReadExactly(&wait, 1);
  });
  Open(nullptr);
  int calls = 0;
  // Set before Connect, so that the first packet already meets this receiver. Once it has run,
  // channel_ no longer points to a live channel, and the checks below use only network_ and
  // helper_.
  helper_->OnReceive = [this, &calls](std::int32_t, const Bytes&) {
    ++calls;
    network_->DestroyNetworkChannel("game");
  };
  channel_->Connect("127.0.0.1", server.Port());
  ASSERT_TRUE(PumpUntil([&calls] { return calls > 0; }));
  Frames(3);
  // The second frame must not reach the receiver after the channel is gone.
  EXPECT_EQ(calls, 1);
  EXPECT_FALSE(network_->HasNetworkChannel("game"));
  // The fixture's shared pointer keeps the helper alive longer than the channel, so its back
  // pointer has to be cleared.
  EXPECT_EQ(helper_->m_NetworkChannel, nullptr);
}

}  // namespace
}  // namespace ruvo::testing
