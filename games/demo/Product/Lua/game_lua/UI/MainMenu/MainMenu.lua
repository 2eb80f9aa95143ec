-- The demo's main menu form. The UI-form manager makes a form object with New at every
-- opening and calls its C* functions; the form fades in as it opens, stays a moment once it
-- is fully shown, then closes itself with its fading close.
local MainMenu = {}
MainMenu.__index = MainMenu

-- Frames the menu stays fully shown before it closes itself.
local SHOWN_FRAMES = 15

function MainMenu.New(logic)
  return setmetatable({ shownFrames = nil }, MainMenu)
end

function MainMenu:CInit(logic)
  self.title = logic:GetControl("GameObject", "Title")
  self.start = logic:GetControl("GameObject", "Start")
end

function MainMenu:CPreOpen(args)
  print(string.format("main menu: opened as form %d (%s), with %s and %s",
                      self.Controller.SerialId, self.Controller.UIName, self.title.name,
                      self.start.name))
  self.Controller:FadeIn(true)
end

function MainMenu:CDepthChanged()
  print(string.format("main menu: sorted at depth %d", self.Controller.Depth))
end

function MainMenu:OnOpenFadeDone()
  print("main menu: faded in")
  self.shownFrames = 0
end

function MainMenu:OnUpdate()
  if self.shownFrames == nil then return end
  self.shownFrames = self.shownFrames + 1
  if self.shownFrames == SHOWN_FRAMES then
    print("main menu: closing")
    self.Controller:Close()
  end
end

function MainMenu:CClose(isShutdown)
  print("main menu: closed" .. (isShutdown and " (shutdown)" or ""))
end

return MainMenu
