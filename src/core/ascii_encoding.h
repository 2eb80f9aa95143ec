#pragma once
// ASCII text encoding of the host's operations. Host text is UTF-8; a character outside ASCII
// becomes one "?" (byte 63), however many bytes its UTF-8 form takes.
#include <span>
#include <string>
#include <string_view>

#include "core/bytes.h"

namespace Ruvo::Ascii {

/// ASCII bytes of a UTF-8 text: one byte per character, "?" for each character outside ASCII
/// (each maximal ill-formed part of a broken UTF-8 sequence also counts as one character).
Bytes Encode(std::string_view text);

/// Text of ASCII bytes: bytes 0x00 to 0x7F as they are, every other byte as "?".
std::string Decode(std::span<const std::uint8_t> bytes);

}  // namespace Ruvo::Ascii
