#pragma once
// What one animation player is playing: the state asked for, whether the table knows it, when
// it started and how far into its clip it is. The normalised time is the time in the clip over
// the clip's length: a looping state runs on past 1 (its whole part counts the loops), a
// state that does not loop holds at 1, and a state the table does not know stays at its
// starting value, since there is no clip to advance.
#include <string>
#include <string_view>

#include "engine/animation/animation_state_table.h"

namespace ruvo::engine {

class AnimationPlayback {
 public:
  /// Starts `name` at `normalizedTime` (clamped to >= 0) at scaled engine time `now`.
  void Start(const AnimationStateTable& table, std::string_view name, float normalizedTime,
             double now);
  /// Advances the clip by `seconds` of clip time (negative runs it back, not below 0).
  void Advance(float seconds);
  /// Forgets what plays.
  void Reset() { *this = AnimationPlayback(); }

  /// True once a state was started and not reset.
  bool Active() const { return active_; }
  /// The state name last started, as asked for; empty when none.
  const std::string& State() const { return state_; }
  /// True when the table had the state when it was started.
  bool Known() const { return known_; }
  /// Scaled engine time at which the state started.
  double StartTime() const { return startTime_; }
  /// Time in the clip over its length (see above).
  float NormalizedTime() const { return normalizedTime_; }
  /// The clip's length in seconds; 0 for an unknown state.
  float Length() const { return length_; }
  /// True for a looping state.
  bool Loops() const { return loop_; }

 private:
  bool active_ = false;
  std::string state_;
  bool known_ = false;
  bool loop_ = false;
  float length_ = 0.0f;
  float normalizedTime_ = 0.0f;
  double startTime_ = 0.0;
};

}  // namespace ruvo::engine
