#pragma once
// Plays the named states of its model on one layer (the base layer) and records what plays,
// for tests and for a renderer to read: the state asked for, whether the state table has it,
// when it started (scaled engine time), its normalised time, and the cross-fade in progress.
//
// Time: the clip advances once a frame by the scaled frame time times Speed, in the Late
// phase's update (after the gameplay components have asked for their states). A state
// started during a frame begins advancing in the next, so a state's clip time is always
// (scaled time now - its start time) times the speed it played at.
//
// An unknown state name is recorded as asked, flagged as not known, and its clip does not
// advance; UnknownStateNames lists each such name once. The engine logs nothing for it: what
// to tell the player is the caller's choice.
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/animation/animation_playback.h"
#include "engine/animation/animation_state_table.h"
#include "engine/component.h"

namespace ruvo::engine {

class ComponentRegistry;

/// A cross-fade from one state to another.
struct AnimatorTransition {
  AnimationPlayback from;  // the state faded out, still advancing (inactive when none)
  float duration = 0.0f;   // seconds
  float progress = 0.0f;   // 0 to 1; the fade ends when it reaches 1
};

class Animator : public Component {
 public:
  Animator();
  ~Animator() override;

  FramePhase UpdatePhase() const override { return FramePhase::Late; }

  /// The states this animator can play.
  const AnimationStateTable& States() const { return states_; }
  /// Replaces the states (what plays is kept, as asked for).
  void SetStates(AnimationStateTable states) { states_ = std::move(states); }
  /// The states in their text form (see AnimationStateTable).
  std::string StatesText() const { return states_.ToString(); }
  /// Replaces the states from their text form; ArgumentError for a malformed text.
  void SetStatesText(const std::string& text) { states_ = AnimationStateTable::Parse(text); }
  /// True when a state of that name exists.
  bool HasState(std::string_view name) const { return states_.Find(name) != nullptr; }

  /// Playback speed factor; 1 by default. Non-finite: ArgumentOutOfRangeError.
  float Speed() const { return speed_; }
  void SetSpeed(float speed);

  /// Starts `stateName` at once at `normalizedTime` (>= 0), ending any cross-fade. `layer`
  /// is 0 or -1 (the base layer, the only one); others: ArgumentOutOfRangeError, as is a
  /// non-finite time.
  void Play(std::string_view stateName, int layer = 0, float normalizedTime = 0.0f);
  /// Fades from what plays to `stateName` over `normalizedTransitionDuration` times the
  /// length of the state faded out (of the target when nothing known plays); the target
  /// starts at `normalizedTimeOffset`. A duration <= 0, or one that comes to 0 seconds,
  /// plays at once. Non-finite values and layers other than 0 and -1:
  /// ArgumentOutOfRangeError.
  void CrossFade(std::string_view stateName, float normalizedTransitionDuration, int layer = 0,
                 float normalizedTimeOffset = 0.0f);

  /// What plays (the target of a cross-fade); inactive before the first request.
  const AnimationPlayback& Current() const { return current_; }
  /// True while a cross-fade runs.
  bool IsInTransition() const { return inTransition_; }
  /// The cross-fade in progress; meaningful while IsInTransition.
  const AnimatorTransition& Transition() const { return transition_; }
  /// Number of Play and CrossFade requests so far.
  int RequestCount() const { return requestCount_; }
  /// Each unknown state name that was asked for, once, in the order first asked.
  const std::vector<std::string>& UnknownStateNames() const { return unknownNames_; }

  /// Adds the type and its prefab fields to `registry`.
  static void Register(ComponentRegistry& registry);

 protected:
  void Update() override;

 private:
  // Checks the layer and records the request; returns the engine's scaled time.
  double BeginRequest(std::string_view stateName, int layer);

  AnimationStateTable states_;
  float speed_ = 1.0f;
  AnimationPlayback current_;
  bool inTransition_ = false;
  AnimatorTransition transition_;
  int requestCount_ = 0;
  std::int64_t startedFrame_ = -1;  // frame of the last request: no advance in it
  std::vector<std::string> unknownNames_;
};

}  // namespace ruvo::engine
