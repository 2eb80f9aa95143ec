#pragma once
// Plays baked animations of a model drawn by GPU instancing: many identical soldiers share one
// mesh and one set of baked clips, and each object holds an instance slot in that batch. It
// plays an animation by name at once (no cross-fades), at a play speed, and releases its slot
// when the model is put away; playing again takes a new slot, so a pooled model can be shown
// again.
//
// What plays is recorded as by the Animator (see animation_playback.h), with the same timing:
// the clip advances in the Late phase's update by scaled frame time times the play speed, from
// the frame after the request. An unknown animation name is recorded as asked and flagged;
// the engine logs nothing for it.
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

class GPUInstancedAnimationPlayer : public Component {
 public:
  GPUInstancedAnimationPlayer();
  ~GPUInstancedAnimationPlayer() override;

  FramePhase UpdatePhase() const override { return FramePhase::Late; }

  /// The baked animations.
  const AnimationStateTable& Animations() const { return animations_; }
  /// Replaces the baked animations.
  void SetAnimations(AnimationStateTable animations) { animations_ = std::move(animations); }
  /// The animations in their text form (see AnimationStateTable).
  std::string AnimationsText() const { return animations_.ToString(); }
  /// Replaces the animations from their text form; ArgumentError for a malformed text.
  void SetAnimationsText(const std::string& text) {
    animations_ = AnimationStateTable::Parse(text);
  }

  /// Play speed factor; 1 by default. Non-finite: ArgumentOutOfRangeError.
  float PlaySpeed() const { return playSpeed_; }
  void SetPlaySpeed(float speed);

  /// Plays `name` from its start, taking an instance slot if the player holds none.
  void Play(std::string_view name);
  /// Gives the instance slot back and forgets what plays (nothing when none is held).
  void Release();
  /// True while the player holds an instance slot: from its Awake and from a Play until a
  /// Release.
  bool HasInstance() const { return hasInstance_; }

  /// What plays; inactive before the first Play and after a Release.
  const AnimationPlayback& Current() const { return current_; }
  /// Number of Play requests so far.
  int PlayCount() const { return playCount_; }
  /// Number of Release calls that gave a slot back.
  int ReleaseCount() const { return releaseCount_; }
  /// Each unknown animation name that was asked for, once, in the order first asked.
  const std::vector<std::string>& UnknownAnimationNames() const { return unknownNames_; }

  /// Adds the type and its prefab fields to `registry`.
  static void Register(ComponentRegistry& registry);

 protected:
  void Awake() override { hasInstance_ = true; }
  void Update() override;

 private:
  AnimationStateTable animations_;
  float playSpeed_ = 1.0f;
  bool hasInstance_ = false;
  AnimationPlayback current_;
  int playCount_ = 0;
  int releaseCount_ = 0;
  std::int64_t startedFrame_ = -1;
  std::vector<std::string> unknownNames_;
};

}  // namespace ruvo::engine
