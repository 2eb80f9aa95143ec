-- The platform services as scripts see them: the reward callback list, the reward flow through
-- the development ad service (ready after 1 s, a 3 s video that grants its reward) and the
-- notification bridge's checks. A driver on the unscaled clock moves the test through its
-- phases.
local check = require("test_helpers")
local eq, fails = check.eq, check.fails
local timer = Ruvo.Game.Timer

assert(SDKHelper ~= nil, "SDKHelper is a plain global")
assert(NotificationsCtrl ~= nil, "NotificationsCtrl is a plain global")
eq(SDKHelper.TryShowRewardAd(), false, "no video is ready at once")

-- The callback list: assigning sets it, Add and Remove change it, nil empties it.
local list = SDKHelper.onRewardAdEarnRewards
eq(list.Count, 0, "the list starts empty")
local function a() end
local function b() end
SDKHelper.onRewardAdEarnRewards = a
eq(list.Count, 1, "assigning a function sets the list to it")
list:Add(b)
eq(list.Count, 2, "Add appends")
eq(list:Remove(a), true, "Remove finds the function added")
eq(list:Remove(a), false, "a function not in the list is not found")
eq(list.Count, 1, "one left")
SDKHelper.onRewardAdEarnRewards = nil
eq(list.Count, 0, "assigning nil empties the list")
fails("nil", list.Add, list, nil)

-- Notifications: a channel must be registered, dates are checked.
fails("is not registered", NotificationsCtrl.AddNotification, "nochannel", 0, "t", "x", false)
NotificationsCtrl.RegisterNotificationChannel("lua_test", "Lua test", "A channel of the test")
fails("dt must be a date", NotificationsCtrl.AddNotification, "lua_test", 1e300, "t", "x", false)
fails("dt must be a date", NotificationsCtrl.AddNotification, "lua_test", 0 / 0, "t", "x", false)
NotificationsCtrl.AddNotification("lua_test", os.time() * 1000 + 24 * 3600 * 1000, "Tomorrow",
                                  "Not shown during the test", true)
NotificationsCtrl.CancelAllNotifications()

-- The reward flow.
local rewards = 0
SDKHelper.onRewardAdEarnRewards = function() rewards = rewards + 1 end
local shown = false
local waited = 0
timer:AddUnscaled(100, 0, function()
  waited = waited + 100
  if not shown then
    if SDKHelper.TryShowRewardAd() then
      shown = true
    elseif waited > 5000 then
      error("no video became ready")
    end
    return 100
  end
  if rewards == 0 then
    if waited > 15000 then error("the reward never came") end
    return 100
  end
  eq(rewards, 1, "the reward function runs once")
  Ruvo.Game.Quit()
  return 0
end)
SDKHelper.trackStatEvent("LuaTest")
