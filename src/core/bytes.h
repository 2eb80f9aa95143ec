#pragma once
// The byte array of the host's operations; scripts see it as a Lua string.
#include <cstdint>
#include <vector>

namespace Ruvo {

using Bytes = std::vector<std::uint8_t>;

}  // namespace Ruvo
