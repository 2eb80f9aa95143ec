/*
 * Holds the tweens in the order they were added and advances them once per Tick by scaled or
 * unscaled frame time. The kill methods only end tweens; their entries leave the list at the end
 * of the next Tick, so Count and KillTweensOf test for active ones.
 */
#include "engine/tween/tween_runner.h"

#include <algorithm>
#include <exception>
#include <string>

#include "common/errors.h"
#include "engine/engine.h"

namespace ruvo::engine {

TweenRunner::TweenRunner(Engine& engine) : engine_(&engine) {}

TweenRunner::~TweenRunner() = default;

void TweenRunner::Add(std::shared_ptr<Tween> tween) {
  if (!tween) throw NullReferenceError("TweenRunner::Add: the tween is null");
  // The frame number lets Tick skip a tween in the frame that created it, even if it was added
  // before that frame's Tick.
  tweens_.push_back({std::move(tween), engine_->GetTime().FrameCount()});
}

std::shared_ptr<ValueTween> TweenRunner::Value(std::function<float()> get,
                                               std::function<void(float)> set, float to,
                                               float seconds) {
  auto t = std::make_shared<ValueTween>(std::move(get), std::move(set), to, seconds);
  Add(t);
  return t;
}

std::shared_ptr<ScaleTween> TweenRunner::Scale(Transform& target, Vector3 to, float seconds) {
  auto t = std::make_shared<ScaleTween>(target, to, seconds);
  Add(t);
  return t;
}

std::shared_ptr<ScaleTween> TweenRunner::Scale(Transform& target, float to, float seconds) {
  return Scale(target, Vector3{to, to, to}, seconds);
}

std::shared_ptr<PathTween> TweenRunner::Path(Transform& target, std::vector<Vector3> waypoints,
                                             float seconds) {
  auto t = std::make_shared<PathTween>(target, std::move(waypoints), seconds);
  Add(t);
  return t;
}

std::size_t TweenRunner::KillTweensOf(const Object& target, bool complete) {
  std::size_t n = 0;
  // Completing may run callbacks that add tweens; walk a copy.
  std::vector<std::shared_ptr<Tween>> matching;
  for (const Entry& e : tweens_) {
    if (e.tween->IsActive() && e.tween->HasTarget(target)) matching.push_back(e.tween);
  }
  for (auto& t : matching) {
    // The callback of a tween completed earlier in this loop may have ended this one, which then
    // is not counted.
    if (!t->IsActive()) continue;
    t->Kill(complete);
    ++n;
  }
  return n;
}

void TweenRunner::KillAll() {
  // Killing without completing runs no callbacks, so the list cannot change during this walk.
  for (const Entry& e : tweens_) e.tween->Kill(false);
}

std::size_t TweenRunner::Count() const {
  std::size_t n = 0;
  for (const Entry& e : tweens_) n += e.tween->IsActive() ? 1 : 0;
  return n;
}

void TweenRunner::Tick() {
  // A nested call from a callback would erase entries while the outer loop still walks them by
  // index.
  if (ticking_) return;
  ticking_ = true;
  const Time& time = engine_->GetTime();
  std::int64_t frame = time.FrameCount();
  // Tweens added by callbacks during the tick are appended and wait for the next frame.
  for (std::size_t i = 0, n = tweens_.size(); i < n; ++i) {
    // The copied pointer keeps the tween alive while its callbacks run, even if one adds a tween
    // and the vector reallocates.
    std::shared_ptr<Tween> t = tweens_[i].tween;
    if (!t->IsActive() || tweens_[i].createdFrame == frame) continue;
    try {
      t->Advance(t->IgnoresTimeScale() ? time.UnscaledDeltaTime() : time.DeltaTime());
    } catch (const std::exception& e) {
      // Ends the failing tween so it is not advanced again, while the loop goes on with the
      // others. If a completion callback threw, the tween already counts as completed and this
      // does nothing.
      t->Kill(false);
      engine_->ReportError({"Tween", nullptr, e.what()});
    } catch (...) {
      t->Kill(false);
      engine_->ReportError({"Tween", nullptr, "unknown exception"});
    }
  }
  // Removal waits until the walk is over so that the indices stay valid, and remove_if keeps the
  // remaining tweens in order.
  tweens_.erase(std::remove_if(tweens_.begin(), tweens_.end(),
                               [](const Entry& e) { return !e.tween->IsActive(); }),
                tweens_.end());
  ticking_ = false;
}

}  // namespace ruvo::engine
