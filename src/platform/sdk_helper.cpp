/*
 * Runs the rewarded-ad cycle and passes events to the attribution and analytics services. Start
 * creates the services unless SetServices gave them, and the ad service's notice leads to
 * AdServiceInitialized, which sets the listener and requests the first video. After that, Update
 * ticks the services, and a closed or failed video leads to the next request. The reward functions
 * and the last event id are static, so scripts can set them without a helper, and OnDestroy clears
 * them.
 */
#include "platform/sdk_helper.h"

#include <utility>

#include "common/errors.h"
#include "engine/application.h"
#include "engine/engine.h"
#include "engine/time.h"
#include "framework/log/log.h"
#include "platform/development_rewarded_ad_service.h"
#include "platform/json_lines_services.h"
#include "platform/platform_ids.h"
#include "platform/platform_settings.h"

using ruvo::framework::Log;

namespace {

SDKHelper* s_current = nullptr;
ruvo::LifeRef s_currentLife;

}  // namespace

void RewardCallbackList::Add(Callback callback) {
  if (!callback) throw ruvo::NullReferenceError("onRewardAdEarnRewards: the function is nil");
  callbacks_.push_back(std::move(callback));
}

// The caller decides what counts as equal. Only the first match goes, so a function added twice
// stays once.
bool RewardCallbackList::RemoveFirst(const std::function<bool(const Callback&)>& same) {
  for (auto it = callbacks_.begin(); it != callbacks_.end(); ++it) {
    if (same(*it)) {
      callbacks_.erase(it);
      return true;
    }
  }
  return false;
}

// An empty function just clears the list, which is what assigning nil from a script comes to.
void RewardCallbackList::Set(Callback callback) {
  callbacks_.clear();
  if (callback) callbacks_.push_back(std::move(callback));
}

void RewardCallbackList::Invoke() const {
  // The loop runs over a copy because a reward function may change the list while it runs. One
  // added meanwhile is first called at the next reward; one removed meanwhile is still called this
  // time.
  const std::vector<Callback> callbacks = callbacks_;
  for (const auto& callback : callbacks) {
    // Each call has its own try, so a failing function does not keep the later ones from running.
    try {
      callback();
    } catch (const std::exception& e) {
      Log::Error("A reward function failed: {0}", e.what());
    }
  }
}

SDKHelper::SDKHelper() = default;

SDKHelper::~SDKHelper() {
  if (s_current == this) {
    s_current = nullptr;
    s_currentLife = {};
  }
}

SDKHelper* SDKHelper::Current() { return s_currentLife.Alive() ? s_current : nullptr; }

void SDKHelper::SetServices(std::unique_ptr<Ruvo::RewardedAdService> ads,
                            std::unique_ptr<Ruvo::AttributionService> attribution,
                            std::unique_ptr<Ruvo::AnalyticsService> analytics) {
  if (Started()) throw ruvo::InvalidOperationError("SDKHelper: services are given before Start");
  ads_ = std::move(ads);
  attribution_ = std::move(attribution);
  analytics_ = std::move(analytics);
  // Recorded apart from the pointers, so a null service counts as given: Start does not replace it
  // with a default, and the null checks elsewhere skip it.
  servicesGiven_ = true;
}

void SDKHelper::Awake() {
  if (Current() != nullptr && Current() != this) {
    Log::Warning("A second SDKHelper was created; the scripts reach the newest one.");
  }
  s_current = this;
  s_currentLife = Life();
}

void SDKHelper::Start() {
  if (!servicesGiven_) {
    auto& app = GetEngine().GetApplication();
    const std::filesystem::path persistent = app.PersistentDataPath();
    const auto settings = Ruvo::PlatformSettings::Load(persistent, app.StreamingAssetsPath());
    // With "none" ads_ stays null, and TryShowRewardAd then returns false.
    if (settings.adService == "development") {
      ads_ = std::make_unique<Ruvo::DevelopmentRewardedAdService>(settings.developmentAds);
    }
    attribution_ = std::make_unique<Ruvo::JsonLinesAttributionService>(
        persistent / "attribution.jsonl", settings.attributionEndpoint);
    analytics_ = std::make_unique<Ruvo::JsonLinesAnalyticsService>(persistent / "analytics.jsonl",
                                                                   settings.analyticsEndpoint);
  }
  if (attribution_) {
    Ruvo::AttributionConfig config;
    config.appToken = Ruvo::kAttributionAppToken;
    config.sandbox = mIsSandBox;
    config.logLevel = Ruvo::AttributionLogLevel::Verbose;
    config.allowSuppressLogLevel = true;
    attribution_->Initialize(config);
  }
  if (analytics_) analytics_->Initialize();
  if (ads_) {
    // The life is captured along with this, so a notice that comes after the helper is gone is
    // dropped instead of reaching a dead object.
    const ruvo::LifeRef life = Life();
    ads_->Initialize([this, life](const std::string& message) {
      if (life.Alive()) AdServiceInitialized(message);
    });
  }
}

void SDKHelper::AdServiceInitialized(const std::string& initialMessage) {
  Log::Info("Rewarded ad service initialised: {0}", initialMessage);
  if (!ads_) return;
  ads_->InitializeRewardedVideos({Ruvo::kAdUnitId});
  Ruvo::RewardedAdListener listener;
  listener.onShown = [this](const std::string& id) { OnShown(id); };
  listener.onLoadFailed = [this](const std::string& id, const std::string& m) {
    OnLoadFailed(id, m);
  };
  listener.onReceivedReward = [this](const std::string& id, const std::string& l, double a) {
    OnReceivedReward(id, l, a);
  };
  listener.onClosed = [this](const std::string& id) { OnClosed(id); };
  // The listener is set before the first request, so a load that fails at once still reaches
  // OnLoadFailed and starts the retry wait.
  ads_->SetListener(std::move(listener));
  RequestRewardedVideo();
}

bool SDKHelper::TryShowRewardAd() {
  SDKHelper* helper = Current();
  if (helper == nullptr || !helper->ads_ || !helper->ads_->HasRewardedVideo(Ruvo::kAdUnitId)) {
    return false;
  }
  helper->ads_->ShowRewardedVideo(Ruvo::kAdUnitId);
  return true;
}

void SDKHelper::trackStatEvent(const std::string& eventId) {
  // Kept for OnClosed, which adds mStatFinish to it after a rewarded video. The id of the latest
  // call counts, so tracking another event before the video closes changes what the finish event
  // is named after.
  statRewardAdId = eventId;
  SDKHelper* helper = Current();
  if (helper == nullptr || !helper->analytics_) {
    Log::Warning("Analytics event '{0}' has no analytics service to go to.", eventId + mStatClick);
    return;
  }
  helper->analytics_->NewDesignEvent(eventId + mStatClick);
}

void SDKHelper::RequestRewardedVideo() {
  if (ads_) ads_->LoadRewardedVideo(Ruvo::kAdUnitId);
}

void SDKHelper::OnShown(const std::string&) {
  if (!attribution_) return;
  attribution_->TrackEvent(Ruvo::kAttributionShownToken1);
  attribution_->TrackEvent(Ruvo::kAttributionShownToken2);
}

// Starts the wait instead of requesting at once; FixedUpdate counts it down and makes the new
// request.
void SDKHelper::OnLoadFailed(const std::string&, const std::string& message) {
  Log::Error("Load Ad Failed! msg: {0}", message);
  mAdLoadFailedTimer = mRetryLoadAdTime;
}

// Only notes the reward. The reward functions run in OnClosed, so this event has to arrive before
// the closing one for the player to get anything.
void SDKHelper::OnReceivedReward(const std::string&, const std::string&, double) {
  Log::Info("Show Ad Success!");
  mAdShowSuccess = true;
}

void SDKHelper::OnClosed(const std::string&) {
  Log::Info("Reward Ad Close!");
  if (mAdShowSuccess) {
    if (analytics_) analytics_->NewDesignEvent(statRewardAdId + mStatFinish);
    onRewardAdEarnRewards.Invoke();
  }
  // Reset for the next video; otherwise one closed early would pay out on the strength of this
  // one.
  mAdShowSuccess = false;
  // While the retry wait is running, FixedUpdate makes the request, so none is made here.
  if (mAdLoadFailedTimer <= 0.0f) RequestRewardedVideo();
}

// Counts the retry wait down in fixed steps and requests once, on the step that reaches zero or
// passes it. A wait of 0.05 s with steps of 0.02 s goes to about 0.03, 0.01 and -0.01, so the
// third step requests; after that the first line returns.
void SDKHelper::FixedUpdate() {
  if (mAdLoadFailedTimer <= 0.0f) return;
  mAdLoadFailedTimer -= GetEngine().GetTime().FixedDeltaTime();
  if (mAdLoadFailedTimer <= 0.0f) RequestRewardedVideo();
}

void SDKHelper::Update() {
  const float dt = GetEngine().GetTime().UnscaledDeltaTime();
  // The ad service goes first, so events its handlers send are already with the other two services
  // when those are ticked in the same frame.
  if (ads_) ads_->Tick(dt);
  if (attribution_) attribution_->Tick(dt);
  if (analytics_) analytics_->Tick(dt);
}

void SDKHelper::OnDestroy() {
  // The reward functions are the scripts'; they must go before the script environment does.
  onRewardAdEarnRewards.Clear();
  statRewardAdId.clear();
  mAdShowSuccess = false;
  // An older helper that is destroyed late must not clear the registration of the newer one.
  if (s_current == this) {
    s_current = nullptr;
    s_currentLife = {};
  }
}
