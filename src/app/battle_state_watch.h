#pragma once
// Prints the state hash of the current battle once a frame, so two runs can be compared line by
// line: "state-hash frame N: HEX" while a battle exists, then "state-hash final: HEX" (the last
// value seen) at the end of the run when any battle was seen.
#include <cstdint>
#include <iosfwd>
#include <optional>

namespace ruvo::app {

/// The state hash of the battle the host made last, or none when no battle exists.
std::optional<std::uint64_t> CurrentBattleStateHash();

class BattleStateWatch {
 public:
  /// Writes its lines to `out`.
  explicit BattleStateWatch(std::ostream& out) : out_(out) {}

  /// Prints frame `frame`'s line when a battle exists.
  void Observe(long long frame);
  /// Prints the final line when a battle was seen; nothing otherwise.
  void Finish();

 private:
  std::ostream& out_;
  std::optional<std::uint64_t> last_;
};

}  // namespace ruvo::app
