#pragma once
// Graphics quality levels; the number is the engine's quality level index.
#include <cstdint>

namespace Ruvo {

enum class QualityLevelType : std::uint8_t {
  Fastest = 0,
  Fast = 1,
  Simple = 2,
  Good = 3,
  Beautiful = 4,
  Fantastic = 5,
};

}  // namespace Ruvo
