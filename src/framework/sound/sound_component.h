#pragma once
// The sound service: named sound groups whose agents play sounds by serial id.
//
// Headless: an asset "loads" after LoadFrames frames (0, the default, plays within the
// PlaySound call) and is then looked up through the asset resolver, which says whether it
// exists and how long it is (by default every asset exists with an unknown length). Agents
// advance once a frame by the unscaled frame time, except in the frame they started in, so a
// sound has played exactly k frame steps after k frames whatever the order of the services.
//
// Every play gets the next serial id (1, 2, 3 ...), also when it fails; a failure (unknown
// group, bad parameters, missing asset, no agent free by priority) is logged as a warning,
// passed to the failure handler and leaves the id unknown to StopSound. Main thread only.
#include <any>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "framework/sound/play_sound_params.h"
#include "framework/service/service_component.h"
#include "framework/sound/sound_agent.h"
#include "framework/sound/sound_group.h"

namespace ruvo::framework {

/// Why a sound did not play.
enum class PlaySoundError {
  SoundGroupNotExist,  // no group of that name
  InvalidParams,       // a non-finite parameter, or a pitch not > 0
  AssetNotFound,       // the asset resolver does not know the asset
  NoAgentAvailable,    // every agent holds a sound the new one may not replace
};

/// The enumerator's name ("NoAgentAvailable").
std::string_view PlaySoundErrorName(PlaySoundError error) noexcept;

/// A sound that did not play.
struct PlaySoundFailure {
  int serialId = 0;
  std::string assetName;
  std::string soundGroupName;
  PlaySoundError error = PlaySoundError::SoundGroupNotExist;
  std::string message;
  std::any userData;
};

/// What the asset resolver says of a sound asset.
struct SoundAssetInfo {
  bool exists = true;
  std::optional<float> lengthSeconds;  // none: unknown, the sound plays until stopped
};

class SoundComponent : public ServiceComponent {
 public:
  using AssetResolver = std::function<SoundAssetInfo(const std::string& assetName)>;
  using FailureHandler = std::function<void(const PlaySoundFailure&)>;

  /// A group the service creates unless told not to.
  struct DefaultGroup {
    std::string_view name;
    int agentCount;
  };
  /// "Music" has two agents so that a track fading out and the next one fading in are heard
  /// together; the host keeps one track at a time by stopping the old one first.
  static constexpr DefaultGroup kDefaultGroups[] = {{"Music", 2}, {"Sound", 8}, {"UISound", 4}};
  /// Most agents one group may have.
  static constexpr int kMaxAgentCount = 256;

  /// A sound service with the default groups, or with none when `addDefaultGroups` is false.
  explicit SoundComponent(bool addDefaultGroups = true);
  ~SoundComponent() override;

  /// Number of groups.
  int SoundGroupCount() const { return static_cast<int>(groups_.size()); }
  /// True when a group is named `soundGroupName`.
  bool HasSoundGroup(std::string_view soundGroupName) const;
  /// The group named `soundGroupName`, or null.
  SoundGroup* GetSoundGroup(std::string_view soundGroupName) const;
  /// Every group, in the order added.
  std::vector<SoundGroup*> GetAllSoundGroups() const;
  /// Adds a group; false with a warning for an empty or taken name or an agent count outside
  /// 0..kMaxAgentCount.
  bool AddSoundGroup(std::string_view soundGroupName, int soundAgentCount,
                     bool avoidBeingReplacedBySamePriority = false, bool mute = false,
                     float volume = 1.0f);

  /// Plays `assetName` in the group; returns the sound's serial id (see above for failures).
  /// `priority` orders the asset loads; the params' Priority decides agents. A record from
  /// PlaySoundParams::Create goes back to the pool here; null plays with the defaults.
  int PlaySound(std::string_view assetName, std::string_view soundGroupName, int priority = 0,
                PlaySoundParams* playSoundParams = nullptr,
                std::optional<int> bindingEntityId = std::nullopt, std::any userData = {});
  /// Stops a playing sound (fading out over `fadeOutSeconds`, at once when not > 0) or cancels
  /// a loading one; false when the id names neither.
  bool StopSound(int serialId, float fadeOutSeconds = 0.0f);
  /// Stops every playing sound of every group.
  void StopAllLoadedSounds(float fadeOutSeconds = 0.0f);
  /// Cancels every sound still loading.
  void StopAllLoadingSounds();
  /// Pauses a playing sound (after a fade-out when > 0); false when the id names no playing
  /// sound or one fading out to stop.
  bool PauseSound(int serialId, float fadeOutSeconds = 0.0f);
  /// Resumes a paused sound (fading in when > 0); false as for PauseSound.
  bool ResumeSound(int serialId, float fadeInSeconds = 0.0f);

  /// True while the sound of `serialId` is loading.
  bool IsLoadingSound(int serialId) const;
  /// Serial ids of the sounds loading, oldest first.
  std::vector<int> GetAllLoadingSoundSerialIds() const;

  /// Frames an asset takes to load (0: within PlaySound); a negative value counts as 0.
  void SetLoadFrames(int frames) { loadFrames_ = frames < 0 ? 0 : frames; }
  /// Frames an asset takes to load.
  int LoadFrames() const { return loadFrames_; }
  /// Installs the asset resolver (empty: every asset exists, length unknown).
  void SetAssetResolver(AssetResolver resolver) { resolver_ = std::move(resolver); }
  /// Installs the receiver of play failures (empty: log only).
  void SetPlaySoundFailureHandler(FailureHandler handler) { failureHandler_ = std::move(handler); }

  /// The agent playing the sound of `serialId`, or null.
  const SoundAgent* FindSound(int serialId) const;
  /// Every agent holding a sound, group by group in the order added.
  std::vector<const SoundAgent*> GetPlayingSounds() const;
  /// The serial id the next play gets.
  int NextSerialId() const { return serial_ + 1; }

 protected:
  /// Ends the loads that are due, then advances every agent by the frame's unscaled time.
  void Update() override;

 private:
  struct Request;

  SoundAgent* FindAgent(int serialId) const;
  std::int64_t FrameCount() const;
  void Complete(Request& request);
  void Fail(Request& request, PlaySoundError error, std::string message);

  std::vector<std::unique_ptr<SoundGroup>> groups_;
  std::vector<std::unique_ptr<Request>> loading_;  // in order of request
  int serial_ = 0;
  int loadFrames_ = 0;
  AssetResolver resolver_;
  FailureHandler failureHandler_;
};

}  // namespace ruvo::framework
