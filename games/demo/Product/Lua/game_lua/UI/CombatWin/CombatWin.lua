-- The victory form: the outcome and its reward, a rewarded video that doubles the reward, and
-- the way back to the main menu, which banks the reward.
local menu = require("ruvo_lua.menu")

local CombatWin = {}
CombatWin.__index = CombatWin

-- The analytics placement of the video; the service adds "Click" and "Finish".
CombatWin.PLACEMENT = "CombatWinDouble"

function CombatWin.New(logic)
  return setmetatable({}, CombatWin)
end

function CombatWin:CInit(logic)
  self.back = logic:GetControl("Button", "Back")
  self.double = logic:GetControl("Button", "Double")
  self.rewardText = logic:GetControl("Text", "Reward")
  self.back:AddClickListener(function() self:Back() end)
  self.double:AddClickListener(function() self:WatchVideo() end)
  -- The same function is added and removed: a reward of an earlier opening never reaches here.
  self.onReward = function() self:Doubled() end
end

function CombatWin:CPreOpen(args)
  self.reward = menu.Reward()
  self.doubled = false
  self.showing = false
  self.banked = false
  self:Refresh()
  SDKHelper.onRewardAdEarnRewards:Add(self.onReward)
  print(string.format("victory form: shown, reward %d", self.reward))
  self.Controller:FadeIn(true)
end

function CombatWin:Refresh()
  self.rewardText.text = "Reward: " .. self.reward
  self.double.interactable = not self.doubled
end

function CombatWin:WatchVideo()
  if self.doubled then return end
  SDKHelper.trackStatEvent(CombatWin.PLACEMENT)
  if SDKHelper.TryShowRewardAd() then
    self.showing = true
    print("victory form: showing the video")
  else
    print("victory form: no video is ready yet")
  end
end

function CombatWin:Doubled()
  self.showing = false
  if self.doubled then return end
  self.doubled = true
  self.reward = self.reward * 2
  print(string.format("victory form: reward doubled to %d", self.reward))
  self:Refresh()
end

function CombatWin:Back()
  if not self.banked then
    self.banked = true
    print(string.format("victory form: %d coins banked, %d in all", self.reward,
                        menu.AddCoins(self.reward)))
  end
  menu.BackToMenu()
end

function CombatWin:CClose(isShutdown)
  SDKHelper.onRewardAdEarnRewards:Remove(self.onReward)
end

return CombatWin
