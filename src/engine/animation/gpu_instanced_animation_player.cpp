/*
 * Keeps one playback and a flag saying whether an instance slot is held. Play sets the flag and
 * restarts the playback at the current scaled time, Update advances it while the flag is set, and
 * Release clears both. The slot is only this flag and its counters here.
 */
#include "engine/animation/gpu_instanced_animation_player.h"

#include <algorithm>
#include <cmath>

#include "common/errors.h"
#include "engine/component_registry.h"
#include "engine/engine.h"

namespace ruvo::engine {

GPUInstancedAnimationPlayer::GPUInstancedAnimationPlayer() = default;

GPUInstancedAnimationPlayer::~GPUInstancedAnimationPlayer() = default;

void GPUInstancedAnimationPlayer::SetPlaySpeed(float speed) {
  if (!std::isfinite(speed)) {
    throw ArgumentOutOfRangeError("an instanced animation's play speed must be finite");
  }
  playSpeed_ = speed;
}

void GPUInstancedAnimationPlayer::Play(std::string_view name) {
  // A linear search keeps each unknown name once, in the order first asked.
  if (animations_.Find(name) == nullptr &&
      std::find(unknownNames_.begin(), unknownNames_.end(), name) == unknownNames_.end()) {
    unknownNames_.emplace_back(name);
  }
  // Playing again while a slot is held keeps that slot; only the play count and the playback
  // change.
  hasInstance_ = true;
  ++playCount_;
  const Time& time = GetEngine().GetTime();
  startedFrame_ = time.FrameCount();
  current_.Start(animations_, name, 0.0f, time.ScaledTime());
}

void GPUInstancedAnimationPlayer::Release() {
  // Makes a second Release harmless: it neither counts again nor touches the playback.
  if (!hasInstance_) return;
  hasInstance_ = false;
  ++releaseCount_;
  current_.Reset();
}

void GPUInstancedAnimationPlayer::Update() {
  // Skipping the frame of the request keeps a new clip at its start until the following frame.
  if (!hasInstance_ || GetEngine().GetTime().FrameCount() == startedFrame_) return;
  current_.Advance(GetEngine().GetTime().DeltaTime() * playSpeed_);
}

void GPUInstancedAnimationPlayer::Register(ComponentRegistry& registry) {
  registry.Add(ComponentTypeBuilder<GPUInstancedAnimationPlayer>("GPUInstancedAnimationPlayer")
                   .OnePerObject()
                   .Field("animations", &GPUInstancedAnimationPlayer::AnimationsText,
                          &GPUInstancedAnimationPlayer::SetAnimationsText)
                   .Field("playSpeed", &GPUInstancedAnimationPlayer::PlaySpeed,
                          &GPUInstancedAnimationPlayer::SetPlaySpeed));
}

}  // namespace ruvo::engine
