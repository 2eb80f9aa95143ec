-- The demo's battle: one Combat from loading to its outcome. Start sets the battle's
-- configuration and builds it; each frame Update loads, plays the scripted edit through the
-- engine's pointer input, ticks the fight and times the strikes the way a game's scripts do:
-- a fighter in Attack strikes its target every 1 / attack speed seconds, in melee through its
-- Attack state's OnHurt, from range by launching its projectile, whose arrival hits.
local CL = Ruvo.CombatLogic
local Input = Ruvo.Engine.Input
local ATTACK = CL.FighterState.Attack
local STARTED = CL.CombatState.Started
local FINISHED = CL.CombatState.Finished

local battle = { OnHit = nil }

local combat = nil
local loaded = false
local editSteps = nil   -- pending pointer steps of the scripted edit, one a frame
local editDone = false
local cooldowns = {}    -- fighter -> seconds since its last strike
local flights = {}      -- projectiles in flight, in launch order
local inFlight = {}     -- the same projectiles as a set
local reported = false
local fightTime = 0     -- game seconds since the fight started

-- A roster of sword and lancer troops, archers and both kinds of hero; the layout places two
-- equal sword armies on row 0 so the edit can merge them.
local function combatInfo(levelId)
  return {
    passlevel = levelId,
    Actors = { {
      troops = { { 101, 1 }, { 101, 1 }, { 201, 1 }, { 301, 1 }, { 201, 1 } },
      heros = { { 1, 1 }, { 2, 1 } },
      formations = { { array = "1,,2@1,,3\n,4,,5@2" } },
    } },
  }
end

local function cameraPoses()
  return {
    Top = { { x = 0, y = 12, z = -1 }, { x = 80, y = 0, z = 0 } },
    Battle = { { x = 0, y = 9, z = -9 }, { x = 45, y = 0, z = 0 } },
  }
end

-- The screen point of the player's cell row, col through the level's camera.
local function cellScreen(row, col)
  local camera = combat:GetPassLevelControl():GetBaseCamera()
  local p = camera:WorldToScreenPoint(combat.mPlayer:GetArmyBasePosition(row, col))
  return p.x, p.y
end

local function armyAt(row, col)
  return combat.mPlayer:GetArmyInDict(combat.mPlayer:GetBlock(row, col))
end

-- Press on one cell, drag over a frame, release on another; `check` runs after the drop.
local function dragSteps(steps, from, to, check)
  steps[#steps + 1] = function() Input.Press(cellScreen(from[1], from[2])) end
  steps[#steps + 1] = function()
    local ax, ay = cellScreen(from[1], from[2])
    local bx, by = cellScreen(to[1], to[2])
    Input.Move((ax + bx) / 2, (ay + by) / 2)
  end
  steps[#steps + 1] = function() Input.Release(cellScreen(to[1], to[2])) end
  steps[#steps + 1] = function() end  -- the release is applied and handled in this frame
  steps[#steps + 1] = check
end

function battle.Start(levelId)
  if combat ~= nil then error("battle.Start: a battle is already running", 2) end
  GameCfg = GameCfg or {}
  GameCfg.CombatCameraPos = cameraPoses()
  GameCfg.CombatInfo = combatInfo(levelId)
  if UI == nil then
    -- Without the game's UI table the outcome form is only reported.
    UI = { Open = function(name) print("form opened: " .. name) end,
           Close = function() end, CloseAll = function() end }
  end
  combat = CL.Combat()
  combat:Init()
  loaded, editSteps, editDone, reported = false, nil, false, false
  cooldowns, flights, inFlight, hits, fightTime = {}, {}, {}, 0, 0
  print(string.format("battle: level %d loading", levelId))
end

-- Polled by the caller until true; the level's camera then becomes the UI's world camera, so
-- damage numbers can be placed over the fighters.
function battle.IsLoaded()
  if combat == nil then return false end
  if not loaded and combat:LoadFinished() then
    loaded = true
    Ruvo.Game.GameData.Camera = combat:GetPassLevelControl():GetBaseCamera()
    print("battle: loaded")
  end
  return loaded
end

-- One frame of the scripted edit: the next pointer step, then the controller's input handling.
local function editFrame()
  if combat == nil or editSteps == nil then return -1 end
  local step = table.remove(editSteps, 1)
  if step ~= nil then step() end
  if #editSteps == 0 then editSteps = nil end
  combat:InputUpdate()
  return editSteps ~= nil and 1 or -1
end

function battle.Edit()
  if not loaded then error("battle.Edit: the battle has not loaded", 2) end
  combat:EnterCombat()
  local steps = {}
  local merged = armyAt(0, 2)
  dragSteps(steps, { 0, 0 }, { 0, 2 }, function()
    assert(armyAt(0, 0) == nil and armyAt(0, 2) == merged, "the merge empties the dragged cell")
    print(string.format("battle: merged the army on [0,0] into [0,2], now star %d",
                        merged.mTroops.Star))
  end)
  local moved = armyAt(1, 1)
  dragSteps(steps, { 1, 1 }, { 2, 2 }, function()
    assert(armyAt(1, 1) == nil and armyAt(2, 2) == moved, "the move reaches the empty cell")
    print("battle: moved the army on [1,1] to [2,2]")
    editDone = true
  end)
  editSteps = steps
  -- Its own frame timer, so the edit plays whether or not the caller ticks the battle meanwhile.
  Ruvo.Game.Timer:Add(0, 0, editFrame)
end

function battle.IsEditDone() return editDone end

function battle.StartFight()
  if not combat:CombatStart() then return false end
  print("battle: fight started")
  return true
end

function battle.ArmyCounts()
  if combat == nil or combat.mPlayer == nil then return 0, 0 end
  return #combat.mPlayer:GetBattleArmyArray(), #combat.mEnemy:GetBattleArmyArray()
end

local hits = 0

local function hit(target, damage)
  hits = hits + 1
  if hits == 1 then print(string.format("battle: first hit, %.1f damage", damage)) end
  if target:IsDead() then
    print(string.format("battle: a fighter of the %s fell", target.IsPlayer and "player" or "enemy"))
  end
  if battle.OnHit ~= nil then
    local p = target:GetFighterPos()
    battle.OnHit(p.x, p.y, p.z, damage)
  end
end

local function strike(fighter)
  local target = fighter.mTarget
  if target == nil then return end
  local damage = fighter:GetAttack()
  if fighter:IsRangeAttack() and fighter.mBullet ~= nil then
    local bullet = fighter.mBullet
    local proto = fighter.mData
    bullet:Start(target, function()
      if not target:IsDead() then
        target:Hurt(proto)
        hit(target, damage)
      end
    end)
    if not inFlight[bullet] then
      inFlight[bullet] = true
      flights[#flights + 1] = bullet
    end
  else
    fighter.mState:OnHurt()
    hit(target, damage)
  end
end

local function tickStrikes(dt)
  for _, side in ipairs({ combat.mPlayer, combat.mEnemy }) do
    for _, army in ipairs(side:GetBattleArmyArray()) do
      for _, fighter in ipairs(army.mFighters) do
        if fighter:IsCurrentState(ATTACK) and not fighter:IsDead() then
          local t = (cooldowns[fighter] or 0) + dt
          local interval = 1 / fighter:GetAttackSpeed()
          if t >= interval then
            t = t - interval
            strike(fighter)
          end
          cooldowns[fighter] = t
        else
          cooldowns[fighter] = nil
        end
      end
    end
  end
  -- In launch order: a table keyed by the bullets would visit them in an order that changes
  -- from run to run, and with it which of two hits in one frame lands first.
  local still = {}
  for _, bullet in ipairs(flights) do
    if bullet:IsActive() then
      bullet:Update()
      still[#still + 1] = bullet
    else
      inFlight[bullet] = nil
    end
  end
  flights = still
end

local function fightersLeft(side)
  local n = 0
  for _, army in ipairs(side:GetBattleArmyArray()) do
    for _, fighter in ipairs(army.mFighters) do
      if not fighter:IsDead() then n = n + 1 end
    end
  end
  return n
end

function battle.Update(dt)
  if combat == nil then return end
  if not battle.IsLoaded() then return end
  if editSteps == nil then combat:InputUpdate() end  -- the scripted edit handles its own input
  local state = combat.State
  combat:Update()
  if state == STARTED then
    fightTime = fightTime + dt
    tickStrikes(dt)
    local outcome = battle.Outcome()
    if outcome ~= nil and not reported then
      reported = true
      local p, e = battle.ArmyCounts()
      print(string.format("battle: %s after %.2f s and %d hits; armies left %d to %d, " ..
                          "fighters left %d to %d", outcome and "won" or "lost", fightTime, hits,
                          p, e, fightersLeft(combat.mPlayer), fightersLeft(combat.mEnemy)))
    end
  end
end

function battle.Outcome()
  if combat == nil or combat.State ~= FINISHED then return nil end
  return combat.mEnemy:BeDefeated()
end

function battle.Leave()
  if combat == nil then return end
  for _, bullet in ipairs(flights) do bullet:Stop() end
  combat:Destroy()
  Ruvo.Game.GameData.Camera = nil
  combat, loaded, editSteps, editDone = nil, false, nil, false
  cooldowns, flights, inFlight = {}, {}, {}
  print("battle: left")
end

-- One battle played by itself, from `START_AT` seconds of play on: start, edit, fight, and
-- leave a second after the outcome. True once it is over.
local auto = { stage = "waiting", since = 0 }
local AUTO_START_AT = 0.5
local AUTO_LEAVE_AFTER = 1.0

function battle.AutoPlay(playTime)
  local stage = auto.stage
  if stage == "waiting" and playTime >= AUTO_START_AT then
    battle.Start(1)
    auto.stage = "loading"
  elseif stage == "loading" and battle.IsLoaded() then
    battle.Edit()
    auto.stage = "editing"
  elseif stage == "editing" and battle.IsEditDone() then
    battle.StartFight()
    auto.stage = "fighting"
  elseif stage == "fighting" and battle.Outcome() ~= nil then
    auto.stage, auto.since = "ended", playTime
  elseif stage == "ended" and playTime - auto.since >= AUTO_LEAVE_AFTER then
    battle.Leave()
    auto.stage = "done"
  end
  return auto.stage == "done"
end

return battle
