#pragma once
// What a timed step asks for when it yields: to be resumed after some game time, after some
// frames, once a condition holds, or never again (done).
#include <functional>

namespace ruvo::engine {

class StepWait {
 public:
  enum class Kind { Done, Seconds, Frames, Until };

  /// The step has finished.
  static StepWait Done() { return StepWait(Kind::Done); }
  /// Resume once `seconds` of scaled game time have passed (0 or less: the next frame). NaN
  /// raises ArgumentOutOfRangeError.
  static StepWait Seconds(float seconds);
  /// Resume in the `frames`-th following frame (0 counts as 1). A negative count raises
  /// ArgumentOutOfRangeError.
  static StepWait Frames(int frames);
  /// Resume in the next frame.
  static StepWait NextFrame() { return Frames(1); }
  /// Resume in the first following frame in which `condition` returns true. An empty
  /// function raises ArgumentError.
  static StepWait Until(std::function<bool()> condition);

  Kind GetKind() const { return kind_; }
  float SecondsToWait() const { return seconds_; }
  int FramesToWait() const { return frames_; }
  const std::function<bool()>& Condition() const { return condition_; }

 private:
  explicit StepWait(Kind kind) : kind_(kind) {}

  Kind kind_;
  float seconds_ = 0.0f;
  int frames_ = 0;
  std::function<bool()> condition_;
};

}  // namespace ruvo::engine
