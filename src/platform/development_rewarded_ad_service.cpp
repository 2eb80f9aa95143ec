/*
 * Imitates a rewarded-video service with countdowns alone. Requests only set a unit's state and
 * its remaining time; Tick does the counting and reports the outcome through the callbacks. A unit
 * moves from Idle through Loading and Ready to Showing and back to Idle, and a load or show
 * request that does not fit its state is ignored. A finished load raises no event, so callers find
 * it by asking HasRewardedVideo.
 */
#include "platform/development_rewarded_ad_service.h"

#include <cmath>
#include <utility>
#include <vector>

#include "common/errors.h"

namespace Ruvo {
namespace {

// NaN has to be refused explicitly: it passes a plain "less than 0" test, and a countdown holding
// it would never reach its end.
void CheckSeconds(float value, const char* name) {
  if (!std::isfinite(value) || value < 0.0f) {
    throw ruvo::ArgumentOutOfRangeError(std::string("development ads: ") + name +
                                        " must be a number of seconds of 0 or more");
  }
}

}  // namespace

DevelopmentRewardedAdService::DevelopmentRewardedAdService(DevelopmentAdSettings settings)
    : settings_(settings) {
  CheckSeconds(settings.initSeconds, "initSeconds");
  CheckSeconds(settings.loadSeconds, "loadSeconds");
  CheckSeconds(settings.showSeconds, "showSeconds");
  if (settings.failLoads < -1) {
    throw ruvo::ArgumentOutOfRangeError("development ads: failLoads must be -1 (all) or more");
  }
}

void DevelopmentRewardedAdService::Initialize(
    std::function<void(const std::string&)> onInitialized) {
  onInitialized_ = std::move(onInitialized);
  initLeft_ = settings_.initSeconds;
  // Even with initSeconds 0 the callback waits for the next Tick instead of running inside this
  // call.
  initPending_ = true;
}

void DevelopmentRewardedAdService::InitializeRewardedVideos(
    const std::vector<std::string>& adUnitIds) {
  // try_emplace leaves a known unit untouched, so naming it again does not lose a video that is
  // loading or ready.
  for (const auto& id : adUnitIds) units_.try_emplace(id);
}

void DevelopmentRewardedAdService::LoadRewardedVideo(const std::string& adUnitId) {
  // A unit not prepared beforehand is prepared by its first request.
  Unit& unit = units_[adUnitId];
  if (unit.state != State::Idle) return;
  unit.state = State::Loading;
  unit.left = settings_.loadSeconds;
  ++loads_;
}

bool DevelopmentRewardedAdService::HasRewardedVideo(const std::string& adUnitId) const {
  const auto it = units_.find(adUnitId);
  return it != units_.end() && it->second.state == State::Ready;
}

void DevelopmentRewardedAdService::ShowRewardedVideo(const std::string& adUnitId) {
  auto it = units_.find(adUnitId);
  if (it == units_.end() || it->second.state != State::Ready) return;
  it->second.state = State::Showing;
  it->second.left = settings_.showSeconds;
  it->second.shownReported = false;
}

void DevelopmentRewardedAdService::Tick(float seconds) {
  if (initPending_) {
    initLeft_ -= seconds;
    if (initLeft_ <= 0.0f) {
      initPending_ = false;
      // This runs before the units are counted down, so a load requested in the callback already
      // loses this Tick's seconds.
      if (onInitialized_) onInitialized_("development rewarded-video service ready");
    }
  }
  // Events are gathered first: a listener may request or show again while they are reported.
  std::vector<std::function<void()>> due;
  for (auto& [id, unit] : units_) {
    const std::string unitId = id;
    switch (unit.state) {
      case State::Idle:
      case State::Ready:
        break;
      case State::Loading:
        unit.left -= seconds;
        if (unit.left <= 0.0f) {
          if (settings_.failLoads != 0) {
            // With failLoads 2 the count goes 2, 1, 0 and the third load succeeds; -1 is never
            // decremented, so it keeps failing.
            if (settings_.failLoads > 0) --settings_.failLoads;
            // The unit is Idle before the failure is reported, so the listener can request it
            // again at once.
            unit.state = State::Idle;
            due.push_back([this, unitId] {
              if (listener_.onLoadFailed) {
                listener_.onLoadFailed(unitId, "No fill (development service told to fail)");
              }
            });
          } else {
            unit.state = State::Ready;
          }
        }
        break;
      case State::Showing:
        if (!unit.shownReported) {
          unit.shownReported = true;
          due.push_back([this, unitId] {
            if (listener_.onShown) listener_.onShown(unitId);
          });
        }
        unit.left -= seconds;
        if (unit.left <= 0.0f) {
          unit.state = State::Idle;
          // Read when the video ends, so a change made through Settings() during playback still
          // counts. One Tick longer than showSeconds reports shown, reward and closed, in that
          // order.
          if (settings_.grantReward) {
            due.push_back([this, unitId] {
              if (listener_.onReceivedReward) listener_.onReceivedReward(unitId, "Reward", 1.0);
            });
          }
          due.push_back([this, unitId] {
            if (listener_.onClosed) listener_.onClosed(unitId);
          });
        }
        break;
    }
  }
  for (auto& event : due) event();
}

}  // namespace Ruvo
