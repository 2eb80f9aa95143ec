#include "framework/sound/sound_agent.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "framework/sound/play_sound_params.h"
#include "framework/sound/sound_group.h"

namespace ruvo::framework {
namespace {

// Frame steps are floats that do not add up exactly (60 × 1/60 may fall short of 1 by an
// ulp); a fade or an end this close counts as reached, so N frames of a fade's length end it.
constexpr float kSettle = 1e-4f;

// A fade length that is not a finite positive number means no fade.
float FadeSeconds(float seconds) {
  return std::isfinite(seconds) && seconds > 0.0f ? seconds : 0.0f;
}

}  // namespace

void SoundAgent::SetVolumeInSoundGroup(float volume) {
  if (std::isfinite(volume)) volumeInSoundGroup_ = std::clamp(volume, 0.0f, 1.0f);
}

float SoundAgent::FadeVolume() const {
  if (fadeRemaining_ <= 0.0f) return fade_;
  return fadeTo_ + (fadeFrom_ - fadeTo_) * (fadeRemaining_ / fadeDuration_);
}

float SoundAgent::Volume() const { return group_->Volume() * volumeInSoundGroup_ * FadeVolume(); }

bool SoundAgent::IsMuted() const { return group_->Mute() || muteInSoundGroup_; }

float SoundAgent::AudibleVolume() const {
  return !IsPlaying() || paused_ || IsMuted() ? 0.0f : Volume();
}

void SoundAgent::Play(int serialId, std::string assetName, const PlaySoundParams& params,
                      std::optional<float> length, std::optional<int> bindingEntityId,
                      std::any userData, std::int64_t frame) {
  Reset();
  serialId_ = serialId;
  assetName_ = std::move(assetName);
  priority_ = params.Priority;
  loop_ = params.Loop;
  time_ = params.Time;
  length_ = length;
  pitch_ = params.Pitch;
  panStereo_ = params.PanStereo;
  spatialBlend_ = params.SpatialBlend;
  maxDistance_ = params.MaxDistance;
  dopplerLevel_ = params.DopplerLevel;
  volumeInSoundGroup_ = params.VolumeInSoundGroup;
  muteInSoundGroup_ = params.MuteInSoundGroup;
  bindingEntityId_ = bindingEntityId;
  userData_ = std::move(userData);
  startFrame_ = frame;
  if (params.FadeInSeconds > 0.0f) {
    fade_ = 0.0f;
    StartFade(1.0f, params.FadeInSeconds, FadeEnd::None);
  }
}

void SoundAgent::Stop(float fadeOutSeconds) {
  // A paused sound is silent and would never finish a fade: it goes at once.
  if (FadeSeconds(fadeOutSeconds) == 0.0f || paused_) {
    Reset();
    return;
  }
  StartFade(0.0f, fadeOutSeconds, FadeEnd::Stop);
}

void SoundAgent::Pause(float fadeOutSeconds) {
  if (paused_ || IsPausing() || IsStopping()) return;
  if (FadeSeconds(fadeOutSeconds) > 0.0f) {
    StartFade(0.0f, fadeOutSeconds, FadeEnd::Pause);
    return;
  }
  fade_ = FadeVolume();  // a fade-in in progress is frozen where it is
  fadeRemaining_ = 0.0f;
  fadeEnd_ = FadeEnd::None;
  paused_ = true;
}

void SoundAgent::Resume(float fadeInSeconds) {
  if (!paused_ && !IsPausing()) return;
  fadeInSeconds = FadeSeconds(fadeInSeconds);
  // A silent paused sound fades in from silence; one still fading out turns back from where
  // it is.
  float from = paused_ ? 0.0f : FadeVolume();
  paused_ = false;
  fadeRemaining_ = 0.0f;
  fadeEnd_ = FadeEnd::None;
  if (fadeInSeconds > 0.0f) {
    fade_ = from;
    StartFade(1.0f, fadeInSeconds, FadeEnd::None);
  } else {
    fade_ = 1.0f;
  }
}

void SoundAgent::Advance(float seconds) {
  if (!IsPlaying() || paused_) return;
  time_ += seconds * pitch_;
  if (length_) {
    if (loop_) {
      time_ = *length_ > 0.0f ? std::fmod(time_, *length_) : 0.0f;
    } else if (time_ >= *length_ - kSettle) {
      Reset();
      return;
    }
  }
  if (fadeRemaining_ <= 0.0f) return;
  fadeRemaining_ -= seconds;
  if (fadeRemaining_ > kSettle) return;
  fade_ = fadeTo_;
  fadeRemaining_ = 0.0f;
  FadeEnd end = std::exchange(fadeEnd_, FadeEnd::None);
  if (end == FadeEnd::Stop) Reset();
  if (end == FadeEnd::Pause) paused_ = true;
}

void SoundAgent::StartFade(float to, float seconds, FadeEnd end) {
  fadeFrom_ = FadeVolume();
  fadeTo_ = to;
  fadeDuration_ = seconds;
  fadeRemaining_ = seconds;
  fadeEnd_ = end;
}

void SoundAgent::Reset() {
  serialId_ = 0;
  assetName_.clear();
  priority_ = 0;
  loop_ = false;
  time_ = 0.0f;
  length_.reset();
  pitch_ = 1.0f;
  panStereo_ = 0.0f;
  spatialBlend_ = 0.0f;
  maxDistance_ = 100.0f;
  dopplerLevel_ = 1.0f;
  volumeInSoundGroup_ = 1.0f;
  muteInSoundGroup_ = false;
  bindingEntityId_.reset();
  userData_.reset();
  paused_ = false;
  startFrame_ = -1;
  fade_ = 1.0f;
  fadeFrom_ = 1.0f;
  fadeTo_ = 1.0f;
  fadeDuration_ = 0.0f;
  fadeRemaining_ = 0.0f;
  fadeEnd_ = FadeEnd::None;
}

}  // namespace ruvo::framework
