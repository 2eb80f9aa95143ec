#pragma once
// The engine's tweens and their ticking. The runner belongs to the engine and advances every
// active tween once a frame, in the Late phase before that phase's updates, by the frame's
// scaled delta (or unscaled, per tween). A tween made during frame F takes its first advance in
// F + 1, so a tween of d seconds made in F ends in the frame where the deltas since F add up to
// d (a 0.5 s tween at 60 frames a second: F + 30). A completed or killed tween is dropped; what
// escapes a tween's target functions or callbacks is reported to the engine and ends it.
// Main thread only.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/math/vector3.h"
#include "engine/tween/path_tween.h"
#include "engine/tween/scale_tween.h"
#include "engine/tween/value_tween.h"

namespace ruvo::engine {

class Engine;
class Object;
class Transform;

class TweenRunner {
 public:
  explicit TweenRunner(Engine& engine);
  TweenRunner(const TweenRunner&) = delete;
  TweenRunner& operator=(const TweenRunner&) = delete;
  ~TweenRunner();

  /// Starts a tween of a float (see ValueTween).
  std::shared_ptr<ValueTween> Value(std::function<float()> get, std::function<void(float)> set,
                                    float to, float seconds);
  /// Starts a tween of `target`'s local scale to `to`.
  std::shared_ptr<ScaleTween> Scale(Transform& target, Vector3 to, float seconds);
  /// Starts a tween of `target`'s local scale to (to, to, to).
  std::shared_ptr<ScaleTween> Scale(Transform& target, float to, float seconds);
  /// Starts a tween along `waypoints` (see PathTween).
  std::shared_ptr<PathTween> Path(Transform& target, std::vector<Vector3> waypoints, float seconds);
  /// Takes a tween made elsewhere into the runner. Null raises NullReferenceError.
  void Add(std::shared_ptr<Tween> tween);

  /// Kills every active tween tied to `target` (optionally completing each); returns how many.
  std::size_t KillTweensOf(const Object& target, bool complete = false);
  /// Kills every active tween.
  void KillAll();
  /// Number of active tweens.
  std::size_t Count() const;

  /// Advances every tween by one frame (the frame loop's pass).
  void Tick();

 private:
  struct Entry {
    std::shared_ptr<Tween> tween;
    std::int64_t createdFrame;
  };

  Engine* engine_;
  std::vector<Entry> tweens_;
  bool ticking_ = false;
};

}  // namespace ruvo::engine
