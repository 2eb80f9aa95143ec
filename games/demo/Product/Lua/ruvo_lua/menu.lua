-- The demo's menus and their flow: the main menu, the battle's form and the outcome forms, all
-- in one UI group. Without a player (always, for now) the menu plays itself: it presses the
-- forms' real buttons through the pointer input, fights one battle and quits.
local Game = Ruvo.Game
local Input = Ruvo.Engine.Input
local Setting = Ruvo.Constant.Setting

local menu = {}

-- main.lua starts a battle of its own unless this is false: the menu drives the battle now.
RUVO_DEMO_AUTOBATTLE = false

menu.GROUP = "Menu"
menu.FORMS = "Assets/BundleResources/UI/Forms/"
menu.OPEN_SECONDS = 1.6
-- The sound switch mutes every group at once; the language switch goes through these.
menu.SOUND_GROUPS = { "Music", "Sound", "UISound" }
menu.LANGUAGES = { "English", "ChineseSimplified" }
menu.LEVEL_KEY = "Demo.Level"
menu.COINS_KEY = "Demo.Coins"
menu.REWARD_PER_LEVEL = 10
-- Bounds of the self-played run, in frames of a phase: a stuck phase ends the run, not the host.
local PHASE_FRAMES = 3600  -- a minute of game time: the fight takes about half of it
-- How long the self-played run waits for the victory's video and its reward.
local VIDEO_FRAMES = 900

-- The forms open now, by name and by serial id, so a form is found and closed by its name.
local openForms = {}
menu.battle = nil      -- the battle module, once required
menu.autoplay = true   -- the headless run plays itself
menu.playing = false   -- true while the self-played run, not the main script, ends the run
-- How the self-played run ends.
menu.Quit = function() Game.Quit() end

function menu.FormAsset(name)
  return menu.FORMS .. name .. ".prefab"
end

--- Opens a form of the menu's group by its bare name ("MainMenu"); returns its serial id.
function menu.Open(name, userData)
  if not Game.UI:HasUIGroup(menu.GROUP) then Game.UI:AddUIGroup(menu.GROUP, 1) end
  local serial = Ruvo.UIExtension.Open(menu.FormAsset(name), menu.GROUP, userData)
  openForms[name] = serial
  print(string.format("menu: opening %s as form %d", name, serial))
  return serial
end

--- Closes the form of that name when it is open or still loading; a form another script
--- opened is found by its asset.
function menu.Close(name)
  local serial = openForms[name]
  openForms[name] = nil
  if serial ~= nil then
    if Game.UI:HasUIForm(serial) or Game.UI:IsLoadingUIForm(serial) then
      Game.UI:CloseUIForm(serial)
    end
  else
    local form = Game.UI:GetUIForm(menu.FormAsset(name))
    if form ~= nil then Game.UI:CloseUIForm(form) end
  end
end

--- The form of that name once it is shown, or nil.
function menu.Form(name)
  local serial = openForms[name]
  local form
  if serial ~= nil then
    form = Game.UI:GetUIForm(serial)
  else
    form = Game.UI:GetUIForm(menu.FormAsset(name))
  end
  if form == nil or form.mLuaTable == nil then return nil end
  return form
end

-- Whether the battle's script ships with the game. A missing script is logged as an error by
-- the loader, so it is looked for before it is required.
local function battleScriptShipped()
  local base = Game.Base
  if base ~= nil and base.EditorResourceMode then
    local f = io.open("Product/Lua/ruvo_lua/battle.lua", "r")
    if f ~= nil then f:close() end
    return f ~= nil
  end
  local path = "Lua/ruvo_lua/battle.dat"
  return Ruvo.LuaLoader.IsPersistentExist(path) or Ruvo.LuaLoader.IsStreamingExists(path)
end

-- The battle module, required once; nil and the reason when it cannot be had.
function menu.Battle()
  if menu.battle ~= nil then return menu.battle end
  if package.loaded["ruvo_lua.battle"] == nil and not battleScriptShipped() then
    return nil, "ruvo_lua/battle is not among the game's scripts"
  end
  local ok, module = pcall(require, "ruvo_lua.battle")
  if not ok then return nil, tostring(module) end
  menu.battle = module
  return module
end

-- The scripts' UI table, through which the battle opens its outcome forms; another script's
-- table is kept and only given what it lacks.
UI = UI or {}
UI.Open = UI.Open or function(name, userData) return menu.Open(name, userData) end
UI.Close = UI.Close or function(name) menu.Close(name) end
UI.CloseAll = UI.CloseAll or function()
  for name in pairs(openForms) do menu.Close(name) end
end

-- Settings ---------------------------------------------------------------------------------

function menu.Levels()
  local ids = {}
  for id in pairs(require("ruvo_lua.data.passlevel")) do ids[#ids + 1] = id end
  table.sort(ids)
  return ids
end

--- The chosen level: the stored one while the level table still has it, else the first.
function menu.Level()
  local ids = menu.Levels()
  local stored = Game.Setting:GetInt(menu.LEVEL_KEY, ids[1])
  for _, id in ipairs(ids) do
    if id == stored then return id end
  end
  return ids[1]
end

--- Chooses the level after the current one (round the table) and stores it.
function menu.NextLevel()
  local ids, current = menu.Levels(), menu.Level()
  local next = ids[1]
  for i, id in ipairs(ids) do
    if id == current then next = ids[i % #ids + 1] end
  end
  Game.Setting:SetInt(menu.LEVEL_KEY, next)
  Game.Setting:Save()
  return next
end

function menu.SoundOn()
  return not Ruvo.SoundExtension.IsMuted(menu.SOUND_GROUPS[1])
end

--- Turns every sound group on or off; the groups store and save their flags themselves.
function menu.SetSound(on)
  for _, group in ipairs(menu.SOUND_GROUPS) do Ruvo.SoundExtension.Mute(group, not on) end
end

-- Languages pass to and from the host as numbers: the number of a name is looked up once.
local languageNumbers = {}
local function languageNumber(name)
  if languageNumbers[name] == nil then
    for n = 0, 255 do
      if Ruvo.LocalizationComponent.LanguageName(n) == name then languageNumbers[name] = n end
      if languageNumbers[name] ~= nil then break end
    end
    if languageNumbers[name] == nil then error("menu: the host has no language " .. name, 2) end
  end
  return languageNumbers[name]
end

function menu.LanguageName()
  return Ruvo.LocalizationComponent.LanguageName(Game.Localization.Language)
end

--- Applies a language by name and stores it as the next start's language.
function menu.SetLanguage(name)
  Game.Localization.Language = languageNumber(name)
  Game.Setting:SetString(Setting.Language, name)
  Game.Setting:Save()
end

--- Switches to the language after the current one among the menu's languages.
function menu.NextLanguage()
  local current, next = menu.LanguageName(), menu.LANGUAGES[1]
  for i, name in ipairs(menu.LANGUAGES) do
    if name == current then next = menu.LANGUAGES[i % #menu.LANGUAGES + 1] end
  end
  menu.SetLanguage(next)
  return next
end

--- Adds coins to the stored purse; returns the new total.
function menu.AddCoins(n)
  local total = Game.Setting:GetInt(menu.COINS_KEY, 0) + n
  Game.Setting:SetInt(menu.COINS_KEY, total)
  Game.Setting:Save()
  return total
end

-- The flow ---------------------------------------------------------------------------------

local state = "waiting"     -- waiting, menu, loading, editing, battle, outcome, done
local function enter(s)
  state = s
end

function menu.State() return state end

function menu.OpenMain()
  enter("menu")
  menu.Open("MainMenu")
end

--- The main menu's start button: the menu goes, the chosen level loads, the battle form follows.
function menu.StartBattle()
  if state ~= "menu" then return false end
  local battle, why = menu.Battle()
  menu.Close("MainMenu")
  if battle == nil then
    print("menu: no battle to start, the battle module is missing (" .. why .. ")")
    enter("done")
    return false
  end
  local level = menu.Level()
  SDKHelper.trackStatEvent("BattleLevel" .. level)
  print(string.format("menu: starting the battle of level %d", level))
  battle.Start(level)
  enter("loading")
  return true
end

--- The battle form's fight button.
function menu.Fight()
  if state ~= "editing" or menu.battle == nil or not menu.battle.IsEditDone() then return false end
  print("menu: fight")
  menu.battle.StartFight()
  enter("battle")
  return true
end

--- The outcome forms' button: the battle ends and the main menu opens again.
function menu.BackToMenu()
  -- A second press while the menu opens again finds no battle to leave.
  if state == "waiting" or state == "menu" then return false end
  if menu.battle ~= nil and state ~= "done" then menu.battle.Leave() end
  menu.Close("CombatWin")
  menu.Close("CombatLose")
  menu.Close("BattleForm")
  menu.rounds = (menu.rounds or 0) + 1
  menu.OpenMain()
  return true
end

--- The coins a victory at the current level earns.
function menu.Reward()
  return menu.REWARD_PER_LEVEL * menu.Level()
end

-- The flow's own steps, one a frame.
local function step(dt)
  local battle = menu.battle
  if state == "loading" then
    if battle.IsLoaded() then
      print("menu: battle loaded, arranging the armies")
      battle.Edit()
      menu.Open("BattleForm")
      enter("editing")
    end
  elseif state == "battle" or state == "outcome" then
    battle.Update(dt)
    if state == "battle" and battle.Outcome() ~= nil then
      print("menu: the battle is " .. (battle.Outcome() and "won" or "lost"))
      enter("outcome")
    end
  end
end

-- The self-played run: each phase waits for its form, presses one of its buttons and moves on.
local auto = { phase = "menu", frames = 0, pressed = nil }

local function press(button)
  local at = button.transform.position  -- an overlay canvas: screen points are world points
  Input.Press(at.x, at.y)
  auto.pressed = at
end

-- A press is released the frame after it was made, as a tap would be.
local function releasePressed()
  if auto.pressed == nil then return false end
  Input.Release(auto.pressed.x, auto.pressed.y)
  auto.pressed = nil
  return true
end

local function autoPhase(phase)
  auto.phase, auto.frames = phase, 0
end

-- A form is pressed on only once it has been laid out: one frame after it was shown.
local function shownForm(name)
  local form = menu.Form(name)
  if form == nil then auto.seen = nil return nil end
  if auto.seen ~= form then auto.seen = form return nil end
  return form.mLuaTable
end

local function quit(why)
  print("menu: " .. why .. ", quitting")
  autoPhase("quit")
  menu.Quit()
end

local function autoplay()
  auto.frames = auto.frames + 1
  if releasePressed() then return end
  if auto.frames > PHASE_FRAMES then
    quit("stuck in phase " .. auto.phase)
    return
  end
  local phase = auto.phase
  if phase == "menu" then
    local main = shownForm("MainMenu")
    if main == nil then return end
    if (menu.rounds or 0) > 0 or state == "done" then quit("one round played") return end
    -- The sound switch twice (off, then on again) and the level switch twice, then the battle.
    press(main.sound)
    autoPhase("sound off")
  elseif phase == "sound off" then
    press(menu.Form("MainMenu").mLuaTable.sound)
    autoPhase("sound on")
  elseif phase == "sound on" then
    press(menu.Form("MainMenu").mLuaTable.level)
    autoPhase("level")
  elseif phase == "level" then
    -- Round the level table and back: the scripted edit's drag is laid out for level 1.
    press(menu.Form("MainMenu").mLuaTable.level)
    autoPhase("level again")
  elseif phase == "level again" then
    press(menu.Form("MainMenu").mLuaTable.start)
    autoPhase("started")
  elseif phase == "started" then
    if state == "done" then
      -- Nothing to fight: the run ends as the main script ends it without the menu.
      print("menu: no battle, the self-played run stops here")
      menu.playing = false
      autoPhase("quit")
      return
    end
    local form = shownForm("BattleForm")
    if form == nil or not menu.battle.IsEditDone() then return end
    press(form.fight)
    autoPhase("fighting")
  elseif phase == "fighting" then
    local name = menu.Form("CombatWin") ~= nil and "CombatWin" or "CombatLose"
    local form = shownForm(name)
    local win = name == "CombatWin" and form or nil
    local lose = name == "CombatLose" and form or nil
    if win ~= nil then
      press(win.double)
      autoPhase("video")
    elseif lose ~= nil then
      press(lose.back)
      autoPhase("back")
    end
  elseif phase == "video" then
    local win = menu.Form("CombatWin")
    if win == nil then return end
    -- The development video takes its load and show time; the reward comes at its close. A
    -- video not ready yet is asked for again each second, for a while.
    if win.mLuaTable.doubled or auto.frames > VIDEO_FRAMES then
      press(win.mLuaTable.back)
      autoPhase("back")
    elseif auto.frames % 60 == 0 and not win.mLuaTable.showing then
      press(win.mLuaTable.double)
    end
  elseif phase == "back" then
    if menu.Form("MainMenu") ~= nil then autoPhase("menu") end
  end
end

--- Once a frame from the main script: opens the menu when its time has come, then runs the
--- flow and, without a player, plays it.
local lastPlayTime = nil
function menu.Update(playTime)
  local dt = lastPlayTime ~= nil and playTime - lastPlayTime or 0
  lastPlayTime = playTime
  if state == "waiting" then
    if playTime < menu.OPEN_SECONDS then return end
    menu.playing = menu.autoplay
    local _, why = menu.Battle()
    if why ~= nil then print("menu: playing without a battle: " .. why) end
    menu.OpenMain()
    return
  end
  step(dt)
  if menu.autoplay and auto.phase ~= "quit" then autoplay() end
end

return menu
