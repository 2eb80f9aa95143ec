#pragma once
// The development rewarded-video service, for desktop runs and tests (the test mode ad services
// offer): it becomes initialised after `initSeconds`, a requested video becomes ready after
// `loadSeconds` (or fails, for as many loads as `failLoads` says), a shown video plays for
// `showSeconds` and then grants its reward (when `grantReward`) and closes. Time is the
// unscaled time handed to Tick, so fixed-step runs see the same events in the same frames.
#include <map>
#include <string>

#include "platform/rewarded_ad_service.h"

namespace Ruvo {

struct DevelopmentAdSettings {
  float initSeconds = 0.0f;
  float loadSeconds = 1.0f;
  float showSeconds = 3.0f;
  /// Loads that fail before one succeeds; -1: every load fails.
  int failLoads = 0;
  bool grantReward = true;
};

class DevelopmentRewardedAdService final : public RewardedAdService {
 public:
  /// Negative or non-finite times and a failLoads below -1 are an ArgumentOutOfRangeError.
  explicit DevelopmentRewardedAdService(DevelopmentAdSettings settings);

  void Initialize(std::function<void(const std::string&)> onInitialized) override;
  void InitializeRewardedVideos(const std::vector<std::string>& adUnitIds) override;
  void SetListener(RewardedAdListener listener) override { listener_ = std::move(listener); }
  void LoadRewardedVideo(const std::string& adUnitId) override;
  bool HasRewardedVideo(const std::string& adUnitId) const override;
  void ShowRewardedVideo(const std::string& adUnitId) override;
  void Tick(float seconds) override;

  /// The settings in use; tests change them between videos.
  DevelopmentAdSettings& Settings() { return settings_; }
  /// Loads begun so far.
  int LoadCount() const { return loads_; }

 private:
  enum class State { Idle, Loading, Ready, Showing };
  struct Unit {
    State state = State::Idle;
    float left = 0.0f;
    bool shownReported = false;
  };

  DevelopmentAdSettings settings_;
  RewardedAdListener listener_;
  std::function<void(const std::string&)> onInitialized_;
  float initLeft_ = 0.0f;
  bool initPending_ = false;
  int loads_ = 0;
  std::map<std::string, Unit> units_;
};

}  // namespace Ruvo
