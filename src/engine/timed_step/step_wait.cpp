/*
 * Builds the wait requests that carry a value and rejects bad arguments at once, so the scheduler
 * does not meet NaN, a negative frame count or an empty condition.
 */
#include "engine/timed_step/step_wait.h"

#include <cmath>

#include "common/errors.h"

namespace ruvo::engine {

StepWait StepWait::Seconds(float seconds) {
  // Comparisons with NaN are false, so such a wait would never come due.
  if (std::isnan(seconds)) throw ArgumentOutOfRangeError("a timed step cannot wait NaN seconds");
  StepWait w(Kind::Seconds);
  w.seconds_ = seconds;
  return w;
}

StepWait StepWait::Frames(int frames) {
  if (frames < 0) {
    throw ArgumentOutOfRangeError("a timed step cannot wait " + std::to_string(frames) + " frames");
  }
  StepWait w(Kind::Frames);
  w.frames_ = frames < 1 ? 1 : frames;
  return w;
}

StepWait StepWait::Until(std::function<bool()> condition) {
  if (!condition) throw ArgumentError("a timed step's condition is empty");
  StepWait w(Kind::Until);
  w.condition_ = std::move(condition);
  return w;
}

}  // namespace ruvo::engine
