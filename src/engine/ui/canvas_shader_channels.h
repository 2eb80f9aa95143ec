#pragma once
// The vertex channels beyond position, colour and the first texture coordinates that a canvas
// passes to the shaders of its graphics. Flags, combined with |.
#include <cstdint>

namespace ruvo::engine {

enum class AdditionalCanvasShaderChannels : std::uint32_t {
  None = 0,
  TexCoord1 = 1,  // UIVertex::uv1
  TexCoord2 = 2,  // UIVertex::uv2
  TexCoord3 = 4,  // UIVertex::uv3
  Normal = 8,
  Tangent = 16,
};

/// Every defined flag.
inline constexpr std::uint32_t kAllCanvasShaderChannels = 31;

constexpr AdditionalCanvasShaderChannels operator|(AdditionalCanvasShaderChannels a,
                                                   AdditionalCanvasShaderChannels b) {
  return static_cast<AdditionalCanvasShaderChannels>(static_cast<std::uint32_t>(a) |
                                                     static_cast<std::uint32_t>(b));
}
constexpr AdditionalCanvasShaderChannels operator&(AdditionalCanvasShaderChannels a,
                                                   AdditionalCanvasShaderChannels b) {
  return static_cast<AdditionalCanvasShaderChannels>(static_cast<std::uint32_t>(a) &
                                                     static_cast<std::uint32_t>(b));
}
/// True when every flag of `wanted` is set in `channels`.
constexpr bool HasChannels(AdditionalCanvasShaderChannels channels,
                           AdditionalCanvasShaderChannels wanted) {
  return (channels & wanted) == wanted;
}

}  // namespace ruvo::engine
