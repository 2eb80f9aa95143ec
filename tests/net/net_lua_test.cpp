// What scripts see of the network: channels created with script-made helpers, messages in and
// out through script callbacks, heart beats through the script's function.
#include "net/net_lua.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "net/net_fixture.h"
#include "script/bind/bind.h"
#include "script/script_lua.h"

namespace ruvo::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Adds a script environment to the network fixture. As a member of the derived class, the
// environment is destroyed before the engine and the recorder, so the callback it holds never
// outlives the recorder behind it.
class NetLuaTest : public NetFixture {
 protected:
  NetLuaTest() {
    Ruvo::BindScriptHost(env_);
    Ruvo::BindNetwork(env_);
    env_.SetGlobal("network", network_);
    env_.SetGlobal("record", recorder_.Sink());  // scripts set it as a helper's OnReceive
  }
  // Runs the expression as a chunk of its own and converts its first result, so it sees script
  // globals but not the locals of earlier chunks.
  template <class T>
  T Eval(const std::string& expression) {
    return env_.DoString("return " + expression).at(0).As<T>();
  }
  // An empty result means that the code ran without an error, which makes the HasSubstr checks on
  // it fail.
  std::string ErrorOf(const std::string& code) {
    try {
      env_.DoString(code);
    } catch (const std::exception& e) {
      return e.what();
    }
    return "";
  }

  bind::LuaEnv env_;
};

TEST_F(NetLuaTest, AStreamChannelEchoesThroughScriptCallbacks) {
  // Echoes frames until ReadFrame fails, which happens when the client closes, a wait runs out or
  // the server is being destroyed.
  TcpTestServer server([](TcpPeer& peer) {
    std::int16_t id = 0;
    ByteVector payload;
    while (peer.ReadFrame(id, payload)) peer.Write(Frame(id, payload));
  });
  env_.DoString(R"(
    beats = 0
    helper = Ruvo.NetworkChannelHelper()
    helper.OnReceive = record
    helper.OnHeartBeatFunc = function() beats = beats + 1 helper:SendMessage(99, 'beat') end
    channel = network:CreateNetworkChannel('lua', Ruvo.ServiceType.Tcp, helper)
    channel:Connect('127.0.0.1', )" + std::to_string(server.Port()) + R"()
  )");
  EXPECT_EQ(Eval<int>("channel.ServiceType"), 0);
  // Connecting finishes while frames are pumped, so the script sends its messages only after this
  // holds.
  ASSERT_TRUE(PumpUntil([this] { return Eval<bool>("channel.Connected"); }));
  // The two sends take different routes, the helper's method and the static manager function, and
  // cover a negative id and an empty payload.
  env_.DoString(R"(
    helper:SendMessage(-2, 'ab')
    Ruvo.NetworkChannelMgr.SendMessage(channel, 7, '')
    channel.HeartBeatInterval = 1
  )");
  // A single frame of one second reaches the interval of 1 at once, while the frames of PumpUntil
  // advance only 1/60 second each.
  Frames(1, 1.0f);  // the heart beat is due: the script's function sends one
  ASSERT_TRUE(PumpUntil([this] { return recorder_.Packets().size() == 3; }));
  // One stream carries all three packets and the server answers them in turn, so the echoes come
  // back in the order of sending, with the heart beat last.
  EXPECT_THAT(recorder_.Packets(),
              ElementsAre(ReceivedPacket{-2, {'a', 'b'}}, ReceivedPacket{7, {}},
                          ReceivedPacket{99, {'b', 'e', 'a', 't'}}));
  EXPECT_EQ(Eval<int>("beats"), 1);
  EXPECT_EQ(Eval<int>("channel.MissHeartBeatCount"), 0);
  // The count covers the two messages and the heart beat, which went out through SendMessage as
  // well.
  EXPECT_EQ(Eval<int>("channel.SentPacketCount"), 3);
  EXPECT_EQ(Eval<int>("network.NetworkChannelCount"), 1);
  EXPECT_TRUE(Eval<bool>("network:DestroyNetworkChannel('lua')"));
  // The script variable still refers to the channel after its destruction; using it has to raise a
  // script error.
  EXPECT_THAT(ErrorOf("return channel.Name"), HasSubstr("destroyed"));
}

TEST_F(NetLuaTest, ADatagramChannelSignExtendsTheProtocolId) {
  UdpTestServer server([](UdpPeer& peer) {
    ByteVector hello;
    // The server must receive first, since that is how it learns the address to reply to. The
    // reply has length 3, for two id bytes and one payload byte, and the id 0x8000 must arrive as
    // -32768 and not as 32768.
    if (peer.Receive(hello)) peer.Reply({0, 0, 0, 3, 0x80, 0x00, 0x7F});
  });
  // Unlike the stream test, this sends right after Connect without pumping frames first. The table
  // is an extra argument to Connect.
  env_.DoString(R"(
    helper = Ruvo.NetworkUdpChannelHelper()
    helper.OnReceive = record
    channel = network:CreateNetworkChannel('udp', Ruvo.ServiceType.UDP, helper)
    channel:Connect('127.0.0.1', )" + std::to_string(server.Port()) + R"(, { tag = 1 })
    helper:SendMessage(1, 'hi')
  )");
  EXPECT_EQ(Eval<int>("channel.ServiceType"), 2);
  EXPECT_EQ(Eval<double>("channel.HeartBeatInterval"), 0.0);
  ASSERT_TRUE(PumpUntil([this] { return recorder_.Packets().size() == 1; }));
  EXPECT_EQ(recorder_.Packets()[0], (ReceivedPacket{-32768, {0x7F}}));
}

// The channel is never connected, so these errors come from checking arguments and need no server.
TEST_F(NetLuaTest, ScriptMistakesAreClearErrors) {
  env_.DoString(R"(
    helper = Ruvo.NetworkUdpChannelHelper()
    channel = network:CreateNetworkChannel('udp', Ruvo.ServiceType.UDP, helper)
  )");
  EXPECT_THAT(ErrorOf("helper:SendMessage(1, nil)"), HasSubstr("ProtoData is null."));
  EXPECT_THAT(ErrorOf("Ruvo.NetworkChannelMgr.SendMessage(channel, 1, nil)"),
              HasSubstr("ProtoData is null."));
  // 40000 is above 32767, the largest 16-bit signed id; it must be refused, not wrapped to -25536.
  EXPECT_THAT(ErrorOf("helper:SendMessage(40000, 'x')"), HasSubstr("40000"));
  // The name is what clashes here: the helper is new, and the plain number 2 is the value of
  // ServiceType.UDP.
  EXPECT_THAT(ErrorOf("network:CreateNetworkChannel('udp', 2, Ruvo.NetworkUdpChannelHelper())"),
              HasSubstr("Already exist network channel 'udp'."));
  EXPECT_THAT(ErrorOf("network:CreateNetworkChannel('x', 9, Ruvo.NetworkUdpChannelHelper())"),
              HasSubstr("Not supported service type '9'."));
  EXPECT_THAT(ErrorOf("channel:Connect('localhost', 1)"), HasSubstr("IP address 'localhost' is invalid."));
}

TEST_F(NetLuaTest, AHelperServesOneChannelAndARefusalChangesNothing) {
  TcpTestServer server([](TcpPeer& peer) {
    std::int16_t id = 0;
    ByteVector payload;
    while (peer.ReadFrame(id, payload)) peer.Write(Frame(id, payload));
  });
  // Channel 'a' holds the stream helper and 'u' the datagram helper, while 'other' has its own
  // helper and serves as the target for the direct Initialize calls.
  env_.DoString(R"(
    got = {}
    helper = Ruvo.NetworkChannelHelper()
    helper.OnReceive = function(id, buf) got[#got + 1] = id .. ':' .. buf end
    a = network:CreateNetworkChannel('a', Ruvo.ServiceType.Tcp, helper)
    a:Connect('127.0.0.1', )" + std::to_string(server.Port()) + R"()
    other = network:CreateNetworkChannel('other', Ruvo.ServiceType.Tcp, Ruvo.NetworkChannelHelper())
    udp = Ruvo.NetworkUdpChannelHelper()
    u = network:CreateNetworkChannel('u', Ruvo.ServiceType.UDP, udp)
  )");
  ASSERT_TRUE(PumpUntil([this] { return Eval<bool>("a.Connected"); }));
  struct Refusal {
    const char* code;
    const char* holder;
  };
  // Covers both ways to bind a helper, creating a channel and calling Initialize, for both helper
  // kinds. The second field is the channel that the error must name as the present holder.
  const Refusal refusals[] = {
      {"network:CreateNetworkChannel('b', Ruvo.ServiceType.Tcp, helper)", "'a'"},
      {"network:CreateNetworkChannel('b', Ruvo.ServiceType.TcpWithSyncReceive, helper)", "'a'"},
      {"helper:Initialize(other)", "'a'"},
      {"network:CreateNetworkChannel('b', Ruvo.ServiceType.UDP, udp)", "'u'"},
      {"udp:Initialize(other)", "'u'"},
  };
  for (const Refusal& r : refusals) {
    SCOPED_TRACE(r.code);
    EXPECT_THAT(ErrorOf(r.code),
                HasSubstr(std::string("helper is already used by network channel ") + r.holder));
    // A refused creation must not leave 'b' behind. The rows share that name, so a leftover would
    // also disturb the later ones.
    EXPECT_FALSE(Eval<bool>("network:HasNetworkChannel('b')"));
    // Both helpers are checked after each refusal, so a failed attempt on one cannot silently
    // rebind the other.
    EXPECT_EQ(Eval<std::string>("helper.m_NetworkChannel.Name"), "a");
    EXPECT_EQ(Eval<std::string>("udp.m_NetworkChannel.Name"), "u");
  }
  // These are 'a', 'other' and 'u'; none of the refused attempts added a channel.
  EXPECT_EQ(Eval<int>("network.NetworkChannelCount"), 3);

  // The channel that holds the helper still sends, receives and is watched.
  env_.DoString("helper:SendMessage(5, 'still')");
  ASSERT_TRUE(PumpUntil([this] { return Eval<int>("#got") == 1; }));
  EXPECT_EQ(Eval<std::string>("got[1]"), "5:still");
  env_.DoString("a:Close()");
  Frames(2);
  EXPECT_TRUE(log_.Has(framework::LogLevel::Info, "Network channel 'a' closed."));

  // A helper whose channel is gone serves the next one.
  env_.DoString(R"(
    network:DestroyNetworkChannel('u')
    v = network:CreateNetworkChannel('v', Ruvo.ServiceType.UDP, udp)
  )");
  // Destroying 'u' freed its helper, so the same object can now be bound to 'v'.
  EXPECT_EQ(Eval<std::string>("udp.m_NetworkChannel.Name"), "v");
}

TEST_F(NetLuaTest, TheHandlerPassesAScriptPacketOn) {
  // No channel takes part: the script calls Handle itself with a nil sender, and the id and data
  // must reach its callback unchanged.
  env_.DoString(R"(
    seen = nil
    handler = Ruvo.ProtoPacketHandler()
    handler.OnReceivedPackage = function(id, buf) seen = id .. '=' .. buf end
    packet = Ruvo.ProtoPacket()
    packet.ProtoID = -5
    packet.ProtoData = 'xyz'
    handler:Handle(nil, packet)
  )");
  EXPECT_EQ(Eval<std::string>("seen"), "-5=xyz");
  // The handler and the packet both use id 1, which gives the sum of 2.
  EXPECT_EQ(Eval<int>("handler.Id + packet.Id"), 2);
  EXPECT_EQ(Eval<int>("Ruvo.PacketHeader().PacketLength"), 0);
  EXPECT_EQ(Eval<int>("Ruvo.NetworkErrorCode.DeserializePacketHeaderError"), 7);
}

TEST_F(NetLuaTest, ScriptEventHandlersReceiveTheChannelEventsAsRecords) {
  TcpTestServer server([](TcpPeer&) {});  // accepts, then closes the connection
  // The local function hides the global `record` set by the fixture, within this chunk only. Each
  // entry reads kind, channel name and whether the event's id matches its class, as in
  // 'Connected:events:true'.
  env_.DoString(R"(
    events = {}
    local function record(kind)
      return function(sender, e)
        events[#events + 1] = kind .. ':' .. e.NetworkChannel.Name .. ':' .. tostring(e.Id == Ruvo['Network' .. kind .. 'EventArgs'].EventId)
      end
    end
    Ruvo.LuaCallStatic.AddEvent(Ruvo.NetworkConnectedEventArgs.EventId, record('Connected'))
    Ruvo.LuaCallStatic.AddEvent(Ruvo.NetworkClosedEventArgs.EventId, record('Closed'))
    Ruvo.LuaCallStatic.AddEvent(Ruvo.NetworkErrorEventArgs.EventId, record('Error'))
    channel = network:CreateNetworkChannel('events', Ruvo.ServiceType.Tcp, Ruvo.NetworkChannelHelper())
    channel:Connect('127.0.0.1', )" + std::to_string(server.Port()) + R"()
  )");
  // The server hangs up at once, so a connected event is followed by at least one more.
  ASSERT_TRUE(PumpUntil([this] { return Eval<int>("#events") >= 2; }));
  EXPECT_EQ(Eval<std::string>("events[1]"), "Connected:events:true");
  // The kind of the last event is left open, since the end of the connection may show up as closed
  // or as an error; only the name and id match are fixed.
  EXPECT_THAT(Eval<std::string>("events[#events]"), HasSubstr(":events:true"));
}

}  // namespace
}  // namespace ruvo::testing
