#include "engine/time.h"

#include <cmath>

#include "common/errors.h"

namespace ruvo::engine {

Time::Time() : start_(std::chrono::steady_clock::now()) {}

void Time::SetTimeScale(float scale) {
  if (!std::isfinite(scale) || scale < 0.0f) {
    throw ArgumentOutOfRangeError("time scale must be a finite value >= 0, got " +
                                  std::to_string(scale));
  }
  time_scale_ = scale;
}

void Time::SetFixedDeltaTime(float seconds) {
  if (!std::isfinite(seconds) || seconds <= 0.0f) {
    throw ArgumentOutOfRangeError("fixed step must be a finite value > 0, got " +
                                  std::to_string(seconds));
  }
  fixed_delta_time_ = seconds;
}

void Time::SetMaximumDeltaTime(float seconds) {
  if (!std::isfinite(seconds) || seconds <= 0.0f) {
    throw ArgumentOutOfRangeError("maximum frame time must be a finite value > 0, got " +
                                  std::to_string(seconds));
  }
  maximum_delta_time_ = seconds;
}

double Time::RealtimeSinceStartup() const {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
}

void Time::BeginFrame(float unscaled) {
  ++frame_count_;
  unscaled_delta_time_ = unscaled;
  delta_time_ = unscaled * time_scale_;
  unscaled_time_ += unscaled;
  time_ += delta_time_;
  fixed_accumulator_ += delta_time_;
}

bool Time::TakeFixedStep(int taken) {
  // Catch up on at most MaximumDeltaTime per frame; time beyond that is dropped so a long
  // stall does not turn into a burst of steps.
  double ratio = double(maximum_delta_time_) / fixed_delta_time_;
  int cap = static_cast<int>(std::fmax(1.0, std::floor(ratio + 1e-3)));
  if (taken >= cap) {
    if (fixed_accumulator_ >= fixed_delta_time_) fixed_accumulator_ = 0.0;
    return false;
  }
  // A relative slack keeps an exactly matching step from being lost to rounding.
  if (fixed_accumulator_ + fixed_delta_time_ * 1e-4 < fixed_delta_time_) return false;
  fixed_accumulator_ -= fixed_delta_time_;
  if (fixed_accumulator_ < 0.0) fixed_accumulator_ = 0.0;
  fixed_time_ += fixed_delta_time_;
  return true;
}

}  // namespace ruvo::engine
