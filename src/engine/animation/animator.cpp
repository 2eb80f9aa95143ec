/*
 * Turns requests by state name into clip time. Play and CrossFade both validate, pass through
 * BeginRequest to note the request and read the scaled clock, then restart the current playback
 * from the state table. Update later moves that playback, and the one being faded out, by one
 * frame step. The frame number noted by the latest request links the two halves, because Update
 * does nothing in that frame.
 */
#include "engine/animation/animator.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "common/errors.h"
#include "engine/component_registry.h"
#include "engine/engine.h"

namespace ruvo::engine {
namespace {

void CheckFinite(float value, const char* what) {
  if (!std::isfinite(value)) {
    throw ArgumentOutOfRangeError(std::string("an animator's ") + what + " must be finite");
  }
}

}  // namespace

Animator::Animator() = default;

Animator::~Animator() = default;

void Animator::SetSpeed(float speed) {
  CheckFinite(speed, "speed");
  speed_ = speed;
}

double Animator::BeginRequest(std::string_view stateName, int layer) {
  if (layer != 0 && layer != -1) {
    throw ArgumentOutOfRangeError("an animator has only the base layer (0); " +
                                  std::to_string(layer) + " does not exist");
  }
  // The name is stored only if it is missing from both the table and the earlier unknown names, so
  // repeated requests do not grow the list.
  if (!HasState(stateName) &&
      std::find(unknownNames_.begin(), unknownNames_.end(), stateName) == unknownNames_.end()) {
    unknownNames_.emplace_back(stateName);
  }
  ++requestCount_;
  const Time& time = GetEngine().GetTime();
  startedFrame_ = time.FrameCount();
  return time.ScaledTime();
}

void Animator::Play(std::string_view stateName, int layer, float normalizedTime) {
  // Checked before BeginRequest, so a rejected time leaves the request count, the start frame and
  // the current playback untouched.
  CheckFinite(normalizedTime, "normalised time");
  const double now = BeginRequest(stateName, layer);
  inTransition_ = false;
  transition_ = AnimatorTransition();
  current_.Start(states_, stateName, normalizedTime, now);
}

void Animator::CrossFade(std::string_view stateName, float normalizedTransitionDuration, int layer,
                         float normalizedTimeOffset) {
  CheckFinite(normalizedTransitionDuration, "transition duration");
  CheckFinite(normalizedTimeOffset, "normalised time");
  const double now = BeginRequest(stateName, layer);
  const AnimationState* target = states_.Find(stateName);
  // Stays 0 when neither the current state nor the target is known, which makes the fade 0 seconds
  // long and starts the target at once.
  float reference = 0.0f;
  if (current_.Active() && current_.Known()) {
    reference = current_.Length();
  } else if (target != nullptr) {
    reference = target->length;
  }
  // Fading out a 2 second state with a normalised duration of 0.25 gives 0.5 seconds; a negative
  // duration is clamped to 0.
  const float seconds = std::max(0.0f, normalizedTransitionDuration) * reference;
  if (seconds > 0.0f) {
    inTransition_ = true;
    // Must be copied before Start below overwrites current_. During a running fade this takes that
    // fade's target as the new source and drops its older source.
    transition_.from = current_;
    transition_.duration = seconds;
    transition_.progress = 0.0f;
  } else {
    inTransition_ = false;
    transition_ = AnimatorTransition();
  }
  current_.Start(states_, stateName, normalizedTimeOffset, now);
}

void Animator::Update() {
  if (GetEngine().GetTime().FrameCount() == startedFrame_) return;
  const float seconds = GetEngine().GetTime().DeltaTime() * speed_;
  current_.Advance(seconds);
  if (!inTransition_) return;
  transition_.from.Advance(seconds);
  // The duration is above 0 here, since CrossFade sets inTransition_ only then. With 0.5 seconds,
  // a 0.1 second step adds 0.2. A negative speed leaves the progress where it is instead of
  // reversing it.
  transition_.progress += std::max(0.0f, seconds) / transition_.duration;
  if (transition_.progress >= 1.0f) {
    inTransition_ = false;
    transition_ = AnimatorTransition();
  }
}

void Animator::Register(ComponentRegistry& registry) {
  registry.Add(ComponentTypeBuilder<Animator>("Animator")
                   .OnePerObject()
                   .Field("states", &Animator::StatesText, &Animator::SetStatesText)
                   .Field("speed", &Animator::Speed, &Animator::SetSpeed));
}

}  // namespace ruvo::engine
