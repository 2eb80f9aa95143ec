#pragma once
// Base of the tweens: a change of something over a duration, shaped by an ease. A tween is made
// by the engine's TweenRunner, which advances it once a frame (see tween_runner.h for when).
// At its first advance it takes its start value from the target as it is then; each advance
// applies the eased fraction; the advance that reaches the duration applies the end value
// exactly, then calls the completion callbacks in the order added. A tween whose target object
// is destroyed ends without completing. Setters return the tween so calls chain.
#include <functional>
#include <vector>

#include "common/trackable.h"
#include "engine/tween/ease.h"

namespace ruvo::engine {

class Object;

class Tween : public Trackable {
 public:
  /// A tween of `seconds`; a negative or non-finite duration raises ArgumentOutOfRangeError.
  explicit Tween(float seconds);
  Tween(const Tween&) = delete;
  Tween& operator=(const Tween&) = delete;
  ~Tween() override;

  /// Length in seconds.
  float Duration() const { return duration_; }
  /// Seconds advanced so far (at most the duration).
  float Elapsed() const { return elapsed_; }
  /// The ease; kDefaultEase unless set.
  Ease GetEase() const { return ease_; }
  /// Sets the ease.
  Tween& SetEase(Ease ease);
  /// True when the tween advances by unscaled time (UI that runs while the game is paused).
  bool IgnoresTimeScale() const { return ignoreTimeScale_; }
  /// Chooses unscaled (true) or scaled (false, the default) time.
  Tween& SetIgnoreTimeScale(bool value);
  /// Adds a callback run once when the tween completes. An empty function raises ArgumentError.
  Tween& OnComplete(std::function<void()> callback);
  /// Ties the tween to `target`'s life and names it for KillTweensOf.
  Tween& SetTarget(const Object& target);
  /// True when the tween is tied to `target`.
  bool HasTarget(const Object& target) const;

  /// True until the tween completed or was killed.
  bool IsActive() const { return !completed_ && !killed_; }
  /// True once it reached its end.
  bool IsComplete() const { return completed_; }
  /// Ends the tween; with `complete` it first applies the end value and runs the callbacks.
  void Kill(bool complete = false);
  /// Advances by `seconds`; false once the tween is over (called by the runner).
  bool Advance(float seconds);

 protected:
  /// Takes the start value from the target; false when the target is gone.
  virtual bool Begin() = 0;
  /// Applies the eased fraction `eased` (1 is the end value); false when the target is gone.
  virtual bool Apply(float eased) = 0;
  /// True while the target still exists.
  virtual bool TargetAlive() const;

 private:
  void Complete();

  float duration_;
  float elapsed_ = 0.0f;
  Ease ease_ = kDefaultEase;
  bool ignoreTimeScale_ = false;
  bool begun_ = false;
  bool completed_ = false;
  bool killed_ = false;
  const void* target_ = nullptr;
  LifeRef targetLife_;
  bool hasTarget_ = false;
  std::vector<std::function<void()>> onComplete_;
};

}  // namespace ruvo::engine
