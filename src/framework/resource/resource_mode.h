#pragma once
// How the resource manager finds its assets. Package mode reads what ships in the packaged
// folder (plus what the persistent folder overrides); the updatable modes bring resources up to
// date from a remote version list first.
#include <cstdint>
#include <string_view>

namespace ruvo::framework {

enum class ResourceMode : std::uint8_t {
  Unspecified = 0,
  Package = 1,
  Updatable = 2,
  UpdatableWhilePlaying = 3,
};

/// The enumerator's name ("UpdatableWhilePlaying"); "Unknown" for a value outside the enum.
constexpr std::string_view ResourceModeName(ResourceMode mode) {
  switch (mode) {
    case ResourceMode::Unspecified:
      return "Unspecified";
    case ResourceMode::Package:
      return "Package";
    case ResourceMode::Updatable:
      return "Updatable";
    case ResourceMode::UpdatableWhilePlaying:
      return "UpdatableWhilePlaying";
  }
  return "Unknown";
}

}  // namespace ruvo::framework
