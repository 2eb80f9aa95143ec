// The network service and the channel base with a helper of the test's own (a 4-byte length,
// then raw bytes), against the loopback server: channel bookkeeping, events, counters, the
// packet cap, serialisation failures and the send rules.
#include "framework/network/network_component.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "common/errors.h"
#include "engine/engine.h"
#include "engine/game_object.h"
#include "framework/event/event_component.h"
#include "framework/log/log.h"
#include "framework/network/network_events.h"
#include "framework/pool/reference_pool.h"
#include "net/loopback_server.h"

namespace ruvo::framework {
namespace {

using testing::ByteVector;
using testing::TcpPeer;
using testing::TcpTestServer;

// Its Id equals that of RawHandler, which is how a received packet finds its way to the handler.
struct RawPacket final : Packet {
  ByteVector bytes;
  bool refuse = false;  // the helper fails to serialise it
  std::int32_t Id() const override { return 5; }
  // Packets are reused through the ReferencePool. If refuse stayed set, a later test step could
  // acquire a packet that fails to serialise for no visible reason.
  void Clear() override {
    bytes.clear();
    refuse = false;
  }
};

// Length is the size of the body alone; the 4 prefix bytes are not counted.
struct RawHeader final : IPacketHeader {
  std::int32_t length = 0;
  std::int32_t Length() const override { return length; }
  void Clear() override { length = 0; }
};

// Length-prefixed raw bytes; records the channel calls it gets.
class RawHelper final : public INetworkChannelHelper {
 public:
  // Must agree with the 4 bytes that Serialize writes and DeserializePacketHeader reads.
  std::int32_t PacketHeaderLength() const override { return 4; }
  void Initialize(NetworkChannel* c) override { channel = c; }
  void Shutdown() override { ++shutdowns; }
  void PrepareForConnecting() override { ++prepared; }
  bool SendHeartBeat() override { return true; }
  // On success the helper gives the packet back to the pool. On refusal it leaves the packet
  // alone, so the caller still has to release it.
  bool Serialize(Packet* packet, MemoryStream& destination) override {
    auto* raw = static_cast<RawPacket*>(packet);
    // Refuses before the first Write, so no part of a frame is left in the stream for the next
    // packet to follow.
    if (raw->refuse) return false;
    const auto n = static_cast<std::uint32_t>(raw->bytes.size());
    // Highest byte first: a body of 258 bytes gives 0, 0, 1, 2.
    const std::uint8_t head[4] = {static_cast<std::uint8_t>(n >> 24), static_cast<std::uint8_t>(n >> 16),
                                  static_cast<std::uint8_t>(n >> 8), static_cast<std::uint8_t>(n)};
    destination.Write(head, 4);
    destination.Write(raw->bytes.data(), raw->bytes.size());
    ReferencePool::Release(raw);
    return true;
  }
  IPacketHeader* DeserializePacketHeader(MemoryStream& source, std::any&) override {
    std::uint8_t b[4];
    source.Read(b, 4);
    auto* h = ReferencePool::Acquire<RawHeader>();
    // The first byte is widened to unsigned before the shift, because a value of 128 or more moved
    // up by 24 bits does not fit a signed int. The others fit as they are.
    h->length = static_cast<std::int32_t>((std::uint32_t{b[0]} << 24) | (b[1] << 16) | (b[2] << 8) | b[3]);
    return h;
  }
  // Takes over the header and releases it at once, since the body size comes from the stream:
  // whatever remains in it is the packet. An empty body gives a packet with no bytes.
  Packet* DeserializePacket(IPacketHeader* header, MemoryStream& source, std::any&) override {
    ReferencePool::Release(header);
    auto* p = ReferencePool::Acquire<RawPacket>();
    p->bytes.resize(source.Remaining());
    source.Read(p->bytes.data(), p->bytes.size());
    return p;
  }

  NetworkChannel* channel = nullptr;
  int shutdowns = 0;
  int prepared = 0;
};

// Copies the bytes out, because the packet belongs to the pool and loses them on Clear. The vector
// is borrowed and must outlive the handler.
struct RawHandler final : IPacketHandler {
  std::vector<ByteVector>* out;
  explicit RawHandler(std::vector<ByteVector>* o) : out(o) {}
  std::int32_t Id() const override { return 5; }
  void Handle(const EventSender&, Packet& packet) override {
    out->push_back(static_cast<RawPacket&>(packet).bytes);
  }
};

// Builds on the server's side the same frame that RawHelper::Serialize writes. A body of 16 bytes
// starts with 0, 0, 0, 16.
ByteVector RawFrame(const ByteVector& body) {
  const auto n = static_cast<std::uint32_t>(body.size());
  ByteVector out(4 + body.size());
  for (int i = 0; i < 4; ++i) out[i] = static_cast<std::uint8_t>(n >> (24 - 8 * i));
  std::copy(body.begin(), body.end(), out.begin() + 4);
  return out;
}

// The packet comes from the pool, so it must end up in Send or be released; the tests that compare
// usingCount depend on that.
RawPacket* MakePacket(ByteVector bytes) {
  auto* p = ReferencePool::Acquire<RawPacket>();
  p->bytes = std::move(bytes);
  return p;
}

// Runs a real engine with the event and network components on one object. Network events are
// turned into short strings in seen_, which lets a test wait for one by its text.
class NetworkComponentTest : public ::testing::Test {
 protected:
  NetworkComponentTest() {
    engine_.SetErrorHandler([this](const engine::CallbackError& e) { errors_.push_back(e.message); });
    auto& go = engine_.GetScene().CreateGameObject("Framework");
    events_ = go.AddComponent<EventComponent>();
    network_ = go.AddComponent<NetworkComponent>();
    Subscribe<NetworkConnectedEventArgs>([this](const NetworkConnectedEventArgs& e) {
      // The cast needs the user data to be an int, so tests that connect pass one even when they
      // do not look at it.
      seen_.push_back("connected:" + std::to_string(std::any_cast<int>(e.UserData())));
    });
    Subscribe<NetworkClosedEventArgs>([this](const NetworkClosedEventArgs& e) {
      seen_.push_back(std::string("closed:") + (e.Channel() ? e.Channel()->Name() : "-"));
    });
    Subscribe<NetworkErrorEventArgs>([this](const NetworkErrorEventArgs& e) {
      seen_.push_back("error:" + std::string(NetworkErrorCodeName(e.ErrorCode())));
    });
  }
  template <class E>
  void Subscribe(std::function<void(const E&)> f) {
    // The static cast holds because the handler is subscribed under the id of E itself.
    events_->Subscribe(E::EventId(), EventHandler([f](const EventSender&, const GameEventArgs& a) {
                         f(static_cast<const E&>(a));
                       }));
  }
  // helper_ is replaced on each call, so after several channels it refers to the helper of the
  // last one made.
  NetworkChannel* Create(const std::string& name = "raw") {
    helper_ = std::make_shared<RawHelper>();
    auto* channel = network_->CreateNetworkChannel(name, ServiceType::Tcp, helper_);
    channel->RegisterHandler(std::make_unique<RawHandler>(&received_));
    return channel;
  }
  // Results arrive only as the engine steps, while the peer runs on its own; the short sleep gives
  // it time. After 5 seconds the answer is false, so a lost event fails the test instead of
  // hanging it.
  bool PumpUntil(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!done()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      engine_.Step(1.0f / 60.0f);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
  }
  bool Saw(const std::string& what) const {
    return std::find(seen_.begin(), seen_.end(), what) != seen_.end();
  }

  // Declared before the engine, so it is destroyed after it and also captures what teardown logs.
  LogCapture log_;
  engine::Engine engine_;
  EventComponent* events_ = nullptr;
  NetworkComponent* network_ = nullptr;
  std::shared_ptr<RawHelper> helper_;
  std::vector<ByteVector> received_;
  std::vector<std::string> seen_;
  std::vector<std::string> errors_;
};

TEST_F(NetworkComponentTest, KeepsChannelsByName) {
  auto* b = Create("b");
  auto* a = Create("a");
  EXPECT_EQ(network_->NetworkChannelCount(), 2);
  EXPECT_EQ(network_->GetNetworkChannel("a"), a);
  EXPECT_EQ(network_->GetNetworkChannel("missing"), nullptr);
  // The list comes back in name order, although "b" was created first.
  EXPECT_EQ(network_->GetAllNetworkChannels(), (std::vector<NetworkChannel*>{a, b}));
  EXPECT_EQ(helper_->channel, a);
  EXPECT_EQ(a->HeartBeatInterval(), 30.0f);
  EXPECT_THROW(network_->CreateNetworkChannel("a", ServiceType::Tcp, std::make_shared<RawHelper>()),
               ruvo::InvalidOperationError);
  EXPECT_THROW(network_->CreateNetworkChannel("c", ServiceType::Tcp, nullptr), ruvo::NullReferenceError);
  EXPECT_THROW(network_->CreateNetworkChannel("", ServiceType::Tcp, std::make_shared<RawHelper>()),
               ruvo::NullReferenceError);
  // Taken before the destroy, so that the channel's end can be checked without touching the
  // dangling pointer.
  const auto life = a->Life();
  EXPECT_TRUE(network_->DestroyNetworkChannel("a"));
  EXPECT_FALSE(life.Alive());
  EXPECT_EQ(helper_->shutdowns, 1);
  EXPECT_FALSE(network_->DestroyNetworkChannel("a"));
  // Two channels less the destroyed one: the three refused creations added nothing.
  EXPECT_EQ(network_->NetworkChannelCount(), 1);
}

TEST_F(NetworkComponentTest, RefusesKindsNobodyRegistered) {
  // Channel kinds are registered for the whole process, not per component, so the refusal can be
  // tested only where nothing has registered UDP.
  if (NetworkComponent::HasChannelKind(ServiceType::UDP)) GTEST_SKIP() << "registered by the host";
  EXPECT_THROW(network_->CreateNetworkChannel("u", ServiceType::UDP, std::make_shared<RawHelper>()),
               ruvo::NotSupportedError);
  EXPECT_THROW(NetworkComponent::RegisterChannelKind(ServiceType::Tcp, nullptr),
               ruvo::InvalidOperationError);
}

TEST_F(NetworkComponentTest, RaisesEventsAndCountsPackets) {
  TcpTestServer server([](TcpPeer& peer) {
    ByteVector head(4), body;
    while (peer.ReadExactly(head.data(), 4)) {
      // The low two length bytes are enough here, since the bodies hold one byte or none.
      body.resize((head[2] << 8) | head[3]);
      if (!body.empty() && !peer.ReadExactly(body.data(), body.size())) return;
      peer.Write(RawFrame(body));
    }
  });
  auto* channel = Create();
  channel->Connect("127.0.0.1", server.Port(), 42);
  EXPECT_EQ(helper_->prepared, 1);
  ASSERT_TRUE(PumpUntil([this] { return Saw("connected:42"); }));
  for (int i = 0; i < 50; ++i) channel->Send(MakePacket({static_cast<std::uint8_t>(i)}));
  // An empty packet is still a frame of 4 prefix bytes. It makes the total 51 and must come back
  // last, as received_[50].
  channel->Send(MakePacket({}));
  EXPECT_EQ(channel->SendPacketCount(), 51);
  ASSERT_TRUE(PumpUntil([this] { return received_.size() == 51; }));
  EXPECT_EQ(received_[49], ByteVector{49});
  EXPECT_TRUE(received_[50].empty());
  EXPECT_EQ(channel->SentPacketCount(), 51);
  EXPECT_EQ(channel->ReceivedPacketCount(), 51);
  channel->Close();
  EXPECT_FALSE(channel->Active());
  channel->Close();  // nothing open: no second event
  ASSERT_TRUE(PumpUntil([this] { return Saw("closed:raw"); }));
  // One more step gives a wrongly raised second event the chance to show up before the count.
  engine_.Step(1.0f / 60.0f);
  EXPECT_EQ(std::count(seen_.begin(), seen_.end(), "closed:raw"), 1);
}

TEST_F(NetworkComponentTest, APacketOverTheCapClosesBeforeItIsRead) {
  TcpTestServer server([](TcpPeer& peer) {
    peer.Write(RawFrame(ByteVector(16, 1)));
    peer.Write(RawFrame(ByteVector(17, 2)));
    std::uint8_t wait = 0;
    // Blocks until the client goes, so the close seen below must come from the client's own check
    // and not from the server hanging up.
    peer.ReadExactly(&wait, 1);
  });
  // Set before the channel is created, which takes the cap over. With 16, the first frame passes
  // exactly at the limit and the second, 17 long, is refused from its header alone.
  network_->SetMaxPacketLength(16);
  auto* channel = Create();
  EXPECT_EQ(channel->MaxPacketLength(), 16u);
  channel->Connect("127.0.0.1", server.Port(), 0);
  ASSERT_TRUE(PumpUntil([this] { return Saw("closed:raw"); }));
  EXPECT_TRUE(Saw("error:DeserializePacketHeaderError"));
  ASSERT_EQ(received_.size(), 1u);
  EXPECT_EQ(received_[0].size(), 16u);
  EXPECT_THROW(network_->SetMaxPacketLength(0), ruvo::ArgumentOutOfRangeError);
}

// One packet that fails must not harm the next or the connection. The pool count returns to its
// start only if the refused, the sent and the received packet have all been released.
TEST_F(NetworkComponentTest, SerialiseFailuresAreErrorsAndLoseNoRecord) {
  TcpTestServer server([](TcpPeer& peer) {
    ByteVector head(4), body(1);
    if (peer.ReadExactly(head.data(), 4) && peer.ReadExactly(body.data(), 1)) peer.Write(RawFrame(body));
    peer.ReadExactly(head.data(), 1);  // stay open until the client goes
  });
  auto* channel = Create();
  channel->Connect("127.0.0.1", server.Port(), 0);
  ASSERT_TRUE(PumpUntil([channel] { return channel->Connected(); }));
  // Read before any packet is made, or the baseline would include them.
  const auto before = ReferencePool::GetInfo<RawPacket>().usingCount;
  RawPacket* bad = MakePacket({1});
  bad->refuse = true;
  channel->Send(bad);
  channel->Send(MakePacket({9}));
  ASSERT_TRUE(PumpUntil([this] { return received_.size() == 1; }));
  EXPECT_TRUE(Saw("error:SerializeError"));
  EXPECT_EQ(received_[0], ByteVector{9});
  EXPECT_EQ(ReferencePool::GetInfo<RawPacket>().usingCount, before);
  EXPECT_TRUE(channel->Connected());
}

TEST_F(NetworkComponentTest, SendRulesAndSettings) {
  auto* channel = Create();
  // Not connected: refused, and the record goes back to the pool.
  const auto before = ReferencePool::GetInfo<RawPacket>().usingCount;
  channel->Send(MakePacket({1}));
  engine_.Step(1.0f / 60.0f);
  engine_.Step(1.0f / 60.0f);
  EXPECT_TRUE(Saw("error:SendError"));
  EXPECT_EQ(ReferencePool::GetInfo<RawPacket>().usingCount, before);
  EXPECT_THROW(channel->Send(nullptr), ruvo::NullReferenceError);
  EXPECT_THROW(channel->SetHeartBeatInterval(-1.0f), ruvo::ArgumentOutOfRangeError);
  // Create has already registered a handler with this Id, and a channel takes only one per Id.
  EXPECT_THROW(channel->RegisterHandler(std::make_unique<RawHandler>(&received_)),
               ruvo::InvalidOperationError);
  channel->Shutdown();
  EXPECT_EQ(channel->Helper(), nullptr);
  EXPECT_THROW(channel->Connect("127.0.0.1", 1), ruvo::InvalidOperationError);
}

}  // namespace
}  // namespace ruvo::framework
