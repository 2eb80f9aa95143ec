#pragma once
// What channels carry: packets of a numbered kind, the header a helper decodes in front of
// each, and the handler a channel hands each received packet of its kind to. Packets and
// headers are pooled records (ReferencePool).
#include <cstdint>

#include "framework/event/event_sender.h"
#include "framework/pool/reference_pool.h"

namespace ruvo::framework {

/// A packet; its Id() picks the handler that receives it.
class Packet : public IReference {
 public:
  /// The packet kind.
  virtual std::int32_t Id() const = 0;
};

/// The decoded header in front of a packet on a stream channel.
class IPacketHeader : public IReference {
 public:
  /// Number of packet bytes that follow the header.
  virtual std::int32_t Length() const = 0;
};

/// Receives the packets of one kind from a channel, on the main thread.
class IPacketHandler {
 public:
  virtual ~IPacketHandler() = default;
  /// The packet kind handled.
  virtual std::int32_t Id() const = 0;
  /// Handles `packet`; the channel releases it to the pool afterwards.
  virtual void Handle(const EventSender& sender, Packet& packet) = 0;
};

}  // namespace ruvo::framework
