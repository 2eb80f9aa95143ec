/*
 * Describes the platform classes to the script environment. Most entries forward straight to the
 * C++ functions; lambdas stand where a call needs the scene's helper, a script function has to be
 * compared, or a script number must become a date. The checks throw before the C++ side is
 * reached, so a refused call changes nothing there.
 */
#include "platform/platform_lua.h"

#include <cmath>
#include <cstdint>
#include <functional>
#include <string>

#include "common/errors.h"
#include "platform/notifications_ctrl.h"
#include "platform/sdk_helper.h"
#include "script/bind/bind.h"

namespace Ruvo {
namespace bind = ruvo::bind;
namespace {

using Callback = RewardCallbackList::Callback;

// 0001-01-01 and 9999-12-31 in milliseconds from 1970-01-01, the range of the scripts' dates.
constexpr double kMinDateMs = -62135596800000.0;
constexpr double kMaxDateMs = 253402300799999.0;

// Turns a script number into whole milliseconds. The range is tested first because llround has no
// defined result for a value that does not fit, and isfinite is needed because both comparisons
// are false for NaN.
std::int64_t DateMs(double dt) {
  if (!std::isfinite(dt) || dt < kMinDateMs || dt > kMaxDateMs) {
    throw ruvo::ArgumentOutOfRangeError(
        "AddNotification: dt must be a date in milliseconds from 1970-01-01, within 0001-01-01 "
        "to 9999-12-31");
  }
  // Rounds to the nearest millisecond, halves away from zero, so 1500.5 becomes 1501. Doubles hold
  // whole numbers of this size exactly.
  return static_cast<std::int64_t>(std::llround(dt));
}

SDKHelper& RequireHelper(const char* operation) {
  SDKHelper* helper = SDKHelper::Current();
  if (helper == nullptr) {
    throw ruvo::InvalidOperationError(std::string("SDKHelper.") + operation +
                                      ": the scene has no SDKHelper");
  }
  return *helper;
}

}  // namespace

void BindPlatform(bind::LuaEnv& env) {
  bind::Class<SDKHelper>(env, "SDKHelper")
      .StaticFunction("TryShowRewardAd", &SDKHelper::TryShowRewardAd)
      .StaticFunction("trackStatEvent", &SDKHelper::trackStatEvent)
      .StaticFunction("AdServiceInitialized",
                      [](const std::string& message) {
                        // AdServiceInitialized needs an object, so the static script function
                        // looks up the current helper and throws when there is none.
                        RequireHelper("AdServiceInitialized").AdServiceInitialized(message);
                      })
      .StaticProperty(
          "onRewardAdEarnRewards",
          []() -> RewardCallbackList& { return SDKHelper::onRewardAdEarnRewards; },
          [](Callback callback) { SDKHelper::onRewardAdEarnRewards.Set(std::move(callback)); });
  bind::Class<RewardCallbackList>(env, "SDKHelper.RewardCallbackList")
      .Method("Add",
              [](RewardCallbackList& list, Callback callback) { list.Add(std::move(callback)); })
      .Method("Remove",
              [](RewardCallbackList& list, Callback callback) {
                // Two std::function objects cannot be compared with each other, so the binding
                // supplies the test for the same script function. The script gets back whether one
                // was removed.
                return list.RemoveFirst([&callback](const Callback& c) {
                  return bind::SameScriptFunction(c, callback);
                });
              })
      .Method("Clear", &RewardCallbackList::Clear)
      .Property("Count", &RewardCallbackList::Count);

  bind::Class<NotificationsCtrl>(env, "NotificationsCtrl")
      .StaticFunction("CancelAllNotifications", &NotificationsCtrl::CancelAllNotifications)
      .StaticFunction("RegisterNotificationChannel",
                      &NotificationsCtrl::RegisterNotificationChannel)
      .StaticFunction(
          "AddNotification", [](const std::string& channel, double dt, const std::string& title,
                                const std::string& text, bool repeats) {
            // DateMs runs before the call, so a bad date throws without reaching the schedule.
            NotificationsCtrl::AddNotification(channel, DateMs(dt), title, text, repeats);
          });
}

}  // namespace Ruvo
