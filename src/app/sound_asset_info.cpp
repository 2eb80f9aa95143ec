#include "app/sound_asset_info.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "framework/resource/resource_component.h"

namespace ruvo::app {
namespace {

std::uint32_t ReadU32(std::string_view b, std::size_t at) {
  return static_cast<std::uint32_t>(static_cast<unsigned char>(b[at])) |
         static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 1])) << 8 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 2])) << 16 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 3])) << 24;
}

bool EndsWith(std::string_view text, std::string_view suffix) {
  if (text.size() < suffix.size()) return false;
  for (std::size_t i = 0; i < suffix.size(); ++i) {
    char c = text[text.size() - suffix.size() + i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != suffix[i]) return false;
  }
  return true;
}

}  // namespace

std::optional<float> WaveLengthSeconds(std::string_view bytes) {
  if (bytes.size() < 12 || bytes.substr(0, 4) != "RIFF" || bytes.substr(8, 4) != "WAVE") {
    return std::nullopt;
  }
  std::uint32_t byteRate = 0;
  std::size_t at = 12;
  // Chunks are walked by their declared sizes, each checked against what is left, so a lying
  // size ends the walk instead of reading past the buffer.
  while (bytes.size() - at >= 8) {
    const std::string_view id = bytes.substr(at, 4);
    const std::uint64_t size = ReadU32(bytes, at + 4);
    const std::size_t body = at + 8;
    if (id == "fmt ") {
      if (size < 16 || bytes.size() - body < 16) return std::nullopt;
      byteRate = ReadU32(bytes, body + 8);
    } else if (id == "data") {
      if (byteRate == 0) return std::nullopt;
      // A data chunk cut short plays what is there.
      const std::uint64_t present = std::min<std::uint64_t>(size, bytes.size() - body);
      return static_cast<float>(static_cast<double>(present) / byteRate);
    }
    const std::uint64_t next = body + size + (size & 1);  // chunks are padded to even sizes
    if (next > bytes.size()) return std::nullopt;
    at = static_cast<std::size_t>(next);
  }
  return std::nullopt;
}

framework::SoundComponent::AssetResolver MakeSoundAssetResolver(
    const framework::ResourceComponent& resource) {
  return [&resource](const std::string& assetName) {
    framework::SoundAssetInfo info;
    // Before the packaged index is built nothing can be told: the sound plays, as a device
    // would once its asset streams in.
    const framework::HasAssetResult has = resource.HasAsset(assetName);
    info.exists = has != framework::HasAssetResult::NotExist;
    if (has == framework::HasAssetResult::AssetOnDisk && EndsWith(assetName, ".wav")) {
      framework::AssetReadResult read = resource.LoadAssetNow(assetName);
      if (read.Ok()) info.lengthSeconds = WaveLengthSeconds(read.bytes);
    }
    return info;
  };
}

}  // namespace ruvo::app
