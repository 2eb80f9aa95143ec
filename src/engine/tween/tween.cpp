#include "engine/tween/tween.h"

#include <cmath>
#include <string>

#include "common/errors.h"
#include "engine/object.h"

namespace ruvo::engine {
namespace {

// Summed float frame steps miss round durations by a few ulps; this keeps a 0.5 s tween at 60
// frames a second ending in its 30th frame.
constexpr float kEndTolerance = 1e-5f;

}  // namespace

Tween::Tween(float seconds) : duration_(seconds) {
  if (!std::isfinite(seconds) || seconds < 0.0f) {
    throw ArgumentOutOfRangeError("a tween's duration must be finite and >= 0, got " +
                                  std::to_string(seconds));
  }
}

Tween::~Tween() = default;

Tween& Tween::SetEase(Ease ease) {
  ease_ = ease;
  return *this;
}

Tween& Tween::SetIgnoreTimeScale(bool value) {
  ignoreTimeScale_ = value;
  return *this;
}

Tween& Tween::OnComplete(std::function<void()> callback) {
  if (!callback) throw ArgumentError("OnComplete: the callback is empty");
  onComplete_.push_back(std::move(callback));
  return *this;
}

Tween& Tween::SetTarget(const Object& target) {
  target_ = &target;
  targetLife_ = target.Life();
  hasTarget_ = true;
  return *this;
}

bool Tween::HasTarget(const Object& target) const {
  return hasTarget_ && target_ == &target && targetLife_.Alive();
}

bool Tween::TargetAlive() const { return !hasTarget_ || targetLife_.Alive(); }

void Tween::Kill(bool complete) {
  if (!IsActive()) return;
  if (complete && TargetAlive() && (begun_ || Begin())) {
    begun_ = true;
    if (Apply(1.0f)) {
      Complete();
      return;
    }
  }
  killed_ = true;
}

bool Tween::Advance(float seconds) {
  if (!IsActive()) return false;
  if (!TargetAlive()) {
    killed_ = true;
    return false;
  }
  if (!begun_) {
    begun_ = true;
    if (!Begin()) {
      killed_ = true;
      return false;
    }
  }
  elapsed_ += seconds;
  if (elapsed_ + kEndTolerance >= duration_) {
    elapsed_ = duration_;
    if (!Apply(1.0f)) {
      killed_ = true;
      return false;
    }
    Complete();
    return false;
  }
  if (!Apply(Evaluate(ease_, elapsed_ / duration_))) {
    killed_ = true;
    return false;
  }
  return IsActive();  // a setter may have killed it
}

void Tween::Complete() {
  completed_ = true;
  // Callbacks may add tweens or kill others; they run from a copy.
  auto callbacks = std::move(onComplete_);
  onComplete_.clear();
  for (auto& cb : callbacks) cb();
}

}  // namespace ruvo::engine
