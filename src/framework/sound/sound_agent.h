#pragma once
// One voice of a sound group. Headless: nothing reaches an audio device; the agent keeps what
// a listener would hear — the asset, the position in it, the fade and the resulting volume —
// so tests and the runner can see it. The sound service drives it once a frame.
//
// Volume heard = group volume × volume in group × fade, and nothing while the group or the
// agent is muted or the sound is paused. The position advances by the frame's unscaled time ×
// pitch (the game's pause and speed do not hold the music up). A non-looping sound of known
// length stops by itself at its end; a looping one wraps; one of unknown length plays until
// it is stopped.
#include <any>
#include <cstdint>
#include <optional>
#include <string>

namespace ruvo::framework {

class SoundGroup;
class PlaySoundParams;

class SoundAgent {
 public:
  /// An idle agent of `group`.
  explicit SoundAgent(const SoundGroup& group) : group_(&group) {}
  SoundAgent(const SoundAgent&) = delete;
  SoundAgent& operator=(const SoundAgent&) = delete;

  /// The group the agent belongs to.
  const SoundGroup& Group() const { return *group_; }

  /// True while the agent holds a sound (playing, paused or fading out).
  bool IsPlaying() const { return serialId_ != 0; }
  /// True while the held sound is paused (a pause with a fade-out counts once it is silent).
  bool IsPaused() const { return paused_; }
  /// True while the held sound fades out to stop.
  bool IsStopping() const { return fadeEnd_ == FadeEnd::Stop; }
  /// True while the held sound fades out to pause.
  bool IsPausing() const { return fadeEnd_ == FadeEnd::Pause; }
  /// True while a fade runs.
  bool IsFading() const { return fadeRemaining_ > 0.0f; }

  /// Serial id of the held sound; 0 when idle.
  int SerialId() const { return serialId_; }
  /// Asset name of the held sound; empty when idle.
  const std::string& AssetName() const { return assetName_; }
  /// Playback priority of the held sound.
  int Priority() const { return priority_; }
  /// True when the held sound loops.
  bool Loop() const { return loop_; }
  /// Position in the held sound, in seconds.
  float Time() const { return time_; }
  /// Length of the held sound in seconds; none when unknown.
  std::optional<float> Length() const { return length_; }
  /// Playback speed factor.
  float Pitch() const { return pitch_; }
  /// Stereo position, -1 to 1.
  float PanStereo() const { return panStereo_; }
  /// 0 for 2D, 1 for fully 3D.
  float SpatialBlend() const { return spatialBlend_; }
  /// Distance beyond which a 3D sound is no longer attenuated.
  float MaxDistance() const { return maxDistance_; }
  /// Doppler effect factor.
  float DopplerLevel() const { return dopplerLevel_; }
  /// The entity the sound follows; none when unbound.
  std::optional<int> BindingEntityId() const { return bindingEntityId_; }
  /// What the player of the sound passed along.
  const std::any& UserData() const { return userData_; }

  /// Volume relative to the group's, 0 to 1.
  float VolumeInSoundGroup() const { return volumeInSoundGroup_; }
  /// Sets the volume in the group, clamped to 0..1; a non-finite value changes nothing.
  void SetVolumeInSoundGroup(float volume);
  /// The agent's own mute flag.
  bool MuteInSoundGroup() const { return muteInSoundGroup_; }
  /// Mutes or unmutes this agent alone.
  void SetMuteInSoundGroup(bool mute) { muteInSoundGroup_ = mute; }

  /// Fade factor, 0 (silent) to 1.
  float FadeVolume() const;
  /// Group volume × volume in group × fade (mute and pause not applied).
  float Volume() const;
  /// True when the group or the agent is muted.
  bool IsMuted() const;
  /// What is heard: Volume, or 0 when idle, muted or paused.
  float AudibleVolume() const;

 private:
  friend class SoundComponent;
  enum class FadeEnd { None, Stop, Pause };

  // Starts a sound (the params already checked and clamped by the service).
  void Play(int serialId, std::string assetName, const PlaySoundParams& params,
            std::optional<float> length, std::optional<int> bindingEntityId, std::any userData,
            std::int64_t frame);
  // Stops at once (fade not > 0) or fades out and then stops.
  void Stop(float fadeOutSeconds);
  // Pauses at once or after a fade-out.
  void Pause(float fadeOutSeconds);
  // Resumes a paused or pausing sound, fading in when asked.
  void Resume(float fadeInSeconds);
  // One frame of `seconds`.
  void Advance(float seconds);
  void StartFade(float to, float seconds, FadeEnd end);
  void Reset();

  const SoundGroup* group_;
  int serialId_ = 0;
  std::string assetName_;
  int priority_ = 0;
  bool loop_ = false;
  float time_ = 0.0f;
  std::optional<float> length_;
  float pitch_ = 1.0f;
  float panStereo_ = 0.0f;
  float spatialBlend_ = 0.0f;
  float maxDistance_ = 100.0f;
  float dopplerLevel_ = 1.0f;
  float volumeInSoundGroup_ = 1.0f;
  bool muteInSoundGroup_ = false;
  std::optional<int> bindingEntityId_;
  std::any userData_;
  bool paused_ = false;
  std::int64_t startFrame_ = -1;  // the frame Play ran in; that frame does not advance it

  // Linear fade from fadeFrom_ to fadeTo_ over fadeDuration_; fadeRemaining_ counts down.
  float fade_ = 1.0f;  // the value when no fade runs
  float fadeFrom_ = 1.0f;
  float fadeTo_ = 1.0f;
  float fadeDuration_ = 0.0f;
  float fadeRemaining_ = 0.0f;
  FadeEnd fadeEnd_ = FadeEnd::None;
};

}  // namespace ruvo::framework
