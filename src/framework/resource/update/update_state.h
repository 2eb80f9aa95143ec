#pragma once
// Which resource set is current, kept in "state.json" of the update folder and only ever
// replaced whole (WriteFileAtomically): rewriting it is the one atomic switch to a new set.
//
// A new set is on trial until its main script has started once. "Starting" is written before
// the main script runs and cleared when it ran; finding it still set at the next start means
// the set failed (or the process died) while starting, so that set is given up for the one
// before it and its version is refused from then on.
#include <cstdint>
#include <filesystem>
#include <set>
#include <string>

namespace ruvo::framework {

struct UpdateState {
  std::string current;   // folder name of the current set under sets/; empty: packaged only
  std::string previous;  // the set before a trial one; empty: packaged only
  bool trial = false;    // `current` has not started its main script yet
  bool starting = false;
  std::set<std::int32_t> refused;  // internal resource versions never to be used again

  /// Reads `path`; a missing file is the empty state, a damaged one too (with `damaged` set).
  static UpdateState Load(const std::filesystem::path& path, bool* damaged = nullptr);
  /// Writes the state atomically; IOError on failure.
  void Save(const std::filesystem::path& path) const;
};

}  // namespace ruvo::framework
