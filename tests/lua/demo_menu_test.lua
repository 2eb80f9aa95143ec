-- The demo's menus pressed through the pointer input as a player would, on a stand-in battle:
-- the main menu's switches apply and store the level, the sound and the language; its start
-- button starts the chosen level; the battle form's fight button starts the fight, its counts
-- follow the armies and every hit floats a number; the victory and the defeat forms lead back
-- to the main menu and end the battle.
local check = require("test_helpers")
local eq = check.eq
local Game, Input, Sound = Ruvo.Game, Ruvo.Engine.Input, Ruvo.SoundExtension
local Setting = Ruvo.Constant.Setting

DATA = require("ruvo_lua.data")  -- the level control reads the levels through it
local battle = require("fake_battle")
package.loaded["ruvo_lua.battle"] = battle
local menu = require("ruvo_lua.menu")
menu.autoplay = false
eq(RUVO_DEMO_AUTOBATTLE, false, "the main script's own battle stays off")

-- A stored level the level table no longer has, or a language the host does not know, is
-- not taken.
Game.Setting:SetInt(menu.LEVEL_KEY, 99)
eq(menu.Level(), 1, "the first level instead of a missing one")
local languageBefore = menu.LanguageName()
check.fails("the host has no language Klingon", menu.SetLanguage, "Klingon")
eq(menu.LanguageName(), languageBefore, "the language is unchanged")

-- A known start: level 1, sound on, English.
Game.Setting:SetInt(menu.LEVEL_KEY, 1)
menu.SetSound(true)
menu.SetLanguage("English")

local ready = false
Game.Resource:InitResources(function() ready = true end)

-- The steps run in order, one a frame until each returns true; a press is released next frame.
local pressedAt
local function press(button)
  pressedAt = button.transform.position
  Input.Press(pressedAt.x, pressedAt.y)
end

local function shown(name)
  local form = menu.Form(name)
  return form ~= nil and form.mLuaTable or nil
end

-- The main script's clock, as menu.Update sees it: one frame a call.
local clock = 0
local function tick()
  clock = clock + 1 / 60
  menu.Update(menu.OPEN_SECONDS + clock)
end

local main, battleForm
local steps = {
  function() return ready end,
  function() tick() return true end,
  function() main = shown("MainMenu") return main ~= nil end,
  function() return true end,  -- laid out at the end of the frame it was shown in
  function()
    eq(main.levelLabel.text .. "|" .. main.soundLabel.text .. "|" .. main.languageLabel.text,
       "Level 1|Sound: on|Language: English", "the labels show the settings")
    press(main.level)
    return true
  end,
  function()
    eq(Game.Setting:GetInt(menu.LEVEL_KEY, 0), 2, "the next level is stored")
    eq(main.levelLabel.text, "Level 2", "and shown")
    press(main.sound)
    return true
  end,
  function()
    -- Stored under the keys the next start reads.
    local keys = { Music = Setting.MusicMuted, Sound = Setting.SoundMuted,
                   UISound = Setting.UISoundMuted }
    for group, key in pairs(keys) do
      eq(Sound.IsMuted(group), true, group .. " muted")
      eq(Game.Setting:GetBool(key, false), true, group .. "'s flag stored")
    end
    eq(main.soundLabel.text, "Sound: off", "shown off")
    press(main.sound)
    return true
  end,
  function()
    eq(Sound.IsMuted("Music") or Sound.IsMuted("UISound"), false, "on again")
    eq(Game.Setting:GetBool(Setting.SoundMuted, true), false, "stored on again")
    press(main.language)
    return true
  end,
  function()
    eq(menu.LanguageName(), "ChineseSimplified", "the language applied")
    eq(Game.Setting:GetString(Setting.Language, ""), "ChineseSimplified", "and stored")
    eq(main.languageLabel.text, "Language: ChineseSimplified", "and shown")
    press(main.language)
    return true
  end,
  function()
    eq(Game.Setting:GetString(Setting.Language, ""), "English", "round to the first language")
    -- The fight button does nothing before there is a battle.
    eq(menu.Fight(), false, "no fight from the menu")
    press(main.start)
    return true
  end,
  function()
    eq(table.concat(battle.log, ","), "Start:2", "the chosen level starts")
    eq(menu.State(), "loading", "loading")
    return true
  end,
  function()
    tick()
    return menu.Form("BattleForm") ~= nil
  end,
  function()
    eq(Game.UI:HasUIForm(menu.FormAsset("MainMenu")), false, "the main menu is gone")
    battleForm = shown("BattleForm")
    eq(battleForm.playerCount.text .. ":" .. battleForm.enemyCount.text, "2:3", "the counts")
    return true
  end,
  function()
    tick()
    if not battle.IsEditDone() then return false end
    press(battleForm.fight)
    return true
  end,
  function()
    eq(table.concat(battle.log, ","), "Start:2,Edit,StartFight", "the fight started")
    tick()
    eq(battleForm.enemyCount.text, "3", "counts refresh at the form's update")
    return true
  end,
  function()
    eq(battleForm.enemyCount.text, "2", "one enemy army less")
    eq(battleForm.hits, 1, "a hit")
    local number = battleForm.lastNumber.this.RectTransform
    eq(number.gameObject.activeSelf, true, "a floating number from the pool")
    eq(number.parent, battleForm.numbers, "over the battle")
    eq(battleForm.lastNumber.placed, true, "over the world point hit")
    eq(battleForm.logic:GetControl("Text", "Value", number, true).text, "7", "the damage")
    return true
  end,
  function()
    tick()
    return menu.Form("CombatWin") ~= nil
  end,
  function()
    eq(battleForm.hits, 3, "a number for every hit")
    eq(menu.State(), "outcome", "the battle is over")
    local win = shown("CombatWin")
    eq(win.rewardText.text, "Reward: 20", "the reward of level 2")
    return true
  end,
  function()
    menu.coinsBefore = Game.Setting:GetInt(menu.COINS_KEY, 0)
    press(shown("CombatWin").back)
    return true
  end,
  function() return shown("MainMenu") ~= nil end,
  function()
    eq(battle.log[#battle.log], "Leave", "the battle is left")
    eq(menu.BackToMenu(), false, "a second press of back")
    eq(table.concat(battle.log, ","), "Start:2,Edit,StartFight,Open:CombatWin,Leave",
       "leaves the battle once")
    eq(Game.Setting:GetInt(menu.COINS_KEY, 0) - menu.coinsBefore, 20, "the reward banked")
    eq(Game.UI:HasUIForm(menu.FormAsset("BattleForm")), false, "the battle form is closed")
    eq(Game.UI:HasUIForm(menu.FormAsset("CombatWin")), false, "the victory form is closed")
    -- The other way out: a lost battle.
    battle.Reset("enemy")
    eq(menu.StartBattle(), true, "a second battle")
    return true
  end,
  function()
    tick()
    if menu.State() == "editing" and battle.IsEditDone() then eq(menu.Fight(), true, "fight") end
    tick()
    return menu.Form("CombatLose") ~= nil
  end,
  function() return true end,
  function() press(shown("CombatLose").back) return true end,
  function() return shown("MainMenu") ~= nil end,
  function()
    eq(table.concat(battle.log, ","), "Start:2,Edit,StartFight,Open:CombatLose,Leave",
       "lost, then left")
    eq(Game.UI:HasUIForm(menu.FormAsset("CombatLose")), false, "the defeat form is closed")
    eq(Game.Setting:GetInt(menu.COINS_KEY, 0) - menu.coinsBefore, 20, "a defeat banks nothing")
    Game.Quit()
    return true
  end,
}

local index, frames = 1, 0
Game.Timer:AddUnscaled(0, 0, function()
  frames = frames + 1
  if frames > 1200 then error("stuck at step " .. index) end
  if pressedAt ~= nil then
    Input.Release(pressedAt.x, pressedAt.y)
    pressedAt = nil
    return 1
  end
  if index > #steps then return 0 end
  if steps[index]() then index = index + 1 end
  return 1
end)
