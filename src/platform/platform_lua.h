#pragma once
// Offers the platform services to scripts:
// - `SDKHelper` (a plain global): TryShowRewardAd(), trackStatEvent(id),
//   AdServiceInitialized(message) (static here: it reaches the scene's helper) and the reward
//   callback list `onRewardAdEarnRewards`. Reading it gives the list (Add(fn), Remove(fn),
//   Clear(), Count); assigning a function replaces the list with that function, assigning nil
//   empties it.
// - `NotificationsCtrl` (a plain global): CancelAllNotifications(),
//   RegisterNotificationChannel(channel_id, name, desc) and
//   AddNotification(channel_id, dt, title, text, repeats), where dt is a date as the scripts'
//   dates are: milliseconds from 1970-01-01 UTC (Ruvo.Tools.GetUtcMilliseconds).
#include "script/bind/lua_env.h"

namespace Ruvo {

/// Registers SDKHelper, its callback list and NotificationsCtrl.
void BindPlatform(ruvo::bind::LuaEnv& env);

}  // namespace Ruvo
