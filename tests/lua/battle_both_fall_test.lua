-- A whole battle through the real runner with the demo's data and prefabs in which both sides'
-- last fighters fall in the same frame: one sword fighter a side (the sides mirror one roster),
-- the strikes of each round are dealt together, and the battle counts as the player's win:
-- "CombatWin" opens, "CombatLose" never does.
local check = require("test_helpers")
local eq = check.eq
local Game = Ruvo.Game
local CL = Ruvo.CombatLogic
local ATTACK = CL.FighterState.Attack

DATA = require("ruvo_lua.data")

local opened = {}
UI = { Open = function(name) opened[#opened + 1] = name end,
       Close = function() end, CloseAll = function() end }
GameCfg = {
  CombatCameraPos = { Top = { { x = 0, y = 12, z = -1 }, { x = 80, y = 0, z = 0 } },
                      Battle = { { x = 0, y = 9, z = -9 }, { x = 45, y = 0, z = 0 } } },
  CombatInfo = { passlevel = 1, Actors = { { troops = { { 101, 1 } }, heros = {},
                                             formations = { { array = "1" } } } } },
}

local combat = nil

local function fighters()
  local list = {}
  for _, side in ipairs({ combat.mPlayer, combat.mEnemy }) do
    for _, army in ipairs(side:GetBattleArmyArray()) do
      for _, fighter in ipairs(army.mFighters) do list[#list + 1] = fighter end
    end
  end
  return list
end

local ready = false
Game.Resource:InitResources(function() ready = true end)

local stage, clock, sinceStrike, rounds = "start", 0, 0, 0
local lastAlive = nil  -- fighters alive before the last round of strikes
Game.Timer:AddUnscaled(0, 0, function()
  if not ready then return 1 end
  local dt = 1 / 60
  clock = clock + dt
  if clock > 50 then error("the battle never ended; stage " .. stage) end
  if stage == "start" then
    combat = CL.Combat()
    combat:Init()
    stage = "loading"
  elseif stage == "loading" and combat:LoadFinished() then
    local list = fighters()
    eq(#list, 0, "no fighter is listed before the fight")
    eq(combat:CombatStart(), true, "the fight starts")
    eq(#fighters(), 2, "one fighter a side")
    stage = "fighting"
  elseif stage == "fighting" then
    combat:Update()
    if combat.State == CL.CombatState.Finished then
      eq(lastAlive, 2, "both fighters stood before the last round")
      eq(#opened, 1, "one outcome form")
      eq(opened[1], "CombatWin", "both sides falling together is the player's win")
      eq(#combat.mPlayer:GetBattleArmyArray(), 0, "the player's last fighter fell too")
      eq(#combat.mEnemy:GetBattleArmyArray(), 0, "the enemy's last fighter fell")
      stage = "ended"
      return 1
    end
    -- A round of strikes once both stand in Attack, every strike dealt after all are chosen.
    local list = fighters()
    local attacking = 0
    for _, f in ipairs(list) do
      if f:IsCurrentState(ATTACK) and f.mTarget ~= nil then attacking = attacking + 1 end
    end
    if attacking == #list and #list == 2 then
      sinceStrike = sinceStrike + dt
      if sinceStrike >= 1 / list[1]:GetAttackSpeed() then
        sinceStrike = 0
        rounds = rounds + 1
        lastAlive = #list
        local strikes = {}
        for _, f in ipairs(list) do strikes[#strikes + 1] = { f.mTarget, f.mData } end
        for _, s in ipairs(strikes) do s[1]:Hurt(s[2]) end
        eq(list[1]:IsDead(), list[2]:IsDead(), "the two fall together or not at all")
      end
    end
  elseif stage == "ended" then
    for _ = 1, 30 do combat:Update() end
    eq(table.concat(opened, ","), "CombatWin", "the form does not open again")
    eq(rounds, 10, "ten strikes of 10 take 100 hit points")
    combat:Destroy()
    Game.Quit()
    stage = "left"
  end
  return 1
end)
