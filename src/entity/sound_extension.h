#pragma once
// The host's front end for the sound service's three groups: "Music" (one looping track at a
// time, faded in and out over FadeVolumeDuration), "Sound" (game effects, optionally following
// an entity) and "UISound" (interface sounds). Every mute or volume change is applied to the
// group, stored under "Ruvo.Setting.{0}Muted" / "Ruvo.Setting.{0}Volume" and saved at once.
//
// Entities: the entity service is not in the registry yet, so a sound is bound to an entity by
// its id, passed through to the sound service unchecked. Once the entity service exists, an id
// that names no live entity will play unbound.
//
// Without a sound service, play operations log a warning and return 0 (no serial id is 0).
// Main thread only.
#include <any>
#include <optional>
#include <string>

namespace Ruvo {

class SoundExtension {
 public:
  SoundExtension() = delete;

  /// Seconds of fade-in when music starts and of fade-out when it stops.
  static constexpr float FadeVolumeDuration = 1.0f;
  /// Serial id of the music now playing; none when no music runs.
  static inline std::optional<int> s_MusicSerialId;

  /// Stops the current music, then plays `music` looping in "Music"; returns its serial id.
  static int PlayMusic(const std::string& music, std::any userData = {});
  /// Fades the current music out over FadeVolumeDuration and forgets it; nothing when none.
  static void StopMusic();
  /// Plays a game sound in "Sound", bound to `bindingEntity` when given; returns its serial id.
  static int PlaySfx(const std::string& sfx, int priority, bool loop, float volume,
                     std::optional<int> bindingEntity = std::nullopt, std::any userData = {});
  /// Stops a sound at once; false when the sound service does not know the id.
  static bool StopSfx(int serialid);
  /// Plays an interface sound in "UISound" (never looping, never bound); returns its serial id.
  static int PlayUISfx(const std::string& uiSfx, int priority, float volume,
                       std::any userData = {});

  /// The group's mute flag; true for an invalid group name.
  static bool IsMuted(const std::string& soundGroupName);
  /// Sets the group's mute flag, stores it and saves the settings.
  static void Mute(const std::string& soundGroupName, bool mute);
  /// The group's volume; 0 for an invalid group name.
  static float GetVolume(const std::string& soundGroupName);
  /// Sets the group's volume (clamped to 0..1 by the group), stores it and saves the settings;
  /// a non-finite volume is an ArgumentOutOfRangeError and changes nothing.
  static void SetVolume(const std::string& soundGroupName, float volume);

  /// The settings key of a group's mute flag ("Ruvo.Setting.MusicMuted").
  static std::string MutedKey(const std::string& soundGroupName);
  /// The settings key of a group's volume ("Ruvo.Setting.MusicVolume").
  static std::string VolumeKey(const std::string& soundGroupName);
};

}  // namespace Ruvo
