#pragma once
// A rewarded-video ad service as SDKHelper uses it. Implementations report their initialisation
// notice and the four rewarded-video events on the main thread (from Tick, which the owner
// calls once a frame with the unscaled frame time); each event names its ad unit.
#include <functional>
#include <string>
#include <vector>

namespace Ruvo {

/// The four rewarded-video events.
struct RewardedAdListener {
  std::function<void(const std::string& adUnitId)> onShown;
  std::function<void(const std::string& adUnitId, const std::string& message)> onLoadFailed;
  std::function<void(const std::string& adUnitId, const std::string& label, double amount)>
      onReceivedReward;
  std::function<void(const std::string& adUnitId)> onClosed;
};

class RewardedAdService {
 public:
  virtual ~RewardedAdService() = default;

  /// Starts the service; `onInitialized` is called (from Tick) with the service's message once
  /// it is ready for use.
  virtual void Initialize(std::function<void(const std::string&)> onInitialized) = 0;
  /// Prepares rewarded-video support for these ad units.
  virtual void InitializeRewardedVideos(const std::vector<std::string>& adUnitIds) = 0;
  /// Replaces the receiver of the four events.
  virtual void SetListener(RewardedAdListener listener) = 0;
  /// Requests a video for `adUnitId`; a request while one is loading, ready or showing is
  /// ignored (one video at a time).
  virtual void LoadRewardedVideo(const std::string& adUnitId) = 0;
  /// True when a video for `adUnitId` is ready to show.
  virtual bool HasRewardedVideo(const std::string& adUnitId) const = 0;
  /// Shows the ready video of `adUnitId`; does nothing when none is ready.
  virtual void ShowRewardedVideo(const std::string& adUnitId) = 0;
  /// Advances the service by `seconds` of unscaled time and reports what became due.
  virtual void Tick(float seconds) = 0;
};

}  // namespace Ruvo
