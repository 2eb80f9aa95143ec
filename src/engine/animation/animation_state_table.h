#pragma once
// The named animation states (clips) a model can play: each with its length in seconds and
// whether it loops. Prefabs write a table as one text, entries separated by ';', each a name,
// a length and an optional "loop":
//
//   "Idle 1.5 loop; Run 0.8 loop; Attack 1; Victory 2; Dead 1.2"
//
// Names are unique, hold no spaces or ';' and are compared exactly (case-sensitive).
#include <string>
#include <string_view>
#include <vector>

namespace ruvo::engine {

/// One animation state.
struct AnimationState {
  std::string name;
  float length = 1.0f;  // seconds, > 0
  bool loop = false;
};

class AnimationStateTable {
 public:
  /// Reads a table from its text form; ArgumentError naming the faulty entry (bad name,
  /// length not a finite number > 0, an unknown word, a name given twice).
  static AnimationStateTable Parse(std::string_view text);

  /// Adds a state; ArgumentError for an invalid or repeated name or a length not > 0.
  void Add(AnimationState state);
  /// The state named `name`, null if none.
  const AnimationState* Find(std::string_view name) const;
  /// Every state in the order given.
  const std::vector<AnimationState>& States() const { return states_; }
  /// The text form, which Parse reads back to an equal table.
  std::string ToString() const;

 private:
  std::vector<AnimationState> states_;
};

}  // namespace ruvo::engine
