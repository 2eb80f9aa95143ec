/*
 * Passes results from the network thread to the main thread and lends out the helper for decoding.
 * Packets and events are posted into one inbox, which the main thread swaps out whole, while sent
 * buffers come back through a small store to be filled again. Inbox, helper and buffers each have
 * their own mutex, so a slow decode does not hold up posting.
 */
#include "framework/network/network_channel_link.h"

#include <exception>
#include <utility>

#include "framework/pool/reference_pool.h"

namespace ruvo::framework {

NetworkChannelLink::NetworkChannelLink(INetworkChannelHelper* helper,
                                       std::uint32_t maxPacketLength)
    : helper_(helper), maxPacketLength_(maxPacketLength) {}

NetworkChannelLink::~NetworkChannelLink() {
  for (NetworkInbound& item : inbox_) {
    if (item.packet) ReferencePool::TryRelease(item.packet);
  }
}

void NetworkChannelLink::Post(NetworkInbound item) {
  const bool isPacket = item.packet != nullptr;
  std::lock_guard lock(inboxMutex_);
  inbox_.push_back(std::move(item));
  // Counted while the inbox is still locked, so a packet is already in the count when PacketsTaken
  // subtracts it.
  if (isPacket) pending_.fetch_add(1);
}

void NetworkChannelLink::Post(std::vector<NetworkInbound>& items) {
  if (items.empty()) return;
  std::int32_t packets = 0;
  // One lock for the whole batch keeps its items together and in order; three packets and one
  // error add 3 to the pending count.
  std::lock_guard lock(inboxMutex_);
  for (NetworkInbound& item : items) {
    if (item.packet) ++packets;
    inbox_.push_back(std::move(item));
  }
  pending_.fetch_add(packets);
  items.clear();
}

void NetworkChannelLink::RecycleBuffers(std::vector<std::vector<std::uint8_t>>& buffers) {
  {
    std::lock_guard lock(buffersMutex_);
    for (auto& b : buffers) {
      if (buffers_.size() >= kKeptBuffers) break;
      // A buffer above 1 MiB is dropped so that one huge packet does not pin its memory; clear()
      // below keeps the capacity of the others.
      if (b.capacity() == 0 || b.capacity() > kKeptBufferBytes) continue;
      b.clear();
      buffers_.push_back(std::move(b));
    }
  }
  buffers.clear();  // what was not kept is freed here, outside the lock
}

std::vector<std::uint8_t> NetworkChannelLink::TakeBuffer() {
  std::lock_guard lock(buffersMutex_);
  if (buffers_.empty()) return {};
  std::vector<std::uint8_t> b = std::move(buffers_.back());
  buffers_.pop_back();
  return b;
}

void NetworkChannelLink::PostError(std::uint64_t generation, NetworkErrorCode code,
                                   std::int32_t socketError, std::string message, bool closes) {
  NetworkInbound item;
  item.kind = NetworkInbound::Kind::Error;
  item.generation = generation;
  item.code = code;
  item.socketError = socketError;
  item.message = std::move(message);
  item.closes = closes;
  Post(std::move(item));
}

NetworkInbound NetworkChannelLink::PacketItem(std::uint64_t generation, Packet* packet) {
  NetworkInbound item;
  item.kind = NetworkInbound::Kind::Packet;
  item.generation = generation;
  item.packet = packet;
  return item;
}

IPacketHeader* NetworkChannelLink::DecodeHeader(MemoryStream& source, std::any& custom,
                                                std::string& error) {
  // Held for the whole decode, which is what makes DetachHelper wait until the helper is no longer
  // in use.
  std::lock_guard lock(helperMutex_);
  if (helper_ == nullptr) return nullptr;
  try {
    return helper_->DeserializePacketHeader(source, custom);
  } catch (const std::exception& e) {
    error = e.what();
    return nullptr;
  }
}

Packet* NetworkChannelLink::DecodePacket(IPacketHeader* header, MemoryStream& source,
                                         std::any& custom, std::string& error) {
  std::lock_guard lock(helperMutex_);
  if (helper_ == nullptr) {
    ReferencePool::TryRelease(header);
    return nullptr;
  }
  try {
    return helper_->DeserializePacket(header, source, custom);
  } catch (const std::exception& e) {
    error = e.what();
    return nullptr;
  }
}

void NetworkChannelLink::TakeInbox(std::vector<NetworkInbound>& out) {
  // Must come before the swap, or old items would go back into the inbox. The swap also hands over
  // the vector's storage for reuse; the pending count stays until PacketsTaken.
  out.clear();
  std::lock_guard lock(inboxMutex_);
  out.swap(inbox_);
}

void NetworkChannelLink::DetachHelper() {
  std::lock_guard lock(helperMutex_);
  helper_ = nullptr;
}

}  // namespace ruvo::framework
