/*
 * Plays the remote end of a connection over real loopback sockets, with the session function
 * deciding what is read and sent. A server constructor binds its port on the calling thread, then
 * starts one thread that hands the session a peer object. Peer reads go through a polling wait
 * that also watches the server's stop flag. The destructor sets that flag, joins the thread and
 * only then closes the socket the thread was using.
 */
#include "net/loopback_server.h"

#include <arpa/inet.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <utility>

namespace ruvo::testing {
namespace {

using Clock = std::chrono::steady_clock;

// Waits until `fd` is readable; false on stop or when kServerWait has passed.
bool WaitReadable(int fd, const std::atomic<bool>& stop) {
  const auto deadline = Clock::now() + kServerWait;
  while (!stop.load() && Clock::now() < deadline) {
    pollfd p{fd, POLLIN, 0};
    // The 20 ms slice limits how long a raised stop flag goes unnoticed; a timeout returns 0 and
    // the loop checks the flag and deadline again.
    const int r = ::poll(&p, 1, 20);
    if (r > 0) return true;
    if (r < 0) return false;
  }
  return false;
}

// Returns a bound socket that the caller must close, and throws if the socket cannot be created or
// bound. The zeroed address leaves the port at 0, so the system picks a free one, which
// getsockname then reads back into `port`.
int OpenBound(int type, bool ipv6, std::uint16_t& port) {
  const int fd = ::socket(ipv6 ? AF_INET6 : AF_INET, type, 0);
  if (fd < 0) throw std::runtime_error("socket failed");
  sockaddr_storage addr{};
  socklen_t length = 0;
  if (ipv6) {
    auto* a = reinterpret_cast<sockaddr_in6*>(&addr);
    a->sin6_family = AF_INET6;
    a->sin6_addr = in6addr_loopback;
    length = sizeof(sockaddr_in6);
  } else {
    auto* a = reinterpret_cast<sockaddr_in*>(&addr);
    a->sin_family = AF_INET;
    a->sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    length = sizeof(sockaddr_in);
  }
  if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), length) != 0) {
    ::close(fd);
    throw std::runtime_error("bind failed");
  }
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &length);
  port = ipv6 ? ntohs(reinterpret_cast<sockaddr_in6*>(&addr)->sin6_port)
              : ntohs(reinterpret_cast<sockaddr_in*>(&addr)->sin_port);
  return fd;
}

}  // namespace

ByteVector Frame(std::int16_t protoID, const ByteVector& payload) {
  // The length counts the two id bytes but not its own four: a 3-byte payload gives length 5 in a
  // 9-byte frame.
  const auto length = static_cast<std::uint32_t>(payload.size() + 2);
  // Going through the unsigned type keeps the bit pattern, so -2 becomes 0xFFFE and is written as
  // FF FE.
  const auto id = static_cast<std::uint16_t>(protoID);
  ByteVector out(6 + payload.size());
  out[0] = static_cast<std::uint8_t>(length >> 24);
  out[1] = static_cast<std::uint8_t>(length >> 16);
  out[2] = static_cast<std::uint8_t>(length >> 8);
  out[3] = static_cast<std::uint8_t>(length);
  out[4] = static_cast<std::uint8_t>(id >> 8);
  out[5] = static_cast<std::uint8_t>(id);
  std::copy(payload.begin(), payload.end(), out.begin() + 6);
  return out;
}

bool TcpPeer::ReadExactly(std::uint8_t* out, std::size_t n) {
  std::size_t got = 0;
  while (got < n) {
    // Each pass starts a new wait, so the time limit applies to each chunk and not to the whole
    // read.
    if (!WaitReadable(fd_, stop_)) return false;
    const ssize_t r = ::recv(fd_, out + got, n - got, 0);
    if (r <= 0) return false;
    got += static_cast<std::size_t>(r);
  }
  return true;
}

bool TcpPeer::ReadFrame(std::int16_t& protoID, ByteVector& payload) {
  std::uint8_t head[6];
  if (!ReadExactly(head, sizeof head)) return false;
  // The bytes are widened before shifting, because a first byte of 0x80 or more would not fit a
  // signed int after a shift by 24.
  const std::uint32_t length = (std::uint32_t{head[0]} << 24) | (std::uint32_t{head[1]} << 16) |
                               (std::uint32_t{head[2]} << 8) | head[3];
  // Below 2 there is no room for the id, and the 16 MiB cap keeps a garbage header from causing a
  // huge resize.
  if (length < 2 || length > (1u << 24)) return false;
  protoID = static_cast<std::int16_t>((head[4] << 8) | head[5]);
  payload.resize(length - 2);
  return payload.empty() || ReadExactly(payload.data(), payload.size());
}

bool TcpPeer::Write(const ByteVector& bytes) {
  std::size_t sent = 0;
  while (sent < bytes.size()) {
    // MSG_NOSIGNAL turns a write to a closed connection into an error return instead of a SIGPIPE
    // that would kill the test process.
    const ssize_t r = ::send(fd_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (r <= 0) return false;
    sent += static_cast<std::size_t>(r);
  }
  return true;
}

bool TcpPeer::WriteByteByByte(const ByteVector& bytes) {
  for (std::uint8_t b : bytes) {
    if (::send(fd_, &b, 1, MSG_NOSIGNAL) != 1) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

void TcpPeer::Close() {
  // The descriptor is swapped for -1, so a session may close the connection itself and the
  // server's own Close afterwards does nothing.
  if (fd_ >= 0) ::close(std::exchange(fd_, -1));
}

TcpTestServer::TcpTestServer(Session session, bool ipv6) {
  // Binding and listening happen before the thread starts, so Port() is valid and clients can
  // connect as soon as the constructor returns.
  listenFd_ = OpenBound(SOCK_STREAM, ipv6, port_);
  ::listen(listenFd_, 4);
  thread_ = std::thread([this, session = std::move(session)] {
    if (!WaitReadable(listenFd_, stop_)) return;
    const int fd = ::accept(listenFd_, nullptr, nullptr);
    if (fd < 0) return;
    const int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    TcpPeer peer(fd, stop_);
    session(peer);
    peer.Close();
  });
}

TcpTestServer::~TcpTestServer() {
  // The flag must be set before the join, or the join could last as long as a pending wait.
  stop_.store(true);
  thread_.join();
  ::close(listenFd_);
}

bool UdpPeer::Receive(ByteVector& out) {
  if (!WaitReadable(fd_, stop_)) return false;
  // No UDP payload reaches 65536 bytes, so nothing is cut off; the buffer then shrinks to the
  // received size, which may be 0 for an empty datagram.
  out.resize(65536);
  // recvfrom overwrites this with the sender's address size, so the full capacity has to be set
  // again before each call.
  fromLength_ = sizeof from_;
  const ssize_t r =
      ::recvfrom(fd_, out.data(), out.size(), 0, reinterpret_cast<sockaddr*>(&from_), &fromLength_);
  if (r < 0) return false;
  out.resize(static_cast<std::size_t>(r));
  return true;
}

bool UdpPeer::Reply(const ByteVector& datagram) {
  return ::sendto(fd_, datagram.data(), datagram.size(), 0, reinterpret_cast<sockaddr*>(&from_),
                  fromLength_) == static_cast<ssize_t>(datagram.size());
}

UdpTestServer::UdpTestServer(Session session, bool ipv6) {
  fd_ = OpenBound(SOCK_DGRAM, ipv6, port_);
  thread_ = std::thread([this, session = std::move(session)] {
    UdpPeer peer(fd_, stop_);
    session(peer);
  });
}

UdpTestServer::~UdpTestServer() {
  stop_.store(true);
  thread_.join();
  ::close(fd_);
}

}  // namespace ruvo::testing
