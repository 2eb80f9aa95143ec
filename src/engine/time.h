#pragma once
// Frame time of one engine. The frame step is given from outside (a fixed step in headless
// runs, the measured one when paced in real time); the time scale applies to the scaled
// values only. Totals are doubles so long runs keep their precision.
#include <chrono>
#include <cstdint>

namespace ruvo::engine {

class Time {
 public:
  Time();

  /// Scaled duration of the current frame in seconds (the fixed step inside FixedUpdate).
  float DeltaTime() const { return in_fixed_step_ ? fixed_delta_time_ : delta_time_; }
  /// Unscaled duration of the current frame in seconds.
  float UnscaledDeltaTime() const { return unscaled_delta_time_; }
  /// Factor from real to game time, >= 0; 0 stops game time and fixed steps.
  float TimeScale() const { return time_scale_; }
  /// Sets the time scale; a negative or non-finite value raises ArgumentOutOfRangeError.
  void SetTimeScale(float scale);
  /// Scaled seconds since start, up to the current frame (the fixed time inside FixedUpdate).
  double ScaledTime() const { return in_fixed_step_ ? fixed_time_ : time_; }
  /// Unscaled seconds since start, up to the current frame.
  double UnscaledTime() const { return unscaled_time_; }
  /// Length of a fixed step in seconds, 1/60 by default.
  float FixedDeltaTime() const { return fixed_delta_time_; }
  /// Sets the fixed step; a value not > 0 or non-finite raises ArgumentOutOfRangeError.
  void SetFixedDeltaTime(float seconds);
  /// Scaled seconds covered by the fixed steps run so far.
  double FixedTime() const { return fixed_time_; }
  /// Longest scaled time one frame's fixed steps catch up on (1/3 s by default).
  float MaximumDeltaTime() const { return maximum_delta_time_; }
  /// Sets the catch-up limit; a value not > 0 or non-finite raises ArgumentOutOfRangeError.
  void SetMaximumDeltaTime(float seconds);
  /// Frames begun so far (1 during the first frame).
  std::int64_t FrameCount() const { return frame_count_; }
  /// Wall-clock seconds since the engine was created.
  double RealtimeSinceStartup() const;
  /// True while FixedUpdate hooks run.
  bool InFixedTimeStep() const { return in_fixed_step_; }

 private:
  friend class Engine;
  friend class FrameLoop;

  // Starts a frame of `unscaled` seconds.
  void BeginFrame(float unscaled);
  // Takes one fixed step from the accumulated scaled time; false when none is due.
  bool TakeFixedStep(int taken);

  float delta_time_ = 0.0f;
  float unscaled_delta_time_ = 0.0f;
  float time_scale_ = 1.0f;
  float fixed_delta_time_ = 1.0f / 60.0f;
  float maximum_delta_time_ = 1.0f / 3.0f;
  double time_ = 0.0;
  double unscaled_time_ = 0.0;
  double fixed_time_ = 0.0;
  double fixed_accumulator_ = 0.0;
  std::int64_t frame_count_ = 0;
  bool in_fixed_step_ = false;
  std::chrono::steady_clock::time_point start_;
};

}  // namespace ruvo::engine
