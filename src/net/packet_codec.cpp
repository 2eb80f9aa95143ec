/*
 * Keeps the throw for oversized payloads out of the inline codec.
 */
#include "net/packet_codec.h"

#include "common/errors.h"

namespace Ruvo::PacketCodec::detail {

void ThrowPayloadTooLong() { throw ruvo::ArgumentOutOfRangeError("Packet payload is too long."); }

}  // namespace Ruvo::PacketCodec::detail
