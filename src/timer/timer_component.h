#pragma once
// The timer service: one-shot and repeating timers with millisecond delays on two independent
// clocks, one following the game's scaled time (it stops with a time scale of 0) and one
// following unscaled time. Both tick once a frame with the host's components.
#include "engine/frame_phase.h"
#include "framework/service/service_component.h"
#include "timer/timer_helper.h"

namespace Ruvo {

class TimerComponent : public ruvo::framework::ServiceComponent {
 public:
  /// A service with both clocks built and initialised.
  TimerComponent();

  /// Adds a timer on the scaled clock due in `delay` ms; returns its serial number.
  int Add(int delay, int cycle, TimerHandler handler);
  /// Adds a timer on the unscaled clock due in `delay` ms; returns its serial number.
  int AddUnscaled(int delay, int cycle, TimerHandler handler);
  /// Deletes timer `id` of the scaled clock; an id that is not live is ignored.
  void Delete(int id);
  /// Deletes timer `id` of the unscaled clock; an id that is not live is ignored.
  void DeleteUnscaled(int id);
  /// Drops every timer of both clocks; serial numbers and both clocks start again at 0.
  void DeleteAll();

  /// The scaled clock.
  const TimerHelper& Helper() const { return mHelper; }
  /// The unscaled clock.
  const TimerHelper& UnscaledHelper() const { return mUnscaledTimeHelper; }
  /// Live timers of the scaled clock, as counted before this frame's tick.
  int TimerCount() const { return mTimerCount; }

  /// Timers tick with the host's components, after the framework's services.
  ruvo::engine::FramePhase UpdatePhase() const override {
    return ruvo::engine::FramePhase::HostComponents;
  }

 protected:
  /// Ticks the scaled clock, then the unscaled one, with the engine's frame times.
  void Update() override;

 private:
  TimerHelper mHelper;
  TimerHelper mUnscaledTimeHelper;
  int mTimerCount = 0;

  // A handler error leaves the frame's update before the other clock has ticked. That clock's
  // time is kept and it ticks first in the next frame, so no clock falls behind by more than
  // one frame however often handlers fail.
  float mScaledOwed = 0.0f;
  float mUnscaledOwed = 0.0f;
  bool mUnscaledFirst = false;
};

}  // namespace Ruvo
