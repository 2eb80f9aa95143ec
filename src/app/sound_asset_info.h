#pragma once
// What the headless sound service needs to know of a sound asset: whether the resource manager
// has it and, for PCM WAV files, how long it plays.
#include <filesystem>
#include <optional>
#include <string_view>

#include "framework/sound/sound_component.h"

namespace ruvo::framework {
class ResourceComponent;
}

namespace ruvo::app {

/// The length in seconds of a RIFF/WAVE file's data chunk; none when `bytes` is no well-formed
/// WAVE file (a truncated header, no fmt or data chunk, a zero byte rate).
std::optional<float> WaveLengthSeconds(std::string_view bytes);

/// The same for the file at `path`, reading only its chunk headers; none too when it cannot be
/// read.
std::optional<float> WaveFileLengthSeconds(const std::filesystem::path& path);

/// Resolves sound assets through `resource`: a name it knows it does not have does not exist
/// (before its index is built every name may exist); a .wav file's length is read from its
/// header on the name's first play and kept, other formats play until stopped. The resolver
/// holds `resource` through its liveness: once it is gone, resolving is an
/// InvalidOperationError.
framework::SoundComponent::AssetResolver MakeSoundAssetResolver(
    const framework::ResourceComponent& resource);

}  // namespace ruvo::app
