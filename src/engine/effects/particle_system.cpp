/*
 * Models when an emitter emits and how long its particles last without storing particles:
 * hasParticles_ and lastEmission_, the newest emission time, stand for them all. Update feeds the
 * frame's delta time to Advance, which moves the clock, records emission and lets a finished
 * system stop itself. The public controls go through ForEachSystem to each system's own state
 * change. EmissionEnd and HasLiveParticles supply the time limits that Advance and the state
 * queries share.
 */
#include "engine/effects/particle_system.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "common/errors.h"
#include "engine/component_registry.h"
#include "engine/effects/particle_system_renderer.h"
#include "engine/engine.h"

namespace ruvo::engine {
namespace {

constexpr double kNever = std::numeric_limits<double>::infinity();

// Returns the value so a setter can check and assign in one expression; on a throw the field keeps
// its old value. NaN fails isfinite, so it is refused too.
float Checked(float value, bool allowZero, const char* what) {
  if (!std::isfinite(value) || value < 0.0f || (!allowZero && value == 0.0f)) {
    throw ArgumentOutOfRangeError(
        std::string("a particle system's ") + what +
        (allowZero ? " must be a finite number >= 0" : " must be a finite number > 0"));
  }
  return value;
}

}  // namespace

ParticleSystem::ParticleSystem() : stoppedAt_(kNever) {}

ParticleSystem::~ParticleSystem() = default;

void ParticleSystem::SetDuration(float seconds) { duration_ = Checked(seconds, false, "duration"); }

void ParticleSystem::SetStartDelay(float seconds) {
  startDelay_ = Checked(seconds, true, "start delay");
}

void ParticleSystem::SetStartLifetime(float seconds) {
  startLifetime_ = Checked(seconds, true, "start lifetime");
}

template <class F>
void ParticleSystem::ForEachSystem(bool withChildren, F&& f) {
  if (!withChildren || !HasGameObject()) {
    f(*this);
    return;
  }
  // Inactive children too: a system switched off with its object keeps the state it is given.
  for (ParticleSystem* s : GetGameObject().GetComponentsInChildren<ParticleSystem>(true)) f(*s);
}

void ParticleSystem::Play(bool withChildren) {
  ForEachSystem(withChildren, [](ParticleSystem& s) { s.PlaySelf(); });
}

void ParticleSystem::Pause(bool withChildren) {
  ForEachSystem(withChildren, [](ParticleSystem& s) { s.PauseSelf(); });
}

void ParticleSystem::Stop(bool withChildren, ParticleSystemStopBehavior behavior) {
  ForEachSystem(withChildren, [behavior](ParticleSystem& s) { s.StopSelf(behavior); });
}

void ParticleSystem::Clear(bool withChildren) {
  ForEachSystem(withChildren, [](ParticleSystem& s) { s.hasParticles_ = false; });
}

void ParticleSystem::PlaySelf() {
  if (state_ == State::Playing) return;
  // Example: at time 9 with the newest particles from 7, lastEmission_ becomes -2, so with a
  // lifetime of 5 they die at 3 on the new clock. The shift needs the old time_, so it comes
  // before the reset.
  if (state_ == State::Stopped) {
    // A new start: the clock begins at 0 and living particles keep their age.
    lastEmission_ -= time_;
    time_ = 0.0;
    stoppedAt_ = kNever;
  }
  state_ = State::Playing;
}

void ParticleSystem::PauseSelf() {
  if (state_ == State::Stopped && !HasLiveParticles()) return;
  state_ = State::Paused;
}

void ParticleSystem::StopSelf(ParticleSystemStopBehavior behavior) {
  // A system stopped and then paused while its particles lived already has an end; min keeps that
  // earlier one.
  if (state_ != State::Stopped) stoppedAt_ = std::min(stoppedAt_, time_);
  state_ = State::Stopped;
  if (behavior == ParticleSystemStopBehavior::StopEmittingAndClear) hasParticles_ = false;
}

double ParticleSystem::EmissionEnd() const {
  // A one-shot with delay 1 and duration 5 ends at 6, or at its stop time if that is earlier.
  const double cycleEnd = loop_ ? kNever : static_cast<double>(startDelay_) + duration_;
  return std::min(stoppedAt_, cycleEnd);
}

bool ParticleSystem::IsEmitting() const {
  return state_ == State::Playing && emissionEnabled_ && time_ < EmissionEnd();
}

// The newest emission is enough to track, as all particles share one lifetime. The bound is
// strict, so a lifetime of 0 leaves nothing alive.
bool ParticleSystem::HasLiveParticles() const {
  return hasParticles_ && time_ < lastEmission_ + startLifetime_;
}

bool ParticleSystem::IsAlive(bool withChildren) const {
  if (!withChildren || !HasGameObject()) return state_ != State::Stopped || HasLiveParticles();
  for (const ParticleSystem* s : GetGameObject().GetComponentsInChildren<ParticleSystem>(true)) {
    // Passing false asks each listed system about itself only, so subtrees are not walked again.
    if (s->IsAlive(false)) return true;
  }
  return false;
}

float ParticleSystem::Time() const {
  const double sinceDelay = std::max(0.0, time_ - startDelay_);
  // With delay 1 and duration 5, clock time 13 gives 12 mod 5 = 2. SetDuration refuses 0, for
  // which fmod would return NaN.
  if (loop_) return static_cast<float>(std::fmod(sinceDelay, duration_));
  return static_cast<float>(std::min(sinceDelay, static_cast<double>(duration_)));
}

ParticleSystemRenderer* ParticleSystem::Renderer() const {
  return HasGameObject() ? GetComponent<ParticleSystemRenderer>() : nullptr;
}

void ParticleSystem::Advance(double seconds) {
  if (state_ == State::Paused || seconds <= 0.0) return;
  if (state_ == State::Stopped && !HasLiveParticles()) return;
  const double from = time_;
  const double to = time_ + seconds;
  // Clips the step to the emission window: with delay 1 and duration 5, a one-shot's step from 5.5
  // to 6.5 emits up to 6, and a single step from 0 to 20 still records 6.
  if (state_ == State::Playing && emissionEnabled_) {
    const double start = std::max(from, static_cast<double>(startDelay_));
    const double end = std::min(to, EmissionEnd());
    if (end > start) {
      hasParticles_ = true;
      lastEmission_ = end;
    }
  }
  time_ = to;
  // Tested after the clock has moved, because HasLiveParticles reads time_.
  if (state_ == State::Playing && time_ >= EmissionEnd() && !HasLiveParticles()) {
    state_ = State::Stopped;
    stoppedAt_ = std::min(stoppedAt_, time_);
  }
}

void ParticleSystem::OnEnable() {
  if (!playOnAwake_) return;
  // Forcing Stopped makes PlaySelf take its restart branch even if the system was playing or
  // paused when disabled.
  state_ = State::Stopped;
  hasParticles_ = false;
  PlaySelf();
}

void ParticleSystem::Update() { Advance(GetEngine().GetTime().DeltaTime()); }

void ParticleSystem::Register(ComponentRegistry& registry) {
  registry.Add(
      ComponentTypeBuilder<ParticleSystem>("ParticleSystem")
          .OnePerObject()
          .Field("loop", &ParticleSystem::Loop, &ParticleSystem::SetLoop)
          .Field("duration", &ParticleSystem::Duration, &ParticleSystem::SetDuration)
          .Field("startDelay", &ParticleSystem::StartDelayAtTime0, &ParticleSystem::SetStartDelay)
          .Field("startLifetime", &ParticleSystem::StartLifetimeAtTime0,
                 &ParticleSystem::SetStartLifetime)
          .Field("emissionEnabled", &ParticleSystem::EmissionEnabled,
                 &ParticleSystem::SetEmissionEnabled)
          .Field("playOnAwake", &ParticleSystem::PlayOnAwake, &ParticleSystem::SetPlayOnAwake));
}

}  // namespace ruvo::engine
