#pragma once
// The parameters of one sound play. Take a record with Create (from the reference pool) and
// hand it to SoundComponent::PlaySound, which copies it and gives it back to the pool; a record
// made any other way (on the stack, as a member) stays its owner's.
#include "framework/pool/reference_pool.h"

namespace ruvo::framework {

class PlaySoundParams final : public IReference {
 public:
  /// Position in seconds at which playback starts.
  float Time = 0.0f;
  /// Mutes this sound alone (the group's mute applies as well).
  bool MuteInSoundGroup = false;
  /// Plays again from the start at the end.
  bool Loop = false;
  /// Playback priority; a higher value wins an agent over a lower one.
  int Priority = 0;
  /// Volume relative to the group's, 0 to 1.
  float VolumeInSoundGroup = 1.0f;
  /// Seconds over which the sound fades in from silence; 0 starts at full volume.
  float FadeInSeconds = 0.0f;
  /// Playback speed factor (1 is normal), > 0.
  float Pitch = 1.0f;
  /// Stereo position, -1 (left) to 1 (right).
  float PanStereo = 0.0f;
  /// 0 plays the sound in 2D, 1 fully in 3D.
  float SpatialBlend = 0.0f;
  /// Distance beyond which a 3D sound is no longer attenuated.
  float MaxDistance = 100.0f;
  /// Doppler effect factor of a 3D sound.
  float DopplerLevel = 1.0f;

  /// A record from the reference pool with the defaults above, to be passed to PlaySound.
  static PlaySoundParams* Create();

  /// True for a record taken by Create and not yet given back.
  bool Referenced() const { return referenced_; }

  /// Restores the defaults.
  void Clear() override;

 private:
  friend class SoundComponent;
  bool referenced_ = false;
};

}  // namespace ruvo::framework
