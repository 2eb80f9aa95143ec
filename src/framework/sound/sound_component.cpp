/*
 * Turns a play call into a sound held by an agent. PlaySound checks and clamps the parameters,
 * then completes the request at once or queues it in loading_ until Update finds it due. Complete
 * asks the resolver about the asset, has the group choose an agent and starts it there, while
 * refusals on either path go through Fail. StopSound looks in the queue before the agents; pausing
 * and resuming reach agents only.
 */
#include "framework/sound/sound_component.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <iterator>
#include <utility>

#include "engine/engine.h"
#include "framework/log/log.h"

namespace ruvo::framework {

// A play between PlaySound and the end of its load.
struct SoundComponent::Request {
  int serialId = 0;
  std::string assetName;
  std::string soundGroupName;
  // Stays valid while the request waits: groups_ owns each group through a pointer, so adding
  // groups moves none of them, and no method removes one.
  SoundGroup* group = nullptr;
  int loadPriority = 0;
  PlaySoundParams params;
  std::optional<int> bindingEntityId;
  std::any userData;
  std::int64_t frame = 0;  // the frame the play was asked in
};

namespace {

bool Finite(const PlaySoundParams& p) {
  // Has to run before Clamp, because comparisons with NaN are false and std::max(NaN, 0) would
  // hand the NaN on to the agent.
  for (float v : {p.Time, p.VolumeInSoundGroup, p.FadeInSeconds, p.Pitch, p.PanStereo,
                  p.SpatialBlend, p.MaxDistance, p.DopplerLevel}) {
    if (!std::isfinite(v)) return false;
  }
  return true;
}

// Brings in-range-able values into their ranges, as an audio source does.
void Clamp(PlaySoundParams& p) {
  // Pitch is absent from these limits because PlaySound refuses a pitch not above 0 instead of
  // adjusting it.
  p.Time = std::max(p.Time, 0.0f);
  p.VolumeInSoundGroup = std::clamp(p.VolumeInSoundGroup, 0.0f, 1.0f);
  p.FadeInSeconds = std::max(p.FadeInSeconds, 0.0f);
  p.PanStereo = std::clamp(p.PanStereo, -1.0f, 1.0f);
  p.SpatialBlend = std::clamp(p.SpatialBlend, 0.0f, 1.0f);
  p.MaxDistance = std::max(p.MaxDistance, 0.0f);
  p.DopplerLevel = std::clamp(p.DopplerLevel, 0.0f, 5.0f);
}

}  // namespace

std::string_view PlaySoundErrorName(PlaySoundError error) noexcept {
  switch (error) {
    case PlaySoundError::SoundGroupNotExist:
      return "SoundGroupNotExist";
    case PlaySoundError::InvalidParams:
      return "InvalidParams";
    case PlaySoundError::AssetNotFound:
      return "AssetNotFound";
    case PlaySoundError::NoAgentAvailable:
      return "NoAgentAvailable";
  }
  // Reached only by a value that is none of the enumerators, such as one made by a cast.
  return "Unknown";
}

SoundComponent::SoundComponent(bool addDefaultGroups) {
  if (!addDefaultGroups) return;
  for (const DefaultGroup& g : kDefaultGroups) AddSoundGroup(g.name, g.agentCount);
}

// Defined here, where Request is complete, because destroying loading_ deletes Request objects and
// the header only declares that type.
SoundComponent::~SoundComponent() = default;

bool SoundComponent::HasSoundGroup(std::string_view soundGroupName) const {
  return GetSoundGroup(soundGroupName) != nullptr;
}

SoundGroup* SoundComponent::GetSoundGroup(std::string_view soundGroupName) const {
  for (const auto& g : groups_) {
    if (g->Name() == soundGroupName) return g.get();
  }
  return nullptr;
}

std::vector<SoundGroup*> SoundComponent::GetAllSoundGroups() const {
  std::vector<SoundGroup*> all;
  all.reserve(groups_.size());
  for (const auto& g : groups_) all.push_back(g.get());
  return all;
}

bool SoundComponent::AddSoundGroup(std::string_view soundGroupName, int soundAgentCount,
                                   bool avoidBeingReplacedBySamePriority, bool mute, float volume) {
  if (soundGroupName.empty()) {
    Log::Warning("Sound group name is invalid.");
    return false;
  }
  if (HasSoundGroup(soundGroupName)) {
    Log::Warning("Sound group '{0}' already exists.", soundGroupName);
    return false;
  }
  if (soundAgentCount < 0 || soundAgentCount > kMaxAgentCount) {
    Log::Warning("Sound agent count {0} of sound group '{1}' is out of range 0 to {2}.",
                 soundAgentCount, soundGroupName, kMaxAgentCount);
    return false;
  }
  if (!std::isfinite(volume)) {
    Log::Warning("Volume of sound group '{0}' is invalid.", soundGroupName);
    return false;
  }
  auto group = std::make_unique<SoundGroup>(std::string(soundGroupName), soundAgentCount);
  group->SetAvoidBeingReplacedBySamePriority(avoidBeingReplacedBySamePriority);
  group->SetMute(mute);
  group->SetVolume(volume);
  groups_.push_back(std::move(group));
  return true;
}

int SoundComponent::PlaySound(std::string_view assetName, std::string_view soundGroupName,
                              int priority, PlaySoundParams* playSoundParams,
                              std::optional<int> bindingEntityId, std::any userData) {
  auto request = std::make_unique<Request>();
  Request& r = *request;
  r.serialId = ++serial_;
  r.assetName = assetName;
  r.soundGroupName = soundGroupName;
  r.loadPriority = priority;
  r.bindingEntityId = bindingEntityId;
  r.userData = std::move(userData);
  r.frame = FrameCount();
  // The copy is made before the release, after which the record is no longer the caller's to read.
  // The copy drops the mark, since it does not belong to the pool. Doing this ahead of the checks
  // returns the record for a play that fails as well.
  if (playSoundParams != nullptr) {
    r.params = *playSoundParams;
    r.params.referenced_ = false;
    if (playSoundParams->referenced_) ReferencePool::TryRelease(playSoundParams);
  }

  r.group = GetSoundGroup(soundGroupName);
  if (r.group == nullptr) {
    Fail(r, PlaySoundError::SoundGroupNotExist,
         Log::Format("Sound group '{0}' does not exist.", soundGroupName));
    return r.serialId;
  }
  if (!Finite(r.params) || !(r.params.Pitch > 0.0f)) {
    Fail(r, PlaySoundError::InvalidParams,
         "Play sound params must be finite, with a pitch greater than 0.");
    return r.serialId;
  }
  Clamp(r.params);

  int serialId = r.serialId;
  // With no load delay the sound starts, or the failure handler runs, before the caller has
  // received the serial id.
  if (loadFrames_ == 0) {
    Complete(r);
  } else {
    loading_.push_back(std::move(request));
  }
  return serialId;
}

bool SoundComponent::StopSound(int serialId, float fadeOutSeconds) {
  auto it = std::find_if(loading_.begin(), loading_.end(),
                         [serialId](const auto& r) { return r->serialId == serialId; });
  if (it != loading_.end()) {
    // Dropping the request cancels it without a failure report; the fade length has no effect
    // because nothing is heard yet.
    loading_.erase(it);
    return true;
  }
  SoundAgent* agent = FindAgent(serialId);
  if (agent == nullptr) return false;
  // A second stop during a fade-out starts a new fade from the current level: at 0.5, a stop over
  // 2 seconds goes from 0.5 to 0 in 2 seconds.
  agent->Stop(fadeOutSeconds);
  return true;
}

void SoundComponent::StopAllLoadedSounds(float fadeOutSeconds) {
  for (const auto& g : groups_) {
    for (int i = 0; i < g->SoundAgentCount(); ++i) {
      SoundAgent& agent = g->GetSoundAgent(i);
      // Idle agents are skipped because a fade begun on one would not run down, Advance being a
      // no-op there, and the agent would report itself as stopping.
      if (agent.IsPlaying()) agent.Stop(fadeOutSeconds);
    }
  }
}

void SoundComponent::StopAllLoadingSounds() { loading_.clear(); }

bool SoundComponent::PauseSound(int serialId, float fadeOutSeconds) {
  SoundAgent* agent = FindAgent(serialId);
  // A stop in progress cannot be turned into a pause. A sound already paused or pausing still
  // gives true, though Pause then changes nothing.
  if (agent == nullptr || agent->IsStopping()) return false;
  agent->Pause(fadeOutSeconds);
  return true;
}

bool SoundComponent::ResumeSound(int serialId, float fadeInSeconds) {
  SoundAgent* agent = FindAgent(serialId);
  if (agent == nullptr || agent->IsStopping()) return false;
  agent->Resume(fadeInSeconds);
  return true;
}

bool SoundComponent::IsLoadingSound(int serialId) const {
  return std::any_of(loading_.begin(), loading_.end(),
                     [serialId](const auto& r) { return r->serialId == serialId; });
}

std::vector<int> SoundComponent::GetAllLoadingSoundSerialIds() const {
  std::vector<int> ids;
  ids.reserve(loading_.size());
  for (const auto& r : loading_) ids.push_back(r->serialId);
  return ids;
}

const SoundAgent* SoundComponent::FindSound(int serialId) const { return FindAgent(serialId); }

std::vector<const SoundAgent*> SoundComponent::GetPlayingSounds() const {
  std::vector<const SoundAgent*> playing;
  for (const auto& g : groups_) {
    for (int i = 0; i < g->SoundAgentCount(); ++i) {
      const SoundAgent& agent = g->GetSoundAgent(i);
      if (agent.IsPlaying()) playing.push_back(&agent);
    }
  }
  return playing;
}

void SoundComponent::Update() {
  const engine::Time& time = GetEngine().GetTime();
  const std::int64_t frame = time.FrameCount();

  // Take the finished loads out first: a failure handler may play or stop sounds meanwhile.
  std::vector<std::unique_ptr<Request>> done;
  // With loadFrames_ 3, a request from frame 10 is kept at frames 11 and 12 and is due at 13,
  // where 3 < 3 fails. The current loadFrames_ is used, so changing it also affects requests
  // already waiting. The stable partition keeps the rest in order of request.
  auto keep = std::stable_partition(loading_.begin(), loading_.end(),
                                    [&](const auto& r) { return frame - r->frame < loadFrames_; });
  std::move(keep, loading_.end(), std::back_inserter(done));
  // The moved-from tail holds null pointers; it must go before Complete runs, as a handler calling
  // StopSound would dereference them.
  loading_.erase(keep, loading_.end());
  // Among loads due together, the higher loadPriority completes first and so gets the earlier
  // choice of agent; equal ones keep their order of request.
  std::stable_sort(done.begin(), done.end(),
                   [](const auto& a, const auto& b) { return a->loadPriority > b->loadPriority; });
  for (auto& r : done) Complete(*r);

  const float seconds = time.UnscaledDeltaTime();
  for (const auto& g : groups_) {
    for (int i = 0; i < g->SoundAgentCount(); ++i) {
      SoundAgent& agent = g->GetSoundAgent(i);
      // Sounds completed just above carry this frame as startFrame_ and take their first step in
      // the next one.
      if (agent.IsPlaying() && agent.startFrame_ != frame) agent.Advance(seconds);
    }
  }
}

SoundAgent* SoundComponent::FindAgent(int serialId) const {
  if (serialId <= 0) return nullptr;  // idle agents carry 0
  for (const auto& g : groups_) {
    for (int i = 0; i < g->SoundAgentCount(); ++i) {
      SoundAgent& agent = g->GetSoundAgent(i);
      if (agent.SerialId() == serialId) return &agent;
    }
  }
  return nullptr;
}

std::int64_t SoundComponent::FrameCount() const {
  // Without a game object the engine clock is not consulted, and a request queued then counts its
  // wait from frame 0.
  return HasGameObject() ? GetEngine().GetTime().FrameCount() : 0;
}

void SoundComponent::Complete(Request& r) {
  SoundAssetInfo info;
  if (resolver_) {
    try {
      info = resolver_(r.assetName);
    } catch (const std::exception& e) {
      Fail(r, PlaySoundError::AssetNotFound,
           Log::Format("Sound asset '{0}' can not be resolved: {1}", r.assetName, e.what()));
      return;
    }
  }
  if (!info.exists) {
    Fail(r, PlaySoundError::AssetNotFound,
         Log::Format("Sound asset '{0}' can not be found.", r.assetName));
    return;
  }
  // A length that cannot be one is treated as unknown rather than ending the sound at once.
  std::optional<float> length = info.lengthSeconds;
  // Zero is kept as a real length: a non-looping sound then ends at its first Advance, and a
  // looping one stays at position 0.
  if (length && !(std::isfinite(*length) && *length >= 0.0f)) length.reset();

  SoundAgent* agent = r.group->ChooseAgent(r.params.Priority);
  if (agent == nullptr) {
    Fail(r, PlaySoundError::NoAgentAvailable,
         Log::Format("No sound agent of sound group '{0}' may be taken by priority {1}.",
                     r.soundGroupName, r.params.Priority));
    return;
  }
  // The chosen agent may still hold a sound, which is cut off without a fade or a failure report.
  // It is logged before Play, which resets the old name and id.
  if (agent->IsPlaying()) {
    Log::Debug("Sound '{0}' ({1}) is replaced by sound '{2}' ({3}).", agent->AssetName(),
               agent->SerialId(), r.assetName, r.serialId);
  }
  // The start frame is the one of completion, not r.frame, so a sound that waited for its load
  // still skips the advance of the frame it begins in. The name and user data are moved out,
  // leaving the request spent.
  agent->Play(r.serialId, std::move(r.assetName), r.params, length, r.bindingEntityId,
              std::move(r.userData), FrameCount());
}

void SoundComponent::Fail(Request& r, PlaySoundError error, std::string message) {
  Log::Warning("Play sound failure, asset name '{0}', sound group name '{1}', error '{2}': {3}",
               r.assetName, r.soundGroupName, PlaySoundErrorName(error), message);
  if (!failureHandler_) return;
  // The message is moved only now because the log line above still reads it. User data leaves the
  // request too, so a request can fail only once with its data intact.
  PlaySoundFailure failure{r.serialId, r.assetName,        r.soundGroupName,
                           error,      std::move(message), std::move(r.userData)};
  try {
    failureHandler_(failure);
  } catch (const std::exception& e) {
    Log::Error("Play sound failure handler threw '{0}'.", e.what());
  }
}

}  // namespace ruvo::framework
