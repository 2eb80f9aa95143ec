#include "net/udp_network_channel.h"

#include <asio/ip/udp.hpp>
#include <asio/post.hpp>
#if defined(__linux__)
#include <sys/socket.h>
#endif

#include <algorithm>
#include <array>
#include <cerrno>
#include <mutex>
#include <utility>

#include "framework/log/log.h"
#include "framework/network/network_component.h"
#include "framework/network/network_context.h"
#include "framework/pool/reference_pool.h"

namespace Ruvo {
namespace fw = ruvo::framework;

namespace detail {

// The socket work of one connection; everything but Send runs on the network thread.
class UdpTransport : public std::enable_shared_from_this<UdpTransport> {
 public:
  UdpTransport(asio::io_context& io, std::shared_ptr<fw::NetworkChannelLink> link,
               std::uint64_t generation)
      : socket_(io), link_(std::move(link)), generation_(generation) {}

  // Main thread, before the transport is shared with the network thread.
  bool Open(const asio::ip::udp::endpoint& destination) {
    std::error_code ec;
    socket_.open(destination.protocol(), ec);
    if (ec) return false;
    // Bound now, so that replies can arrive before the first send.
    const asio::ip::udp::endpoint any(destination.address().is_v4()
                                          ? asio::ip::address(asio::ip::address_v4::any())
                                          : asio::ip::address(asio::ip::address_v6::any()),
                                      0);
    socket_.bind(any, ec);
    if (ec) return false;
    // Larger buffers are a wish, not a need: the system caps them, and a refusal is no failure.
    std::error_code ignored;
    socket_.set_option(asio::socket_base::receive_buffer_size(UdpNetworkChannel::kSocketBufferBytes),
                       ignored);
    socket_.set_option(asio::socket_base::send_buffer_size(UdpNetworkChannel::kSocketBufferBytes),
                       ignored);
    // Sends and receives are tried at once and only wait when the socket would block.
    socket_.non_blocking(true, ec);
    if (ec) return false;
    destination_ = destination;
    return true;
  }

  void StartReceive() {
#if defined(__linux__)
    // Woken when datagrams wait, then read in batches of one system call each.
    socket_.async_wait(asio::socket_base::wait_read,
                       [self = shared_from_this()](const std::error_code& ec) {
                         self->OnReadable(ec);
                       });
#else
    socket_.async_receive_from(
        asio::buffer(rx_), from_,
        [self = shared_from_this()](const std::error_code& ec, std::size_t n) {
          self->OnReceive(ec, n);
        });
#endif
  }

  // Main thread.
  void Send(std::vector<std::uint8_t> datagram) {
    bool kick = false;
    {
      std::lock_guard lock(txMutex_);
      tx_.push_back(std::move(datagram));
      if (!sending_) kick = sending_ = true;
    }
    if (kick) {
      asio::post(socket_.get_executor(), [self = shared_from_this()] { self->SendNext(); });
    }
  }

  void Close() {
    closed_ = true;
    std::error_code ignored;
    socket_.close(ignored);
  }

 private:
  static constexpr int kReceiveBatch = 64;  // datagrams taken per wake-up, for fairness
  static constexpr std::size_t kSendBatch = 64;  // datagrams per system call
  // Bytes of one receive slot: one more than a datagram may have, so that a full slot shows
  // the socket cut the datagram.
  static constexpr std::size_t kSlotBytes = UdpNetworkChannel::kReceiveBufferSize + 1;

  // Sends what is queued until the queue is empty or the socket would block. The queue is
  // taken whole, and its datagrams go out in batches of one system call each.
  void SendNext() {
    while (!closed_) {
      if (next_ == outgoing_.size()) {
        link_->RecycleBuffers(outgoing_);
        next_ = 0;
        std::lock_guard lock(txMutex_);
        if (tx_.empty()) {
          sending_ = false;
          return;
        }
        outgoing_.swap(tx_);
      }
      std::error_code ec;
      const std::size_t sent = SendBatch(ec);
      if (ec == asio::error::would_block || ec == asio::error::try_again) {
        socket_.async_wait(asio::socket_base::wait_write,
                           [self = shared_from_this()](const std::error_code& wec) {
                             if (!wec) self->SendNext();
                           });
        return;
      }
      if (sent > 0) link_->AddSent(static_cast<std::int32_t>(sent));
      next_ += sent;
      if (ec) {
        // The datagram that failed is dropped; the channel stays active and tries the next.
        link_->PostError(generation_, fw::NetworkErrorCode::SendError, ec.value(), ec.message(),
                         false);
        ++next_;
      }
    }
  }

  // Sends datagrams from outgoing_[next_] on; returns how many went out before the first
  // failure, which is left in `ec`.
  std::size_t SendBatch(std::error_code& ec) {
    const std::size_t count = std::min<std::size_t>(kSendBatch, outgoing_.size() - next_);
#if defined(__linux__)
    mmsghdr messages[kSendBatch];
    iovec parts[kSendBatch];
    for (std::size_t i = 0; i < count; ++i) {
      std::vector<std::uint8_t>& datagram = outgoing_[next_ + i];
      parts[i] = iovec{datagram.data(), datagram.size()};
      messages[i] = mmsghdr{};
      messages[i].msg_hdr.msg_name = destination_.data();
      messages[i].msg_hdr.msg_namelen = static_cast<socklen_t>(destination_.size());
      messages[i].msg_hdr.msg_iov = &parts[i];
      messages[i].msg_hdr.msg_iovlen = 1;
    }
    int sent;
    do {
      sent = ::sendmmsg(socket_.native_handle(), messages, static_cast<unsigned>(count), MSG_DONTWAIT);
    } while (sent < 0 && errno == EINTR);
    if (sent < 0) {
      ec = std::error_code(errno, asio::error::get_system_category());
      return 0;
    }
    return static_cast<std::size_t>(sent);
#else
    for (std::size_t i = 0; i < count; ++i) {
      const std::vector<std::uint8_t>& datagram = outgoing_[next_ + i];
      socket_.send_to(asio::buffer(datagram), destination_, 0, ec);
      if (ec) return i;
    }
    return count;
#endif
  }

  // False, after posting the error, when the wait or the receive failed and receiving ends.
  bool ReceiveOk(const std::error_code& ec) {
    if (!ec) return true;
    if (ec != asio::error::operation_aborted) {
      link_->PostError(generation_, fw::NetworkErrorCode::ReceiveError, ec.value(), ec.message(),
                       false);
    }
    return false;
  }

#if defined(__linux__)
  static constexpr unsigned kReceiveCall = 16;  // datagrams per recvmmsg call

  // Takes the datagrams waiting, up to kReceiveBatch, then waits again.
  void OnReadable(const std::error_code& ec) {
    if (closed_ || !ReceiveOk(ec)) return;
    if (slots_.empty()) slots_.resize(kReceiveCall * kSlotBytes);
    for (int taken = 0; taken < kReceiveBatch;) {
      mmsghdr messages[kReceiveCall];
      iovec parts[kReceiveCall];
      for (unsigned i = 0; i < kReceiveCall; ++i) {
        parts[i] = iovec{slots_.data() + i * kSlotBytes, kSlotBytes};
        messages[i] = mmsghdr{};
        messages[i].msg_hdr.msg_iov = &parts[i];
        messages[i].msg_hdr.msg_iovlen = 1;
      }
      int got;
      do {
        got = ::recvmmsg(socket_.native_handle(), messages, kReceiveCall, MSG_DONTWAIT, nullptr);
      } while (got < 0 && errno == EINTR);
      if (got < 0) {
        if (errno == EAGAIN || errno == EWOULDBLOCK) break;
        Fail(fw::NetworkErrorCode::ReceiveError, errno,
             std::error_code(errno, asio::error::get_system_category()).message());
        link_->Post(batch_);
        return;
      }
      for (int i = 0; i < got; ++i) {
        const bool cut = (messages[i].msg_hdr.msg_flags & MSG_TRUNC) != 0;
        if (!Take(slots_.data() + static_cast<std::size_t>(i) * kSlotBytes,
                  cut ? kSlotBytes : messages[i].msg_len)) {
          link_->Post(batch_);
          return;
        }
      }
      taken += got;
      if (got < static_cast<int>(kReceiveCall)) break;  // nothing more is waiting
    }
    link_->Post(batch_);
    StartReceive();
  }
#else
  void OnReceive(const std::error_code& ec, std::size_t n) {
    if (closed_ || !ReceiveOk(ec)) return;
    // Take this datagram and those already waiting, then wait again.
    for (int taken = 1;; ++taken) {
      if (!Take(rx_.data(), n)) {
        link_->Post(batch_);
        return;
      }
      if (taken == kReceiveBatch) break;
      std::error_code rec;
      n = socket_.receive_from(asio::buffer(rx_), from_, 0, rec);
      if (rec == asio::error::would_block || rec == asio::error::try_again) break;
      if (rec) {
        Fail(fw::NetworkErrorCode::ReceiveError, rec.value(), rec.message());
        link_->Post(batch_);
        return;
      }
    }
    link_->Post(batch_);
    StartReceive();
  }
#endif

  // Decodes the datagram of `n` bytes at `data` into the batch; false when receiving must stop.
  bool Take(const std::uint8_t* data, std::size_t n) {
    // An empty datagram is a datagram, not a closed connection: nothing to deliver.
    if (n == 0) return true;
    // A slot holds one byte more than a datagram may: filling it means the socket cut one.
    if (n > UdpNetworkChannel::kReceiveBufferSize) {
      Fail(fw::NetworkErrorCode::ReceiveError, 0,
           fw::Log::Format("Datagram longer than {0} bytes dropped.",
                           UdpNetworkChannel::kReceiveBufferSize));
      return true;
    }
    link_->AddReceived(1);
    fw::MemoryStream stream = fw::MemoryStream::View(data, n);
    std::any custom;
    std::string error;
    fw::IPacketHeader* header = link_->DecodeHeader(stream, custom, error);
    if (custom.has_value()) PostCustom(std::move(custom));
    if (header == nullptr) {
      Fail(fw::NetworkErrorCode::DeserializePacketHeaderError, 0,
           error.empty() ? "Packet header is invalid." : error);
      fw::NetworkInbound item;
      item.kind = fw::NetworkInbound::Kind::Deactivate;
      item.generation = generation_;
      batch_.push_back(std::move(item));
      return false;
    }
    custom.reset();
    fw::Packet* packet = link_->DecodePacket(header, stream, custom, error);
    if (custom.has_value()) PostCustom(std::move(custom));
    if (packet == nullptr) {
      Fail(fw::NetworkErrorCode::DeserializePacketError, 0, error.empty() ? "Packet is invalid." : error);
    } else {
      batch_.push_back(fw::NetworkChannelLink::PacketItem(generation_, packet));
    }
    return true;
  }

  void Fail(fw::NetworkErrorCode code, std::int32_t socketError, std::string message) {
    fw::NetworkInbound item;
    item.kind = fw::NetworkInbound::Kind::Error;
    item.generation = generation_;
    item.code = code;
    item.socketError = socketError;
    item.message = std::move(message);
    batch_.push_back(std::move(item));
  }

  void PostCustom(std::any custom) {
    fw::NetworkInbound item;
    item.kind = fw::NetworkInbound::Kind::CustomError;
    item.generation = generation_;
    item.custom = std::move(custom);
    batch_.push_back(std::move(item));
  }

  asio::ip::udp::socket socket_;
  std::shared_ptr<fw::NetworkChannelLink> link_;
  const std::uint64_t generation_;
  asio::ip::udp::endpoint destination_;
  bool closed_ = false;

#if defined(__linux__)
  std::vector<std::uint8_t> slots_;  // kReceiveCall receive slots, made on the first wake-up
#else
  std::array<std::uint8_t, kSlotBytes> rx_{};
  asio::ip::udp::endpoint from_;
#endif

  std::mutex txMutex_;  // guards tx_ and sending_
  std::vector<std::vector<std::uint8_t>> tx_;
  bool sending_ = false;
  std::vector<std::vector<std::uint8_t>> outgoing_;  // taken from tx_, sent from next_ on
  std::size_t next_ = 0;
  std::vector<fw::NetworkInbound> batch_;
};

}  // namespace detail

UdpNetworkChannel::UdpNetworkChannel(std::string name,
                                     std::shared_ptr<fw::INetworkChannelHelper> helper,
                                     fw::NetworkContext& context)
    : NetworkChannel(std::move(name), std::move(helper), context) {
  SetHeartBeatInterval(0.0f);
}

UdpNetworkChannel::~UdpNetworkChannel() {
  // CloseKind must run while this part of the object exists.
  try {
    Shutdown();
  } catch (const std::exception& e) {
    fw::Log::Error("Network channel '{0}' shutdown failed: {1}", Name(), e.what());
  }
}

void UdpNetworkChannel::RegisterKind() {
  fw::NetworkComponent::RegisterChannelKind(
      fw::ServiceType::UDP,
      [](const std::string& name, std::shared_ptr<fw::INetworkChannelHelper> helper,
         fw::NetworkContext& context) -> std::unique_ptr<fw::NetworkChannel> {
        return std::make_unique<UdpNetworkChannel>(name, std::move(helper), context);
      });
}

void UdpNetworkChannel::ConnectKind(const std::string& address, std::uint16_t port) {
  asio::io_context& io = Context().Io();
  const asio::ip::udp::endpoint destination(asio::ip::make_address(address), port);
  auto transport = std::make_shared<detail::UdpTransport>(io, Link(), Generation());
  if (!transport->Open(destination)) {
    RaiseError(fw::NetworkErrorCode::SocketError, 0, "Initialize network channel failure.");
    return;
  }
  transport_ = std::move(transport);
  SetActive(true);
  SetConnected(true);  // usable as soon as Connect returns
  hasDestination_ = true;
  Helper()->PrepareForConnecting();
  asio::post(io, [t = transport_] { t->StartReceive(); });
}

void UdpNetworkChannel::SendKind(std::vector<std::uint8_t> bytes, std::int32_t) {
  if (!hasDestination_ || !transport_) {
    RaiseError(fw::NetworkErrorCode::SendError, 0, " send ipEndPoint is null for udp send", true);
    return;
  }
  transport_->Send(std::move(bytes));
}

void UdpNetworkChannel::CloseKind() {
  if (!transport_) return;
  asio::post(Context().Io(), [t = std::move(transport_)] { t->Close(); });
  transport_.reset();
}

}  // namespace Ruvo
