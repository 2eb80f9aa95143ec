/*
 * Tracks the playing position as a fraction of the clip; Start copies what it needs from the
 * table, so Advance needs no lookup.
 */
#include "engine/animation/animation_playback.h"

#include <algorithm>

namespace ruvo::engine {

void AnimationPlayback::Start(const AnimationStateTable& table, std::string_view name,
                              float normalizedTime, double now) {
  const AnimationState* def = table.Find(name);
  active_ = true;
  state_ = std::string(name);
  known_ = def != nullptr;
  loop_ = known_ && def->loop;
  length_ = known_ ? def->length : 0.0f;
  normalizedTime_ = std::max(0.0f, normalizedTime);
  if (known_ && !loop_) normalizedTime_ = std::min(normalizedTime_, 1.0f);
  startTime_ = now;
}

void AnimationPlayback::Advance(float seconds) {
  if (!active_ || !known_) return;
  // Half a second of a 2-second clip adds 0.25; unknown states, whose length is 0, have already
  // returned.
  normalizedTime_ = std::max(0.0f, normalizedTime_ + seconds / length_);
  if (!loop_) normalizedTime_ = std::min(normalizedTime_, 1.0f);
}

}  // namespace ruvo::engine
