#pragma once
// SDKHelper: the one component through which the game uses the rewarded-video ad service, the
// install-attribution service and the analytics service.
//
// At Start it initialises attribution (the build's app token, production environment, the most
// detailed log level with suppression allowed) and analytics, then starts the ad service; the
// service's initialisation notice calls AdServiceInitialized, which prepares the build's ad
// unit, takes the four rewarded-video events and requests the first video. The reward flow:
// scripts call trackStatEvent(placement) (analytics "<placement>Click") and TryShowRewardAd;
// shown tracks the two attribution event tokens; a reward marks mAdShowSuccess; the close sends
// "<statRewardAdId>Finish" and calls every reward callback once when the reward came first,
// then requests the next video unless a load retry is pending. A failed load waits
// mRetryLoadAdTime seconds of fixed steps (so it waits while the time scale is 0) and requests
// again. Every event arrives on the main thread; the services are ticked in Update by the
// unscaled frame time. Which services serve is configuration (PlatformSettings) unless a test
// hands its own in before Start. The ad unit and tokens are never logged.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/trackable.h"
#include "engine/component.h"
#include "platform/rewarded_ad_service.h"
#include "platform/tracking_services.h"

/// The reward callback list: functions of no arguments called when a watched video closes
/// after granting its reward.
class RewardCallbackList : public ruvo::Trackable {
 public:
  using Callback = std::function<void()>;
  /// Appends `callback`; an empty one is a NullReferenceError.
  void Add(Callback callback);
  /// Removes the first callback for which `same` is true; false when none matched.
  bool RemoveFirst(const std::function<bool(const Callback&)>& same);
  /// Replaces the list with `callback` alone (nothing, when it is empty).
  void Set(Callback callback);
  /// Empties the list.
  void Clear() { callbacks_.clear(); }
  /// Number of callbacks.
  std::size_t Count() const { return callbacks_.size(); }
  /// Calls every callback in order, on a copy of the list (a callback may change it); a
  /// callback that throws is logged as an error and the others still run.
  void Invoke() const;

 private:
  std::vector<Callback> callbacks_;
};

class SDKHelper : public ruvo::engine::Component {
 public:
  /// Suffix of the analytics event sent when the player asks for a rewarded video.
  static inline const std::string mStatClick = "Click";
  /// Suffix of the analytics event sent when a video was watched to its reward.
  static inline const std::string mStatFinish = "Finish";
  /// Seconds after a failed load before the next request.
  static constexpr float mRetryLoadAdTime = 10.0f;
  /// The attribution service runs in production, not its sandbox.
  static constexpr bool mIsSandBox = false;

  /// The analytics id of the placement the player used last.
  static inline std::string statRewardAdId;
  /// The current video has granted its reward.
  static inline bool mAdShowSuccess = false;
  /// Called when a watched video closes after granting its reward.
  static inline RewardCallbackList onRewardAdEarnRewards;

  /// Seconds left before the next load retry; 0 or less: no retry pending.
  float mAdLoadFailedTimer = 0.0f;

  SDKHelper();
  ~SDKHelper() override;

  /// Shows the ready video of the ad unit and returns true; false at once when none is ready.
  static bool TryShowRewardAd();
  /// Remembers `eventId` as the placement and sends the analytics event eventId + "Click".
  static void trackStatEvent(const std::string& eventId);
  /// The ad service is initialised: prepare the unit, take its events, request a video.
  void AdServiceInitialized(const std::string& initialMessage);

  /// The helper of the running scene; null when there is none.
  static SDKHelper* Current();

  /// Hands in the services (before Start; null ones are left out). Without this call Start
  /// takes them from the platform settings.
  void SetServices(std::unique_ptr<Ruvo::RewardedAdService> ads,
                   std::unique_ptr<Ruvo::AttributionService> attribution,
                   std::unique_ptr<Ruvo::AnalyticsService> analytics);
  Ruvo::RewardedAdService* AdService() const { return ads_.get(); }
  Ruvo::AttributionService* Attribution() const { return attribution_.get(); }
  Ruvo::AnalyticsService* Analytics() const { return analytics_.get(); }

 protected:
  void Awake() override;
  void Start() override;
  void FixedUpdate() override;
  void Update() override;
  void OnDestroy() override;

 private:
  void RequestRewardedVideo();
  void OnShown(const std::string& adUnitId);
  void OnLoadFailed(const std::string& adUnitId, const std::string& message);
  void OnReceivedReward(const std::string& adUnitId, const std::string& label, double amount);
  void OnClosed(const std::string& adUnitId);

  std::unique_ptr<Ruvo::RewardedAdService> ads_;
  std::unique_ptr<Ruvo::AttributionService> attribution_;
  std::unique_ptr<Ruvo::AnalyticsService> analytics_;
  bool servicesGiven_ = false;
  ruvo::LifeRef life_;
};
