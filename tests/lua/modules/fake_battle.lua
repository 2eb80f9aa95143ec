-- A stand-in for the demo's battle module, of the same shape, for the menus' tests: it loads in
-- a few frames, lets the armies be arranged for a few more, and in the fight takes one enemy
-- army a frame, each with a hit, until the side chosen to lose is empty. The outcome form opens
-- through the scripts' UI table, as the battle's controller opens it. The level is the real
-- one, shown through the level control, and its camera becomes the world camera of the UI as
-- the battle's is. Every call is logged.
local battle = { log = {}, winner = "player", enemies = 3, players = 2, loadFrames = 3,
                 editFrames = 2 }

local function log(line) battle.log[#battle.log + 1] = line end

--- Puts the module back to its first state; `winner` is "player" or "enemy".
function battle.Reset(winner)
  battle.log, battle.winner = {}, winner or "player"
  battle.state, battle.outcome, battle.OnHit = nil, nil, nil
end

function battle.Start(levelId)
  log("Start:" .. tostring(levelId))
  battle.level, battle.state, battle.frames = levelId, "loading", 0
  if battle.levels == nil then battle.levels = Ruvo.CombatLogic.PassLevelControl() end
  battle.levels:ChangeBasePassLevel(levelId)
  battle.player, battle.enemy = battle.players, battle.enemies
end

function battle.IsLoaded()
  if battle.state ~= "loading" then return battle.state ~= nil end
  battle.frames = battle.frames + 1
  if battle.frames <= battle.loadFrames or not battle.levels:LoadFinished() then return false end
  Ruvo.Game.GameData.Camera = battle.levels:GetBaseCamera()
  battle.state = "loaded"
  return true
end

function battle.Edit()
  log("Edit")
  battle.state, battle.frames = "editing", 0
end

function battle.IsEditDone()
  if battle.state ~= "editing" then return false end
  battle.frames = battle.frames + 1
  return battle.frames > battle.editFrames
end

function battle.StartFight()
  log("StartFight")
  battle.state = "fighting"
end

function battle.ArmyCounts() return battle.player, battle.enemy end

function battle.Update(dt)
  if dt < 0 then error("a negative frame time") end
  if battle.state ~= "fighting" then return end
  if battle.OnHit ~= nil then battle.OnHit(0, 0, 0, 7) end
  if battle.winner == "player" then battle.enemy = battle.enemy - 1
  else battle.player = battle.player - 1 end
  if battle.player == 0 or battle.enemy == 0 then
    battle.state, battle.outcome = "finished", battle.enemy == 0
    log("Open:" .. (battle.outcome and "CombatWin" or "CombatLose"))
    UI.Open(battle.outcome and "CombatWin" or "CombatLose")
  end
end

function battle.Outcome() return battle.outcome end

function battle.Leave()
  log("Leave")
  Ruvo.Game.GameData.Camera = nil
  battle.levels:Destroy()
  battle.state, battle.outcome, battle.OnHit = nil, nil, nil
end

return battle
