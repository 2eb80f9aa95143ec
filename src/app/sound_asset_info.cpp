#include "app/sound_asset_info.h"

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <memory>
#include <string>
#include <system_error>
#include <unordered_map>

#include "common/errors.h"
#include "common/trackable.h"
#include "framework/resource/asset_locator.h"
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

namespace {

// Walks the chunks of a RIFF/WAVE file of `size` bytes to its data chunk. `read(at, n)` gives
// the n bytes at offset `at`, or fewer where the file ends, so the walk reads only the chunk
// headers and the fmt fields, never the samples.
template <class Read>
std::optional<float> WalkWave(std::uint64_t size, const Read& read) {
  const std::string head = read(0, 12);
  if (head.size() < 12 || head.compare(0, 4, "RIFF") != 0 || head.compare(8, 4, "WAVE") != 0) {
    return std::nullopt;
  }
  std::uint32_t byteRate = 0;
  std::uint64_t at = 12;
  // Chunks are walked by their declared sizes, each checked against what is left, so a lying
  // size ends the walk instead of reading past the file.
  while (size - at >= 8) {
    const std::string chunk = read(at, 8);
    if (chunk.size() < 8) return std::nullopt;
    const std::string_view id = std::string_view(chunk).substr(0, 4);
    const std::uint64_t chunkSize = ReadU32(chunk, 4);
    const std::uint64_t body = at + 8;
    if (id == "fmt ") {
      if (chunkSize < 16 || size - body < 16) return std::nullopt;
      const std::string fields = read(body, 16);
      if (fields.size() < 16) return std::nullopt;
      byteRate = ReadU32(fields, 8);
    } else if (id == "data") {
      if (byteRate == 0) return std::nullopt;
      // A data chunk cut short plays what is there.
      const std::uint64_t present = std::min<std::uint64_t>(chunkSize, size - body);
      return static_cast<float>(static_cast<double>(present) / byteRate);
    }
    const std::uint64_t next = body + chunkSize + (chunkSize & 1);  // padded to even sizes
    if (next > size) return std::nullopt;
    at = next;
  }
  return std::nullopt;
}

}  // namespace

std::optional<float> WaveLengthSeconds(std::string_view bytes) {
  return WalkWave(bytes.size(), [bytes](std::uint64_t at, std::size_t n) {
    return at >= bytes.size() ? std::string() : std::string(bytes.substr(at, n));
  });
}

std::optional<float> WaveFileLengthSeconds(const std::filesystem::path& path) {
  std::error_code ec;
  const std::uintmax_t size = std::filesystem::file_size(path, ec);
  if (ec) return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  return WalkWave(size, [&in](std::uint64_t at, std::size_t n) {
    std::string out(n, '\0');
    in.clear();
    in.seekg(static_cast<std::streamoff>(at));
    in.read(out.data(), static_cast<std::streamsize>(n));
    out.resize(in ? n : static_cast<std::size_t>(std::max<std::streamsize>(in.gcount(), 0)));
    return out;
  });
}

framework::SoundComponent::AssetResolver MakeSoundAssetResolver(
    const framework::ResourceComponent& resource) {
  // Held through its liveness: the sound service may outlive the resource manager. Lengths are
  // kept per asset name, so a sound's header is read on its first play only.
  struct State {
    const framework::ResourceComponent* resource;
    LifeRef life;
    std::unordered_map<std::string, std::optional<float>> lengths;
  };
  auto state = std::make_shared<State>(State{&resource, resource.Life(), {}});
  return [state](const std::string& assetName) {
    if (!state->life.Alive()) throw InvalidOperationError("the resource manager is destroyed");
    const framework::ResourceComponent& resource = *state->resource;
    framework::SoundAssetInfo info;
    // Before the packaged index is built nothing can be told: the sound plays, as a device
    // would once its asset streams in.
    const framework::HasAssetResult has = resource.HasAsset(assetName);
    info.exists = has != framework::HasAssetResult::NotExist;
    if (has != framework::HasAssetResult::AssetOnDisk || !EndsWith(assetName, ".wav")) return info;
    if (const auto cached = state->lengths.find(assetName); cached != state->lengths.end()) {
      info.lengthSeconds = cached->second;
      return info;
    }
    const framework::AssetLocator locator(resource.ReadWritePath(), resource.ReadOnlyPath());
    if (const std::optional<std::filesystem::path> path = locator.Locate(assetName)) {
      info.lengthSeconds = WaveFileLengthSeconds(*path);
    }
    state->lengths.emplace(assetName, info.lengthSeconds);
    return info;
  };
}

}  // namespace ruvo::app
