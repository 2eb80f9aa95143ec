#pragma once
// Keys of the persistent settings store. The sound-group keys are {0} format strings filled
// with a group name ("Music", "Sound", "UISound"), giving the six fixed keys below them.

namespace Ruvo {

class Constant {
 public:
  Constant() = delete;

  class Setting {
   public:
    Setting() = delete;

    /// Stored language name (string).
    static constexpr const char* Language = "Ruvo.Setting.Language";
    /// Stored quality level (32-bit integer holding a QualityLevelType).
    static constexpr const char* QualityLevel = "Ruvo.Setting.QualityLevel";
    /// Muted flag of a sound group; {0} is the group name.
    static constexpr const char* SoundGroupMuted = "Ruvo.Setting.{0}Muted";
    /// Volume of a sound group; {0} is the group name.
    static constexpr const char* SoundGroupVolume = "Ruvo.Setting.{0}Volume";
    static constexpr const char* MusicMuted = "Ruvo.Setting.MusicMuted";
    static constexpr const char* MusicVolume = "Ruvo.Setting.MusicVolume";
    static constexpr const char* SoundMuted = "Ruvo.Setting.SoundMuted";
    static constexpr const char* SoundVolume = "Ruvo.Setting.SoundVolume";
    static constexpr const char* UISoundMuted = "Ruvo.Setting.UISoundMuted";
    static constexpr const char* UISoundVolume = "Ruvo.Setting.UISoundVolume";
  };
};

}  // namespace Ruvo
