/*
 * Builds a group's agents, checks what callers pass in and picks the agent a new sound will take.
 * ChooseAgent only reads agent states and hands back a pointer into agents_, or null; it starts
 * and stops nothing.
 */
#include "framework/sound/sound_group.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "common/errors.h"

namespace ruvo::framework {

SoundGroup::SoundGroup(std::string name, int agentCount) : name_(std::move(name)) {
  // Tested before the cast to size_t, where -1 would turn into a huge reserve.
  if (agentCount < 0) {
    throw ArgumentOutOfRangeError("Sound agent count must be >= 0, got " +
                                  std::to_string(agentCount) + ".");
  }
  agents_.reserve(static_cast<std::size_t>(agentCount));
  for (int i = 0; i < agentCount; ++i) agents_.push_back(std::make_unique<SoundAgent>(*this));
}

int SoundGroup::PlayingSoundCount() const {
  return static_cast<int>(
      std::count_if(agents_.begin(), agents_.end(), [](const auto& a) { return a->IsPlaying(); }));
}

SoundAgent& SoundGroup::GetSoundAgent(int index) const {
  if (index < 0 || index >= SoundAgentCount()) {
    throw ArgumentOutOfRangeError("Sound agent index " + std::to_string(index) +
                                  " is out of range for group '" + name_ + "'.");
  }
  return *agents_[static_cast<std::size_t>(index)];
}

void SoundGroup::SetVolume(float volume) {
  // std::clamp returns a NaN unchanged, since each comparison with it is false, so clamping alone
  // would let one through.
  if (!std::isfinite(volume)) {
    throw ArgumentOutOfRangeError("Sound group volume must be finite.");
  }
  volume_ = std::clamp(volume, 0.0f, 1.0f);
}

SoundAgent* SoundGroup::ChooseAgent(int priority) const {
  SoundAgent* stopping = nullptr;
  SoundAgent* lowest = nullptr;
  // Lower priority first, then the older sound (serial ids increase).
  auto weaker = [](const SoundAgent* a, const SoundAgent* b) {
    return b == nullptr || a->Priority() < b->Priority() ||
           (a->Priority() == b->Priority() && a->SerialId() < b->SerialId());
  };
  for (const auto& owned : agents_) {
    SoundAgent* agent = owned.get();
    if (!agent->IsPlaying()) return agent;
    if (agent->IsStopping()) {
      if (weaker(agent, stopping)) stopping = agent;
      continue;
    }
    // For priority 5 against sounds playing at 3, 5 and 7, the first two are replaceable and 3
    // wins. With the avoid flag set and only 5 and 7 playing, nothing is replaceable and the
    // result is null.
    bool replaceable = agent->Priority() < priority ||
                       (agent->Priority() == priority && !avoidBeingReplacedBySamePriority_);
    if (replaceable && weaker(agent, lowest)) lowest = agent;
  }
  return stopping != nullptr ? stopping : lowest;
}

}  // namespace ruvo::framework
