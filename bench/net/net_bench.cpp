// Network figures on loopback, each beside its baseline measured in the same run:
//   1. framing: serialise + deserialise through the stream helper against two memcpy of the
//      payload (into a send buffer and out of a receive buffer);
//   2. UDP echo through the datagram channel against raw sendto/recvfrom and, as the batched
//      limit, sendmmsg/recvmmsg, with the same number of datagrams in flight;
//   3. TCP: messages through the stream channel's send path against raw write() of one frame
//      per call (the naive case) and frames merged into 64 KiB writes (the limit);
//   4. the cost of a bare system call, to compare machines.
// Every case runs for a bounded time.   ruvo_net_bench [--quick] [--only framing|udp|tcp]
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/engine.h"
#include "engine/game_object.h"
#include "framework/event/event_component.h"
#include "framework/log/log.h"
#include "framework/network/network_component.h"
#include "framework/pool/reference_pool.h"
#include "net/network_channel_helper.h"
#include "net/udp_network_channel.h"

namespace {

namespace fw = ruvo::framework;
using Clock = std::chrono::steady_clock;
using Ruvo::Bytes;

double Seconds(Clock::time_point t0) {
  return std::chrono::duration<double>(Clock::now() - t0).count();
}

double g_case = 0.5;  // seconds per case (per round where a case runs in rounds)

std::atomic<std::uint64_t> g_sink{0};  // keeps the measured work from being optimised away

// Makes the compiler assume memory was read and written here: no copy is elided, and no
// locked instruction is added to the loops measured.
inline void Clobber() { asm volatile("" ::: "memory"); }

// ns per call of `step`, called for `seconds`; the clock is read once every 64 calls.
template <typename Step>
double NsPerStep(double seconds, Step step) {
  std::uint64_t n = 0;
  const auto t0 = Clock::now();
  while (Seconds(t0) < seconds) {
    for (int i = 0; i < 64; ++i, ++n) step();
  }
  return Seconds(t0) * 1e9 / static_cast<double>(n);
}

// What one Acquire + Release of a pooled record costs; the framing path makes three pairs.
void PoolPair() {
  std::uint64_t sink = 0;
  const double ns = NsPerStep(g_case / 2, [&sink] {
    auto* p = fw::ReferencePool::Acquire<Ruvo::PacketHeader>();
    sink += static_cast<std::uint64_t>(p->PacketLength);
    fw::ReferencePool::Release(p);
  });
  g_sink += sink;
  std::printf("reference pool Acquire + Release: %.1f ns\n", ns);
}

// ---- 1. framing --------------------------------------------------------------------------
constexpr int kFramingRounds = 5;

// ns per packet of serialise + deserialise through the stream helper, for one round.
double HelperRound(Ruvo::NetworkChannelHelper& helper, Bytes& payload, fw::MemoryStream& stream,
                   std::uint64_t& sink) {
  const std::size_t size = payload.size();
  std::any custom;
  return NsPerStep(g_case / kFramingRounds, [&] {
    auto* p = fw::ReferencePool::Acquire<Ruvo::ProtoPacket>();
    p->ProtoID = 7;
    p->ProtoData.swap(payload);  // the message's bytes, as a sender hands them over
    stream.SetLength(0);
    helper.Serialize(p, stream);
    fw::MemoryStream head = fw::MemoryStream::View(stream.Data(), 4);
    fw::IPacketHeader* h = helper.DeserializePacketHeader(head, custom);
    fw::MemoryStream body = fw::MemoryStream::View(stream.Data() + 4, stream.Length() - 4);
    auto* q = static_cast<Ruvo::ProtoPacket*>(helper.DeserializePacket(h, body, custom));
    sink += q->ProtoData[size / 2];
    payload.swap(q->ProtoData);
    fw::ReferencePool::Release(q);
  });
}

// ns per packet of the baseline: the payload copied into a send buffer behind a 6-byte
// header, and out of it again.
double CopyRound(const Bytes& payload, std::vector<std::uint8_t>& wire, std::vector<std::uint8_t>& out,
                 std::uint64_t& sink) {
  const std::size_t size = payload.size();
  return NsPerStep(g_case / kFramingRounds, [&] {
    std::memcpy(wire.data() + 6, payload.data(), size);
    Clobber();
    std::memcpy(out.data(), wire.data() + 6, size);
    Clobber();
    sink += out[size / 2];
  });
}

// ns per round trip of the pooled records a round trip takes alone: the packet sent (released
// by Serialize), the header and the packet received, in the order the helpers use them.
double RecordsRound(std::uint64_t& sink) {
  return NsPerStep(g_case / kFramingRounds, [&sink] {
    auto* p = fw::ReferencePool::Acquire<Ruvo::ProtoPacket>();
    fw::ReferencePool::Release(p);
    auto* h = fw::ReferencePool::Acquire<Ruvo::PacketHeader>();
    auto* q = fw::ReferencePool::Acquire<Ruvo::ProtoPacket>();
    fw::ReferencePool::Release(h);
    sink += static_cast<std::uint64_t>(q->ProtoID);
    fw::ReferencePool::Release(q);
  });
}

void Framing() {
  std::uint64_t sink = 0;
  double recordsNs = 1e300;
  for (int round = 0; round < kFramingRounds; ++round) recordsNs = std::min(recordsNs, RecordsRound(sink));
  std::printf("framing (serialise + deserialise vs 2x memcpy), ns per packet, best of %d "
              "interleaved rounds\n", kFramingRounds);
  std::printf("  the three pooled records of a round trip alone: %.1f ns; bound = the ratio if the\n"
              "  framing cost nothing but the copies and these records\n", recordsNs);
  for (std::size_t size : {16u, 64u, 1024u, 65536u}) {
    Bytes payload(size, 0x5A);
    Ruvo::NetworkChannelHelper helper;
    fw::MemoryStream stream;
    std::vector<std::uint8_t> wire(size + 6), out(size);
    double helperNs = 1e300, copyNs = 1e300;
    // Interleaved, so that a busy moment of the machine does not fall on one side only.
    for (int round = 0; round < kFramingRounds; ++round) {
      helperNs = std::min(helperNs, HelperRound(helper, payload, stream, sink));
      copyNs = std::min(copyNs, CopyRound(payload, wire, out, sink));
    }
    std::printf("  %6zu B  helper %9.1f  memcpy %9.1f  ratio %5.2f  bound %5.2f\n", size, helperNs,
                copyNs, helperNs / copyNs, (copyNs + recordsNs) / copyNs);
  }
  g_sink += sink;
}

// ---- shared: a scene with the network service -----------------------------------------------
struct Scene {
  Scene() {
    auto& go = engine.GetScene().CreateGameObject("Framework");
    go.AddComponent<fw::EventComponent>();
    network = go.AddComponent<fw::NetworkComponent>();
    engine.Step(1.0f / 60);
  }
  ruvo::engine::Engine engine;
  fw::NetworkComponent* network = nullptr;
};

sockaddr_in Loopback(std::uint16_t port) {
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = htons(port);
  return a;
}

std::uint16_t PortOf(int fd) {
  sockaddr_in a{};
  socklen_t n = sizeof a;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &n);
  return ntohs(a.sin_port);
}

// A bound datagram socket with `buffer` bytes of socket buffer each way (the echo's are large,
// so that it drops nothing; a raw client gets what the channel asks for its own socket).
int BoundUdp(int buffer = 4 << 20) {
  const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
  sockaddr_in a = Loopback(0);
  ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
  ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &buffer, sizeof buffer);
  ::setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &buffer, sizeof buffer);
  return fd;
}

// Echoes datagrams back in batches until stopped.
struct UdpEcho {
  UdpEcho() : fd(BoundUdp()), port(PortOf(fd)), thread([this] { Run(); }) {}
  ~UdpEcho() {
    stop = true;
    thread.join();
    ::close(fd);
  }
  void Run() {
    constexpr int kBatch = 64;
    std::vector<std::vector<std::uint8_t>> bufs(kBatch, std::vector<std::uint8_t>(65536));
    mmsghdr msgs[kBatch];
    iovec iov[kBatch];
    sockaddr_in from[kBatch];
    while (!stop) {
      pollfd p{fd, POLLIN, 0};
      if (::poll(&p, 1, 20) <= 0) continue;
      for (int i = 0; i < kBatch; ++i) {
        iov[i] = {bufs[i].data(), bufs[i].size()};
        msgs[i] = {};
        msgs[i].msg_hdr.msg_iov = &iov[i];
        msgs[i].msg_hdr.msg_iovlen = 1;
        msgs[i].msg_hdr.msg_name = &from[i];
        msgs[i].msg_hdr.msg_namelen = sizeof from[i];
      }
      const int n = ::recvmmsg(fd, msgs, kBatch, MSG_DONTWAIT, nullptr);
      if (n <= 0) continue;
      for (int i = 0; i < n; ++i) iov[i].iov_len = msgs[i].msg_len;
      ::sendmmsg(fd, msgs, static_cast<unsigned>(n), 0);
    }
  }
  int fd;
  std::uint16_t port;
  std::atomic<bool> stop{false};
  std::thread thread;
};

constexpr std::uint64_t kInFlight = 128;

struct Rate {
  double perSecond;
  double delivered;  // percent
};

// Datagrams in flight, with those lost written off: a datagram dropped on the way would hold
// its place in the window for ever, and enough of them would stall the run.
struct Window {
  std::uint64_t sent = 0, received = 0;
  // How many may be sent now.
  std::uint64_t Room() {
    const auto now = Clock::now();
    if (received != seen_) {
      seen_ = received;
      progress_ = now;
    }
    const std::uint64_t settled = received + lost_;
    std::uint64_t flying = sent > settled ? sent - settled : 0;
    if (flying >= kInFlight && now - progress_ > std::chrono::milliseconds(20)) {
      lost_ = sent - received;  // nothing came back for a while: what is out is gone
      progress_ = now;
      flying = 0;
    }
    return flying >= kInFlight ? 0 : kInFlight - flying;
  }
  Rate Over(double seconds) const {
    return {static_cast<double>(received) / seconds,
            100.0 * static_cast<double>(received) / static_cast<double>(std::max<std::uint64_t>(sent, 1))};
  }

 private:
  std::uint64_t lost_ = 0, seen_ = 0;
  Clock::time_point progress_ = Clock::now();
};

Rate UdpChannel(std::size_t size) {
  UdpEcho echo;
  Scene scene;
  auto helper = std::make_shared<Ruvo::NetworkUdpChannelHelper>();
  Window w;
  helper->OnReceive = [&w](std::int32_t, const Bytes&) { ++w.received; };
  auto* channel = scene.network->CreateNetworkChannel("udp", fw::ServiceType::UDP, helper);
  channel->Connect("127.0.0.1", echo.port);
  const Bytes payload(size - 6, 1);
  const auto t0 = Clock::now();
  while (Seconds(t0) < g_case) {
    for (std::uint64_t n = w.Room(); n > 0; --n, ++w.sent) helper->SendMessage(1, payload);
    const std::uint64_t before = w.received;
    scene.engine.Step(1.0f / 60);
    // A frame that brought nothing gives the core away, as the raw loop does in poll(): on a
    // small machine a spinning main thread would starve the network thread it waits for.
    if (w.received == before) std::this_thread::yield();
  }
  return w.Over(Seconds(t0));
}

Rate UdpRaw(std::size_t size, bool batched) {
  UdpEcho echo;
  const int fd = BoundUdp(Ruvo::UdpNetworkChannel::kSocketBufferBytes);
  sockaddr_in to = Loopback(echo.port);
  ::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to);
  std::vector<std::uint8_t> out(size, 1), in(65536);
  constexpr int kBatch = 64;
  std::vector<std::vector<std::uint8_t>> inb(kBatch, std::vector<std::uint8_t>(65536));
  mmsghdr msgs[kBatch];
  iovec iov[kBatch];
  Window w;
  const auto t0 = Clock::now();
  while (Seconds(t0) < g_case) {
    if (batched) {
      const int want = static_cast<int>(std::min<std::uint64_t>(kBatch, w.Room()));
      for (int i = 0; i < want; ++i) {
        iov[i] = {out.data(), out.size()};
        msgs[i] = {};
        msgs[i].msg_hdr.msg_iov = &iov[i];
        msgs[i].msg_hdr.msg_iovlen = 1;
      }
      if (want > 0) {
        const int n = ::sendmmsg(fd, msgs, static_cast<unsigned>(want), 0);
        if (n > 0) w.sent += static_cast<std::uint64_t>(n);
      }
      for (int i = 0; i < kBatch; ++i) {
        iov[i] = {inb[i].data(), inb[i].size()};
        msgs[i] = {};
        msgs[i].msg_hdr.msg_iov = &iov[i];
        msgs[i].msg_hdr.msg_iovlen = 1;
      }
      pollfd p{fd, POLLIN, 0};
      if (::poll(&p, 1, 1) > 0) {
        const int n = ::recvmmsg(fd, msgs, kBatch, MSG_DONTWAIT, nullptr);
        if (n > 0) w.received += static_cast<std::uint64_t>(n);
      }
    } else {
      for (std::uint64_t n = w.Room(); n > 0 && ::send(fd, out.data(), out.size(), 0) > 0; --n) ++w.sent;
      pollfd p{fd, POLLIN, 0};
      if (::poll(&p, 1, 1) > 0) {
        while (::recv(fd, in.data(), in.size(), MSG_DONTWAIT) > 0) ++w.received;
      }
    }
  }
  const Rate rate = w.Over(Seconds(t0));
  ::close(fd);
  return rate;
}

// The better of two rates: the one that delivered more datagrams per second.
Rate Best(const Rate& a, const Rate& b) { return a.perSecond >= b.perSecond ? a : b; }

void Udp(int rounds) {
  std::printf("UDP echo, datagrams/s (delivered %%), %d in flight, best of %d interleaved rounds\n",
              static_cast<int>(kInFlight), rounds);
  for (std::size_t size : {64u, 1400u, 10240u}) {
    // The three run in turn, several times over, so that a burst of other load on the machine
    // hits all of them alike instead of deciding the ratio.
    Rate channel{0, 0}, raw{0, 0}, mmsg{0, 0};
    for (int r = 0; r < rounds; ++r) {
      channel = Best(channel, UdpChannel(size));
      raw = Best(raw, UdpRaw(size, false));
      mmsg = Best(mmsg, UdpRaw(size, true));
    }
    std::printf("  %6zu B  channel %9.0f (%5.1f)  raw %9.0f (%5.1f)  mmsg %9.0f (%5.1f)  channel/raw %4.2f\n",
                size, channel.perSecond, channel.delivered, raw.perSecond, raw.delivered,
                mmsg.perSecond, mmsg.delivered, channel.perSecond / raw.perSecond);
  }
}

// ---- 3. TCP ------------------------------------------------------------------------------
// Counts whole frames received on one connection.
struct TcpSink {
  TcpSink() {
    listenFd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a = Loopback(0);
    ::bind(listenFd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::listen(listenFd, 1);
    port = PortOf(listenFd);
    thread = std::thread([this] { Run(); });
  }
  ~TcpSink() {
    stop = true;
    thread.join();
    ::close(listenFd);
  }
  void Run() {
    pollfd p{listenFd, POLLIN, 0};
    while (!stop && ::poll(&p, 1, 20) <= 0) {}
    if (stop) return;
    const int fd = ::accept(listenFd, nullptr, nullptr);
    std::vector<std::uint8_t> buf(1 << 18);
    std::uint8_t head[4];
    std::size_t headHave = 0, bodyLeft = 0;
    while (!stop) {
      pollfd q{fd, POLLIN, 0};
      if (::poll(&q, 1, 20) <= 0) continue;
      const ssize_t r = ::recv(fd, buf.data(), buf.size(), MSG_DONTWAIT);
      if (r <= 0) break;
      std::uint64_t got = 0;
      for (std::size_t i = 0; i < static_cast<std::size_t>(r);) {
        if (bodyLeft == 0) {
          head[headHave++] = buf[i++];
          if (headHave == 4) {
            bodyLeft = (std::size_t{head[0]} << 24) | (head[1] << 16) | (head[2] << 8) | head[3];
            headHave = 0;
          }
        } else {
          const std::size_t take = std::min(bodyLeft, static_cast<std::size_t>(r) - i);
          i += take;
          bodyLeft -= take;
          if (bodyLeft == 0) ++got;
        }
      }
      frames += got;
    }
    ::close(fd);
  }
  int listenFd = -1;
  std::uint16_t port = 0;
  std::atomic<bool> stop{false};
  std::atomic<std::uint64_t> frames{0};
  std::thread thread;
};

Bytes FrameOf(std::size_t payload) {
  const auto n = static_cast<std::uint32_t>(payload + 2);
  Bytes f(6 + payload, 3);
  for (int i = 0; i < 4; ++i) f[i] = static_cast<std::uint8_t>(n >> (24 - 8 * i));
  f[4] = 0;
  f[5] = 1;
  return f;
}

double TcpChannel(std::size_t size) {
  TcpSink sink;
  Scene scene;
  // The datagram helper frames alike and watches no events, so no registry is needed.
  auto helper = std::make_shared<Ruvo::NetworkUdpChannelHelper>();
  auto* channel = scene.network->CreateNetworkChannel("tcp", fw::ServiceType::Tcp, helper);
  channel->Connect("127.0.0.1", sink.port);
  while (!channel->Connected()) scene.engine.Step(1.0f / 60);
  const Bytes payload(size, 3);
  const std::uint64_t window = (4u << 20) / (size + 6);
  std::uint64_t sent = 0;
  const auto t0 = Clock::now();
  while (Seconds(t0) < g_case) {
    for (int i = 0; i < 512 && sent - sink.frames < window; ++i, ++sent) helper->SendMessage(1, payload);
    scene.engine.Step(1.0f / 60);
  }
  return static_cast<double>(sink.frames) / Seconds(t0);
}

double TcpRaw(std::size_t size, bool merged) {
  TcpSink sink;
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a = Loopback(sink.port);
  ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
  const int one = 1;
  ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  const Bytes frame = FrameOf(size);
  Bytes block;
  while (block.size() + frame.size() <= 65536) block.insert(block.end(), frame.begin(), frame.end());
  const Bytes& unit = merged ? block : frame;
  const auto t0 = Clock::now();
  while (Seconds(t0) < g_case) {
    for (int i = 0; i < 64; ++i) {
      std::size_t off = 0;
      while (off < unit.size()) {
        const ssize_t w = ::write(fd, unit.data() + off, unit.size() - off);
        if (w <= 0) break;
        off += static_cast<std::size_t>(w);
      }
    }
  }
  const double s = Seconds(t0);
  // What is still in flight is not counted: frames received in the time, as for the channel.
  const double rate = static_cast<double>(sink.frames) / s;
  ::close(fd);
  return rate;
}

void Tcp() {
  std::printf("TCP frames/s to the peer\n");
  for (std::size_t size : {64u, 1024u}) {
    const double channel = TcpChannel(size);
    const double naive = TcpRaw(size, false);
    const double merged = TcpRaw(size, true);
    std::printf("  %6zu B  channel %11.0f  write/frame %11.0f  merged 64K %11.0f  channel/naive %6.2f  channel/merged %4.2f\n",
                size, channel, naive, merged, channel / naive, channel / merged);
  }
}

void Syscall() {
  std::uint64_t n = 0;
  const auto t0 = Clock::now();
  while (Seconds(t0) < g_case / 2) {
    for (int i = 0; i < 1000; ++i, ++n) g_sink += static_cast<std::uint64_t>(::syscall(SYS_getppid));
  }
  std::printf("bare system call (getppid): %.1f ns\n", Seconds(t0) * 1e9 / static_cast<double>(n));
}

}  // namespace

int main(int argc, char** argv) {
  std::string only;
  for (int a = 1; a < argc; ++a) {
    if (std::strcmp(argv[a], "--quick") == 0) {
      g_case = 0.2;
    } else if (std::strcmp(argv[a], "--only") == 0 && a + 1 < argc) {
      only = argv[++a];
    } else {
      std::fprintf(stderr, "usage: %s [--quick] [--only framing|udp|tcp]\n", argv[0]);
      return 2;
    }
  }
  if (!only.empty() && only != "framing" && only != "udp" && only != "tcp") {
    std::fprintf(stderr, "--only takes framing, udp or tcp\n");
    return 2;
  }
  const auto runs = [&only](const char* name) { return only.empty() || only == name; };
  fw::Log::SetConsoleEnabled(false);
  Ruvo::UdpNetworkChannel::RegisterKind();
  Syscall();
  PoolPair();
  if (runs("framing")) Framing();
  if (runs("udp")) Udp(g_case < 0.5 ? 1 : 5);
  if (runs("tcp")) Tcp();
  return 0;
}
