/*
 * Plays sounds with preset parameters and keeps each group's mute flag and volume in step with the
 * settings. The play calls fill a PlaySoundParams and return the sound service's serial id. Music
 * alone is tracked: its id and the service that issued it are set and cleared together, so
 * StopMusic can tell whether the id still means anything. Mute and volume changes go to the group
 * first and to the settings second, so a missing settings service costs the storing but not the
 * change.
 */
#include "entity/sound_extension.h"

#include <string_view>
#include <utility>

#include "common/errors.h"
#include "common/trackable.h"
#include "core/asset_utility.h"
#include "core/constant.h"
#include "game/game.h"
#include "framework/log/log.h"
#include "framework/sound/play_sound_params.h"
#include "framework/setting/setting_component.h"
#include "framework/sound/sound_component.h"
#include "framework/sound/sound_group.h"

namespace Ruvo {
namespace {

using ruvo::framework::Log;
using ruvo::framework::PlaySoundParams;
using ruvo::framework::SoundComponent;
using ruvo::framework::SoundGroup;

constexpr std::string_view kMusicGroup = "Music";
constexpr std::string_view kSoundGroup = "Sound";
constexpr std::string_view kUISoundGroup = "UISound";
constexpr int kMusicPriority = 64;

// The service that played the tracked music. Serial ids restart with every sound service, so an
// id tracked for a service that has gone must not stop a sound of the next one.
ruvo::LifeRef s_musicService;
// Compared by address and never dereferenced. The address alone would not do, since a later
// service could be created at the same place; s_musicService rules that out.
const SoundComponent* s_musicServicePtr = nullptr;

// Callers turn the null into 0 or false. StopMusic does not come through here, so stopping music
// without a service logs nothing.
SoundComponent* RequireSound(const char* operation) {
  SoundComponent* sound = Game::Sound();
  if (sound == nullptr) Log::Warning("Sound service is missing, '{0}' does nothing.", operation);
  return sound;
}

// Keeps the tracked id if its service is alive and is also the current one. A null `sound` never
// matches the stored service, so the id is dropped then too.
void ForgetStaleMusic(const SoundComponent* sound) {
  if (!SoundExtension::s_MusicSerialId) return;
  if (!s_musicService.Alive() || s_musicServicePtr != sound) {
    SoundExtension::s_MusicSerialId.reset();
    s_musicService = {};
    s_musicServicePtr = nullptr;
  }
}

// A missing sound service ends in the same warning as an unknown group name, so the log line alone
// does not tell the two apart.
SoundGroup* FindGroup(const std::string& soundGroupName) {
  if (soundGroupName.empty()) {
    Log::Warning("Sound group is invalid.");
    return nullptr;
  }
  SoundComponent* sound = Game::Sound();
  SoundGroup* group = sound ? sound->GetSoundGroup(soundGroupName) : nullptr;
  if (group == nullptr) Log::Warning("Sound group '{0}' is invalid.", soundGroupName);
  return group;
}

// Stores one changed value and saves at once: settings are never batched, so a crash right
// after a change keeps it. A save that fails is logged; the group keeps the new value.
template <class Store>
void StoreAndSave(Store&& store) {
  auto* setting = Game::Setting();
  if (setting == nullptr) {
    Log::Warning("Setting service is missing, the sound setting is not stored.");
    return;
  }
  // Runs outside the try block: an error from storing the value reaches the caller, while a
  // ruvo::Error from Save is logged and swallowed.
  store(*setting);
  try {
    setting->Save();
  } catch (const ruvo::Error& e) {
    Log::Error("Can not save sound settings: {0}", e.what());
  }
}

}  // namespace

// The group name replaces {0}, so "UISound" gives "Ruvo.Setting.UISoundMuted". Changing the
// pattern or a group's name would orphan values already saved.
std::string SoundExtension::MutedKey(const std::string& soundGroupName) {
  return Log::Format(Constant::Setting::SoundGroupMuted, soundGroupName);
}

std::string SoundExtension::VolumeKey(const std::string& soundGroupName) {
  return Log::Format(Constant::Setting::SoundGroupVolume, soundGroupName);
}

int SoundExtension::PlayMusic(const std::string& music, std::any userData) {
  SoundComponent* sound = RequireSound("PlayMusic");
  if (sound == nullptr) return 0;
  // Starts the old track's fade-out and clears the tracking before the new request. If PlaySound
  // then throws, no music is tracked.
  StopMusic();
  PlaySoundParams* params = PlaySoundParams::Create();
  params->Priority = kMusicPriority;
  params->Loop = true;
  params->VolumeInSoundGroup = 1.0f;
  params->FadeInSeconds = FadeVolumeDuration;
  params->SpatialBlend = 0.0f;
  const int id = sound->PlaySound(AssetUtility::GetMusicAsset(music), kMusicGroup, kMusicPriority,
                                  params, std::nullopt, std::move(userData));
  // The id, the life reference and the pointer must be set together; ForgetStaleMusic would
  // discard an id whose service does not match.
  s_MusicSerialId = id;
  s_musicService = sound->Life();
  s_musicServicePtr = sound;
  return id;
}

void SoundExtension::StopMusic() {
  SoundComponent* sound = Game::Sound();
  ForgetStaleMusic(sound);
  if (!s_MusicSerialId) return;
  // `sound` cannot be null here: an id that survived ForgetStaleMusic belongs to this very
  // service.
  sound->StopSound(*s_MusicSerialId, FadeVolumeDuration);
  s_MusicSerialId.reset();
  s_musicService = {};
  s_musicServicePtr = nullptr;
}

// The id is not remembered here; a caller that wants to end a looping sound has to keep it for
// StopSfx.
int SoundExtension::PlaySfx(const std::string& sfx, int priority, bool loop, float volume,
                            std::optional<int> bindingEntity, std::any userData) {
  SoundComponent* sound = RequireSound("PlaySfx");
  if (sound == nullptr) return 0;
  PlaySoundParams* params = PlaySoundParams::Create();
  params->Priority = priority;
  params->Loop = loop;
  params->VolumeInSoundGroup = volume;
  params->SpatialBlend = 0.0f;
  return sound->PlaySound(AssetUtility::GetMusicAsset(sfx), kSoundGroup, priority, params,
                          bindingEntity, std::move(userData));
}

bool SoundExtension::StopSfx(int serialid) {
  SoundComponent* sound = RequireSound("StopSfx");
  // No fade time is passed, unlike in StopMusic. Without a service the && stops early and the
  // result is false.
  return sound != nullptr && sound->StopSound(serialid);
}

int SoundExtension::PlayUISfx(const std::string& uiSfx, int priority, float volume,
                              std::any userData) {
  SoundComponent* sound = RequireSound("PlayUISfx");
  if (sound == nullptr) return 0;
  PlaySoundParams* params = PlaySoundParams::Create();
  params->Priority = priority;
  params->Loop = false;
  params->VolumeInSoundGroup = volume;
  params->SpatialBlend = 0.0f;
  return sound->PlaySound(AssetUtility::GetMusicAsset(uiSfx), kUISoundGroup, priority, params,
                          std::nullopt, std::move(userData));
}

// A group that cannot be found counts as silent: muted here, volume 0 in GetVolume.
bool SoundExtension::IsMuted(const std::string& soundGroupName) {
  SoundGroup* group = FindGroup(soundGroupName);
  return group == nullptr || group->Mute();
}

void SoundExtension::Mute(const std::string& soundGroupName, bool mute) {
  SoundGroup* group = FindGroup(soundGroupName);
  // Nothing is stored for an unknown group, so a mistyped name leaves no stray key in the
  // settings.
  if (group == nullptr) return;
  group->SetMute(mute);
  StoreAndSave([&](auto& setting) { setting.SetBool(MutedKey(soundGroupName), mute); });
}

float SoundExtension::GetVolume(const std::string& soundGroupName) {
  SoundGroup* group = FindGroup(soundGroupName);
  return group == nullptr ? 0.0f : group->Volume();
}

void SoundExtension::SetVolume(const std::string& soundGroupName, float volume) {
  SoundGroup* group = FindGroup(soundGroupName);
  if (group == nullptr) return;
  group->SetVolume(volume);
  // The group clamps; storing what it took keeps the settings equal to what is heard.
  const float applied = group->Volume();
  // A request of 1.5 is clamped by the group to 1, so 1 is what gets stored.
  StoreAndSave([&](auto& setting) { setting.SetFloat(VolumeKey(soundGroupName), applied); });
}

}  // namespace Ruvo
