#pragma once
// A particle emitter's timing, headless: it emits nothing visible but keeps the clock and the
// states a renderer and the effects that use it read. After its start delay it emits for its
// duration (again and again when it loops); each particle lives its start lifetime, so a
// one-shot system is alive until delay + duration + lifetime. Start delay and start lifetime
// are constants here; the getters name them as the value at time 0, which is what a curve's
// reader would take, so a curve can replace the constant behind the same getter.
//
// States: stopped, playing, paused. A playing one-shot system stops by itself once it has
// emitted and its last particles have died. Stop ends emission (the particles live on unless
// cleared); Play restarts a stopped system from time 0 (living particles keep ageing) and
// resumes a paused one. The clock advances with the scaled frame time while playing, and
// while stopped as long as particles are alive, in the Late phase's update. With
// PlayOnAwake the system starts afresh each time it is enabled and its object activated.
//
// Play, Pause, Stop, Clear and IsAlive apply to the child systems too unless told otherwise
// (GameObject::GetComponentsInChildren lists a whole effect's systems).
#include "engine/component.h"

namespace ruvo::engine {

class ComponentRegistry;
class ParticleSystemRenderer;

/// What Stop does with the particles already emitted.
enum class ParticleSystemStopBehavior { StopEmittingAndClear = 0, StopEmitting = 1 };

class ParticleSystem : public Component {
 public:
  ParticleSystem();
  ~ParticleSystem() override;

  FramePhase UpdatePhase() const override { return FramePhase::Late; }

  /// True when emission repeats its duration without end; true by default.
  bool Loop() const { return loop_; }
  void SetLoop(bool loop) { loop_ = loop; }
  /// Seconds of one emission cycle; 5 by default. Not a finite number > 0:
  /// ArgumentOutOfRangeError.
  float Duration() const { return duration_; }
  void SetDuration(float seconds);
  /// Seconds from Play to the first emission, as its value at time 0; 0 by default.
  float StartDelayAtTime0() const { return startDelay_; }
  /// Sets the start delay; not a finite number >= 0: ArgumentOutOfRangeError.
  void SetStartDelay(float seconds);
  /// Seconds each particle lives, as its value at time 0; 5 by default.
  float StartLifetimeAtTime0() const { return startLifetime_; }
  /// Sets the start lifetime; not a finite number >= 0: ArgumentOutOfRangeError.
  void SetStartLifetime(float seconds);
  /// True when the emission module emits; true by default.
  bool EmissionEnabled() const { return emissionEnabled_; }
  void SetEmissionEnabled(bool enabled) { emissionEnabled_ = enabled; }
  /// True when the system starts each time it becomes enabled and active; true by default.
  bool PlayOnAwake() const { return playOnAwake_; }
  void SetPlayOnAwake(bool value) { playOnAwake_ = value; }

  /// Starts a stopped system from time 0, or resumes a paused one.
  void Play(bool withChildren = true);
  /// Freezes the clock and the particles (nothing for a stopped system without particles).
  void Pause(bool withChildren = true);
  /// Ends emission now; the particles live on unless `behavior` clears them.
  void Stop(bool withChildren = true,
            ParticleSystemStopBehavior behavior = ParticleSystemStopBehavior::StopEmitting);
  /// Removes every particle (the emission goes on if playing).
  void Clear(bool withChildren = true);

  /// True while playing.
  bool IsPlaying() const { return state_ == State::Playing; }
  /// True while paused.
  bool IsPaused() const { return state_ == State::Paused; }
  /// True while stopped (particles may still be alive).
  bool IsStopped() const { return state_ == State::Stopped; }
  /// True while playing, emission is enabled and the emission window (delay included) is
  /// not over.
  bool IsEmitting() const;
  /// True while playing or paused, or while particles are alive.
  bool IsAlive(bool withChildren = true) const;
  /// True while particles emitted earlier are alive.
  bool HasLiveParticles() const;
  /// Seconds of clock since the last start from stopped, start delay included.
  double SimulationTime() const { return time_; }
  /// Playback position in the current cycle: seconds since the delay ended, wrapped by the
  /// duration when looping, held at the duration when not.
  float Time() const;

  /// The renderer on the same object; null if none.
  ParticleSystemRenderer* Renderer() const;

  /// Adds the type and its prefab fields to `registry`.
  static void Register(ComponentRegistry& registry);

 protected:
  void OnEnable() override;
  void Update() override;

 private:
  enum class State { Stopped, Playing, Paused };

  template <class F>
  void ForEachSystem(bool withChildren, F&& f);
  // Simulation time at which emission ends (infinite for a loop that was not stopped).
  double EmissionEnd() const;
  // Runs the clock for `seconds`.
  void Advance(double seconds);
  void PlaySelf();
  void PauseSelf();
  void StopSelf(ParticleSystemStopBehavior behavior);

  bool loop_ = true;
  float duration_ = 5.0f;
  float startDelay_ = 0.0f;
  float startLifetime_ = 5.0f;
  bool emissionEnabled_ = true;
  bool playOnAwake_ = true;

  State state_ = State::Stopped;
  double time_ = 0.0;
  double stoppedAt_;  // simulation time of the last Stop (infinite when playing on)
  bool hasParticles_ = false;
  double lastEmission_ = 0.0;  // simulation time at which the newest particles were emitted
};

}  // namespace ruvo::engine
