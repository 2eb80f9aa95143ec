/*
 * Opens a channel's TCP connection, cuts the received byte stream into packets and sends queued
 * bytes. The channel creates a transport for each connection and posts its connect and close to
 * the network thread, while sending appends straight to a mutex-guarded buffer. On that thread two
 * chains run side by side: ReadMore, OnRead and Parse repeat until an error or a close, and
 * WriteNext and OnWritten repeat until the buffer is empty. Results go out as items posted to the
 * shared link, stamped with the connection's generation. Pending handlers hold a shared pointer to
 * the transport, so it can outlive the channel's own pointer.
 */
#include "framework/network/network_tcp_channel.h"

#include <algorithm>
#include <asio/connect.hpp>
#include <asio/ip/tcp.hpp>
#include <asio/post.hpp>
#include <asio/read.hpp>
#include <asio/write.hpp>
#include <cstring>
#include <mutex>
#include <utility>

#include "framework/log/log.h"
#include "framework/network/network_context.h"
#include "framework/pool/reference_pool.h"

namespace ruvo::framework {
namespace detail {

// The socket work of one connection. Everything but Write runs on the network thread; Write
// only appends to the guarded outgoing buffer.
class TcpTransport : public std::enable_shared_from_this<TcpTransport> {
 public:
  TcpTransport(asio::io_context& io, std::shared_ptr<NetworkChannelLink> link,
               std::uint64_t generation, std::size_t headerLength)
      : socket_(io), link_(std::move(link)), generation_(generation), headerLength_(headerLength) {}

  ~TcpTransport() {
    // Still set when the connection ends between a header and its body. Parse nulls header_
    // wherever it gives the header away, so nothing is released twice.
    if (header_) ReferencePool::TryRelease(header_);
  }

  void Start(asio::ip::tcp::endpoint endpoint) {
    socket_.async_connect(endpoint, [self = shared_from_this()](const std::error_code& ec) {
      self->OnConnect(ec);
    });
  }

  // Bytes written before the connection is up wait in txPending_ until OnConnect starts the first
  // write; `packets` travels with them for the sent count.
  void Write(std::vector<std::uint8_t> bytes, std::int32_t packets) {
    bool kick = false;
    {
      std::lock_guard lock(txMutex_);
      if (txPending_.empty()) {
        txPending_ = std::move(bytes);
      } else {
        txPending_.insert(txPending_.end(), bytes.begin(), bytes.end());
      }
      txPendingPackets_ += packets;
      // Claimed under the lock, so one write chain runs at a time: of two quick calls the first
      // posts WriteNext, the second finds writing_ true and only appends, and both go out together
      // if WriteNext has not run yet.
      if (connected_ && !writing_) kick = writing_ = true;
    }
    if (kick) {
      asio::post(socket_.get_executor(), [self = shared_from_this()] { self->WriteNext(); });
    }
  }

  void Close() {
    // Set first, because closing completes the pending operations with an error and their handlers
    // must return without reporting it.
    closed_ = true;
    std::error_code ignored;
    socket_.shutdown(asio::ip::tcp::socket::shutdown_both, ignored);
    socket_.close(ignored);
  }

 private:
  static constexpr std::size_t kReadChunk = 64 * 1024;

  void OnConnect(const std::error_code& ec) {
    if (closed_) return;
    if (ec) {
      link_->PostError(generation_, NetworkErrorCode::ConnectError, ec.value(), ec.message(), true);
      return;
    }
    std::error_code ignored;
    // Small packets go out at once instead of being held back to be joined with later ones; the
    // connection works without the option, so a failure is ignored.
    socket_.set_option(asio::ip::tcp::no_delay(true), ignored);
    NetworkInbound item;
    item.kind = NetworkInbound::Kind::Connected;
    item.generation = generation_;
    // Posted before the first read starts, so no packet of this connection is posted ahead of it.
    link_->Post(std::move(item));
    bool kick = false;
    {
      std::lock_guard lock(txMutex_);
      connected_ = true;
      if (!txPending_.empty() && !writing_) kick = writing_ = true;
    }
    // Called after the lock is dropped, since WriteNext takes the same non-recursive mutex.
    if (kick) WriteNext();
    rx_.resize(kReadChunk);
    ReadMore();
  }

  void WriteNext() {
    if (closed_) return;
    {
      std::lock_guard lock(txMutex_);
      if (txPending_.empty()) {
        // Cleared under the same lock as the emptiness test. Otherwise a Write in between could
        // append, see writing_ still true and start nothing, leaving its bytes stranded.
        writing_ = false;
        return;
      }
      // The bytes of a running write must not move or change, so they sit in txActive_, which
      // Write does not touch, while new ones gather in txPending_.
      txActive_.swap(txPending_);
      txPending_.clear();
      txActivePackets_ = std::exchange(txPendingPackets_, 0);
    }
    // async_write keeps writing until every byte is out, so short writes are covered.
    asio::async_write(socket_, asio::buffer(txActive_),
                      [self = shared_from_this()](const std::error_code& ec, std::size_t) {
                        self->OnWritten(ec);
                      });
  }

  void OnWritten(const std::error_code& ec) {
    if (closed_) return;
    if (ec) {
      // writing_ stays true here, so later Write calls start nothing on the failed connection.
      link_->PostError(generation_, NetworkErrorCode::SendError, ec.value(), ec.message(), true);
      return;
    }
    link_->AddSent(txActivePackets_);
    txActive_.clear();
    WriteNext();
  }

  void ReadMore() {
    // Keep the unread bytes at the front and room for the packet being waited for behind them.
    if (rxBegin_ > 0 && (rxEnd_ == rx_.size() || rxBegin_ == rxEnd_)) {
      // With a 65536-byte buffer filled to its end and rxBegin_ at 65000, the 536 unread bytes
      // move to the front and 65000 bytes become free. The ranges may overlap, hence memmove.
      std::memmove(rx_.data(), rx_.data() + rxBegin_, rxEnd_ - rxBegin_);
      rxEnd_ -= rxBegin_;
      rxBegin_ = 0;
    }
    const std::size_t need = header_ ? bodyLength_ : headerLength_;
    // Grows in one step to fit the whole awaited part: a body of 100000 bytes turns a 65536-byte
    // buffer with rxBegin_ at 0 into one of 100000.
    if (rx_.size() - rxBegin_ < need) rx_.resize(rxBegin_ + need);
    // A read into an empty range would complete at once with no bytes, so some room must remain.
    if (rxEnd_ == rx_.size()) rx_.resize(rx_.size() + kReadChunk);
    socket_.async_read_some(
        asio::buffer(rx_.data() + rxEnd_, rx_.size() - rxEnd_),
        [self = shared_from_this()](const std::error_code& ec, std::size_t n) {
          self->OnRead(ec, n);
        });
  }

  void OnRead(const std::error_code& ec, std::size_t n) {
    if (closed_) return;
    if (ec) {
      // A cancelled read is no fault of the connection, so it is not reported.
      if (ec == asio::error::operation_aborted) return;
      if (ec == asio::error::eof) {
        // A decoded header or any unread byte means a packet was cut short, for example 2 bytes of
        // a 4-byte header; otherwise the peer closed between packets, which is not an error.
        if (header_ != nullptr || rxEnd_ > rxBegin_) {
          link_->PostError(generation_, NetworkErrorCode::ReceiveError, 0,
                           "Connection closed by the peer in the middle of a packet.", true);
        } else {
          NetworkInbound item;
          item.kind = NetworkInbound::Kind::PeerClosed;
          item.generation = generation_;
          link_->Post(std::move(item));
        }
        return;
      }
      link_->PostError(generation_, NetworkErrorCode::ReceiveError, ec.value(), ec.message(), true);
      return;
    }
    rxEnd_ += n;
    const bool ok = Parse();
    // Posted even when Parse failed, because the batch then ends with the error item, behind the
    // packets decoded before it.
    link_->Post(batch_);
    if (ok) ReadMore();
  }

  // Cuts every whole packet out of the bytes read; false when the stream cannot go on.
  bool Parse() {
    // Each round handles one packet. A header is decoded once and kept in header_, so when its
    // body is incomplete the next read resumes at the body check.
    for (;;) {
      if (header_ == nullptr) {
        if (rxEnd_ - rxBegin_ < headerLength_) return true;
        MemoryStream headerBytes = MemoryStream::View(rx_.data() + rxBegin_, headerLength_);
        std::any custom;
        std::string error;
        header_ = link_->DecodeHeader(headerBytes, custom, error);
        if (custom.has_value()) PostCustom(std::move(custom));
        if (header_ == nullptr) {
          Fail(NetworkErrorCode::DeserializePacketHeaderError,
               error.empty() ? "Packet header is invalid." : error);
          return false;
        }
        // Unsigned: a negative length is as far out of range as a huge one.
        const auto length = static_cast<std::uint32_t>(header_->Length());
        const std::uint32_t cap = link_->MaxPacketLength();
        // Checked before ReadMore sizes the buffer for the body. With a limit of 65536, a length
        // of -1 reads as 4294967295 and is refused.
        if (length > cap) {
          ReferencePool::TryRelease(std::exchange(header_, nullptr));
          Fail(NetworkErrorCode::DeserializePacketHeaderError,
               Log::Format("Packet length '{0}' is out of range, the limit is '{1}'.", length, cap));
          return false;
        }
        bodyLength_ = length;
        rxBegin_ += headerLength_;
      }
      // A body length of 0 passes at once, and the packet is decoded from an empty stream.
      if (rxEnd_ - rxBegin_ < bodyLength_) return true;
      MemoryStream body = MemoryStream::View(rx_.data() + rxBegin_, bodyLength_);
      // Only the index moves; the bytes under `body` stay where they are until ReadMore runs after
      // this loop.
      rxBegin_ += bodyLength_;
      std::any custom;
      std::string error;
      // The header is handed over with the call, and header_ becomes null so that the next round
      // starts with a new header.
      Packet* packet = link_->DecodePacket(std::exchange(header_, nullptr), body, custom, error);
      if (custom.has_value()) PostCustom(std::move(custom));
      if (packet == nullptr) {
        Fail(NetworkErrorCode::DeserializePacketError, error.empty() ? "Packet is invalid." : error);
        return false;
      }
      link_->AddReceived(1);
      batch_.push_back(NetworkChannelLink::PacketItem(generation_, packet));
    }
  }

  // Queues a helper's custom error in order with the packets around it; by itself it does not stop
  // parsing.
  void PostCustom(std::any custom) {
    NetworkInbound item;
    item.kind = NetworkInbound::Kind::CustomError;
    item.generation = generation_;
    item.custom = std::move(custom);
    batch_.push_back(std::move(item));
  }

  // Goes through the batch, not PostError, so the error stays behind packets already cut from the
  // same read. Callers return false afterwards to end reading.
  void Fail(NetworkErrorCode code, std::string message) {
    NetworkInbound item;
    item.kind = NetworkInbound::Kind::Error;
    item.generation = generation_;
    item.code = code;
    item.message = std::move(message);
    item.closes = true;
    batch_.push_back(std::move(item));
  }

  asio::ip::tcp::socket socket_;
  std::shared_ptr<NetworkChannelLink> link_;
  const std::uint64_t generation_;
  const std::size_t headerLength_;
  bool closed_ = false;

  // Receiving (network thread).
  std::vector<std::uint8_t> rx_;
  // The unread bytes are those from rxBegin_ up to rxEnd_, with rxBegin_ <= rxEnd_ <= rx_.size().
  std::size_t rxBegin_ = 0;
  std::size_t rxEnd_ = 0;
  IPacketHeader* header_ = nullptr;  // decoded, waiting for its body
  std::size_t bodyLength_ = 0;
  std::vector<NetworkInbound> batch_;

  // Sending: txPending_ and the flags are shared with Write; txActive_ is the write in flight.
  std::mutex txMutex_;
  std::vector<std::uint8_t> txPending_;
  std::int32_t txPendingPackets_ = 0;
  bool writing_ = false;
  bool connected_ = false;
  std::vector<std::uint8_t> txActive_;
  std::int32_t txActivePackets_ = 0;
};

}  // namespace detail

TcpNetworkChannel::TcpNetworkChannel(std::string name,
                                     std::shared_ptr<INetworkChannelHelper> helper,
                                     NetworkContext& context, ServiceType type)
    : NetworkChannel(std::move(name), std::move(helper), context), type_(type) {
  if (type != ServiceType::Tcp && type != ServiceType::TcpWithSyncReceive) {
    throw ruvo::NotSupportedError("A TCP channel is of service type Tcp or TcpWithSyncReceive.");
  }
}

TcpNetworkChannel::~TcpNetworkChannel() {
  // The base shuts down too, but CloseKind must run while this part of the object exists.
  try {
    Shutdown();
  } catch (const std::exception& e) {
    // An exception leaving a destructor would end the program, so it is only logged.
    Log::Error("Network channel '{0}' shutdown failed: {1}", Name(), e.what());
  }
}

void TcpNetworkChannel::ConnectKind(const std::string& address, std::uint16_t port) {
  Helper()->PrepareForConnecting();
  const std::int32_t headerLength = Helper()->PacketHeaderLength();
  // Refused before a transport exists: with a length of 0, Parse would decode headers out of no
  // bytes at all.
  if (headerLength <= 0) {
    RaiseError(NetworkErrorCode::SocketError, 0, "Packet header length is invalid.");
    return;
  }
  asio::io_context& io = Context().Io();
  transport_ = std::make_shared<detail::TcpTransport>(io, Link(), Generation(),
                                                      static_cast<std::size_t>(headerLength));
  SetActive(true);
  const asio::ip::tcp::endpoint endpoint(asio::ip::make_address(address), port);
  // The handler owns a reference of its own, so the transport is still there if CloseKind drops
  // the channel's pointer first.
  asio::post(io, [t = transport_, endpoint] { t->Start(endpoint); });
}

void TcpNetworkChannel::SendKind(std::vector<std::uint8_t> bytes, std::int32_t packets) {
  // Without a transport the bytes are dropped silently.
  if (transport_) transport_->Write(std::move(bytes), packets);
}

void TcpNetworkChannel::CloseKind() {
  // Null before the first connect and after a close, so a repeated call does nothing.
  if (!transport_) return;
  // The socket is closed, and its last work ends, on the network thread.
  asio::post(Context().Io(), [t = std::move(transport_)] { t->Close(); });
  transport_.reset();
}

}  // namespace ruvo::framework
