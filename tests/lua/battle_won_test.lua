-- A whole battle through the real runner with the demo's data, prefabs and battle module: the
-- first level loads, the scripted edit plays, the fight runs to the enemy's defeat, "CombatWin"
-- opens once, and leaving the battle ends it.
local check = require("test_helpers")
local eq = check.eq
local Game = Ruvo.Game

DATA = require("ruvo_lua.data")
local battle = require("ruvo_lua.battle")

local opened = {}
UI = { Open = function(name) opened[#opened + 1] = name end,
       Close = function() end, CloseAll = function() end }

local ready = false
Game.Resource:InitResources(function() ready = true end)

local stage, clock, falls = "start", 0, 0
battle.OnHit = function() falls = falls + 1 end
Game.Timer:AddUnscaled(0, 0, function()
  if not ready then return 1 end
  local dt = 1 / 60
  clock = clock + dt
  if clock > 50 then error("the battle never ended; stage " .. stage) end
  battle.Update(dt)
  if stage == "start" then
    battle.Start(1)
    stage = "loading"
  elseif stage == "loading" and battle.IsLoaded() then
    battle.Edit()
    stage = "editing"
  elseif stage == "editing" and battle.IsEditDone() then
    eq(battle.StartFight(), true, "the fight starts after the edit")
    stage = "fighting"
  elseif stage == "fighting" and battle.Outcome() ~= nil then
    eq(battle.Outcome(), true, "the player wins")
    local player, enemy = battle.ArmyCounts()
    eq(enemy, 0, "no enemy army is left")
    eq(player > 0, true, "the player keeps an army")
    eq(falls > 0, true, "strikes landed")
    eq(table.concat(opened, ","), "CombatWin", "the victory form opens once")
    stage = "ended"
  elseif stage == "ended" then
    eq(table.concat(opened, ","), "CombatWin", "the form does not open again")
    battle.Leave()
    eq(battle.Outcome(), nil, "a left battle has no outcome")
    Game.Quit()
    stage = "left"
  end
  return 1
end)
