#pragma once
// A small game server on loopback for the channel tests, on plain sockets so that it can send
// exactly the bytes a test needs (fragments, merged frames, bad headers, odd datagrams). Each
// server runs one session on its own thread; every wait is bounded, and destruction stops the
// session and joins.
#include <netinet/in.h>
#include <sys/socket.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <thread>
#include <vector>

namespace ruvo::testing {

using ByteVector = std::vector<std::uint8_t>;

/// The frame of one packet: length (2 + payload), protocol id, payload, big-endian.
ByteVector Frame(std::int16_t protoID, const ByteVector& payload);

/// How long a server waits for anything before giving up.
inline constexpr std::chrono::milliseconds kServerWait{5000};

/// One accepted stream connection, used on the server thread.
class TcpPeer {
 public:
  TcpPeer(int fd, const std::atomic<bool>& stop) : fd_(fd), stop_(stop) {}
  /// Reads exactly `n` bytes; false on close, error, stop or timeout.
  bool ReadExactly(std::uint8_t* out, std::size_t n);
  /// Reads one frame; false when none arrives whole.
  bool ReadFrame(std::int16_t& protoID, ByteVector& payload);
  /// Writes all bytes in one call where the socket allows.
  bool Write(const ByteVector& bytes);
  /// Writes one byte per send, pausing between them.
  bool WriteByteByByte(const ByteVector& bytes);
  /// Closes the connection.
  void Close();

 private:
  int fd_;
  const std::atomic<bool>& stop_;
};

class TcpTestServer {
 public:
  using Session = std::function<void(TcpPeer&)>;
  /// Listens on 127.0.0.1 (or ::1) on an ephemeral port; runs `session` for the first
  /// connection, then closes it.
  explicit TcpTestServer(Session session, bool ipv6 = false);
  ~TcpTestServer();
  std::uint16_t Port() const { return port_; }

 private:
  int listenFd_ = -1;
  std::uint16_t port_ = 0;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

/// The datagram end of the server, used on the server thread.
class UdpPeer {
 public:
  UdpPeer(int fd, const std::atomic<bool>& stop) : fd_(fd), stop_(stop) {}
  /// Receives one datagram and remembers its sender; false on stop or timeout.
  bool Receive(ByteVector& out);
  /// Sends one datagram to the last sender.
  bool Reply(const ByteVector& datagram);

 private:
  int fd_;
  const std::atomic<bool>& stop_;
  sockaddr_storage from_{};
  socklen_t fromLength_ = 0;
};

class UdpTestServer {
 public:
  using Session = std::function<void(UdpPeer&)>;
  /// Binds 127.0.0.1 (or ::1) on an ephemeral port and runs `session`.
  explicit UdpTestServer(Session session, bool ipv6 = false);
  ~UdpTestServer();
  std::uint16_t Port() const { return port_; }

 private:
  int fd_ = -1;
  std::uint16_t port_ = 0;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

}  // namespace ruvo::testing
