#pragma once
// A named group of sound agents sharing a mute flag and a volume. A new sound takes an agent
// by ChooseAgent's rule; the agents stay with the group for its whole life.
#include <memory>
#include <string>
#include <vector>

#include "common/trackable.h"
#include "framework/sound/sound_agent.h"

namespace ruvo::framework {

// Trackable: scripts hold groups, and a group goes with its service.
class SoundGroup : public ruvo::Trackable {
 public:
  /// A group named `name` with `agentCount` idle agents.
  SoundGroup(std::string name, int agentCount);
  SoundGroup(const SoundGroup&) = delete;
  SoundGroup& operator=(const SoundGroup&) = delete;

  /// The group's name.
  const std::string& Name() const { return name_; }
  /// Number of agents.
  int SoundAgentCount() const { return static_cast<int>(agents_.size()); }
  /// Number of agents holding a sound.
  int PlayingSoundCount() const;
  /// The agent at `index`; ArgumentOutOfRangeError outside 0..SoundAgentCount()-1.
  SoundAgent& GetSoundAgent(int index) const;

  /// When true, a playing sound is taken over only by a sound of strictly higher priority.
  bool AvoidBeingReplacedBySamePriority() const { return avoidBeingReplacedBySamePriority_; }
  /// Sets AvoidBeingReplacedBySamePriority.
  void SetAvoidBeingReplacedBySamePriority(bool avoid) {
    avoidBeingReplacedBySamePriority_ = avoid;
  }
  /// The group's mute flag.
  bool Mute() const { return mute_; }
  /// Mutes or unmutes every agent of the group.
  void SetMute(bool mute) { mute_ = mute; }
  /// The group's volume, 0 to 1.
  float Volume() const { return volume_; }
  /// Sets the volume, clamped to 0..1; a non-finite value is an ArgumentOutOfRangeError.
  void SetVolume(float volume);

  /// The agent a new sound of `priority` takes, or null when none may be taken: an idle agent
  /// first; else one fading out to stop (it is on its way out; lowest priority first); else
  /// the playing one of lowest priority below `priority` (or equal to it unless
  /// AvoidBeingReplacedBySamePriority). Ties go to the oldest sound.
  SoundAgent* ChooseAgent(int priority) const;

 private:
  std::string name_;
  std::vector<std::unique_ptr<SoundAgent>> agents_;
  bool avoidBeingReplacedBySamePriority_ = false;
  bool mute_ = false;
  float volume_ = 1.0f;
};

}  // namespace ruvo::framework
