#pragma once
// The engine's coroutine-like runner. A timed step is a resumable function that a component
// starts: each call advances its own state (kept in what it captures) and returns the StepWait
// after which it wants to be called again. The scheduler belongs to the engine and runs in the
// frame's TimedSteps phase, before that phase's components and hooks.
//
// Contract:
// - Start runs the function's first advance at once, inside the call. A step that yields waits
//   from then on; its waits count from the following frame's pass (a step started or resumed
//   in frame F with Frames(1) runs again in F + 1; Seconds(s) once the scaled deltas of the
//   frames after F add up to s, within 1e-5 s, so 0.5 s at 60 frames a second is 30 frames).
// - A step belongs to its component: it stops, without another call, when the component is
//   destroyed or its object stops being active in the hierarchy. Disabling only the component
//   does not stop it. Starting a step on a component whose object is inactive, or that is not
//   attached, raises InvalidOperationError.
// - Stop and StopAll may be called from anywhere, a running step included (it is not called
//   again; its function is released once it returns). An exception escaping a step (or its
//   Until condition) is reported to the engine's error handler and ends that step.
// Main thread only.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "common/trackable.h"
#include "engine/timed_step/step_wait.h"

namespace ruvo::engine {

class Component;
class Engine;

/// Names one started step; 0 is none. Stale handles are ignored.
struct TimedStepHandle {
  std::uint64_t id = 0;
  explicit operator bool() const { return id != 0; }
};

class TimedStepScheduler {
 public:
  using StepFunction = std::function<StepWait()>;

  explicit TimedStepScheduler(Engine& engine);
  TimedStepScheduler(const TimedStepScheduler&) = delete;
  TimedStepScheduler& operator=(const TimedStepScheduler&) = delete;
  ~TimedStepScheduler();

  /// Starts `step` on `owner` and runs its first advance now. The handle names the step even
  /// when it finished at once (stopping it then does nothing). An empty function raises
  /// ArgumentError.
  TimedStepHandle Start(Component& owner, StepFunction step);
  /// Stops one step; false when it is not running.
  bool Stop(TimedStepHandle handle);
  /// Stops every step of `owner`; returns how many were running.
  std::size_t StopAll(const Component& owner);
  /// True while the step is waiting or running.
  bool IsRunning(TimedStepHandle handle) const;
  /// Number of steps waiting or running.
  std::size_t Count() const;

  /// Resumes every step whose wait is over (the frame loop's TimedSteps pass).
  void RunPass();

 private:
  struct Entry {
    std::uint64_t id;
    const Component* owner;
    LifeRef ownerLife;
    StepFunction fn;
    StepWait wait = StepWait::Done();
    std::int64_t waitFrame = 0;  // the frame the current wait began in
    double elapsed = 0.0;        // Seconds: scaled time counted so far
    int framesLeft = 0;          // Frames: passes still to wait
    bool stopped = false;
    bool running = false;
  };

  // Calls the step once and records its new wait; false when it ended.
  bool Advance(Entry& e);
  // True when the entry's wait is over in this pass (counting this frame's time).
  bool Due(Entry& e, float delta);
  bool OwnerAlive(const Entry& e) const;
  void Compact();

  Engine* engine_;
  std::vector<std::unique_ptr<Entry>> steps_;
  std::uint64_t nextId_ = 1;
  int walkDepth_ = 0;
};

}  // namespace ruvo::engine
