-- The demo's main menu: start a battle, choose its level, switch the sound and the language.
-- The switches store what they choose; the labels show what is chosen now.
local menu = require("ruvo_lua.menu")

local MainMenu = {}
MainMenu.__index = MainMenu

function MainMenu.New(logic)
  return setmetatable({}, MainMenu)
end

function MainMenu:CInit(logic)
  self.start = logic:GetControl("Button", "Start")
  self.level = logic:GetControl("Button", "Level")
  self.sound = logic:GetControl("Button", "Sound")
  self.language = logic:GetControl("Button", "Language")
  self.levelLabel = logic:GetControl("Text", "Level/Label")
  self.soundLabel = logic:GetControl("Text", "Sound/Label")
  self.languageLabel = logic:GetControl("Text", "Language/Label")
  self.start:AddClickListener(function() menu.StartBattle() end)
  self.level:AddClickListener(function()
    print(string.format("main menu: level %d chosen", menu.NextLevel()))
    self:Refresh()
  end)
  self.sound:AddClickListener(function()
    menu.SetSound(not menu.SoundOn())
    print("main menu: sound " .. (menu.SoundOn() and "on" or "off"))
    self:Refresh()
  end)
  self.language:AddClickListener(function()
    print("main menu: language " .. menu.NextLanguage())
    self:Refresh()
  end)
end

function MainMenu:Refresh()
  self.levelLabel.text = "Level " .. menu.Level()
  self.soundLabel.text = "Sound: " .. (menu.SoundOn() and "on" or "off")
  self.languageLabel.text = "Language: " .. menu.LanguageName()
end

function MainMenu:CPreOpen(args)
  self:Refresh()
  self.Controller:FadeIn(true)
end

function MainMenu:OnOpenFadeDone()
  print("main menu: shown")
end

return MainMenu
