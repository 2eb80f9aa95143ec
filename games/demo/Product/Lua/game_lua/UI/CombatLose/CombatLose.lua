-- The defeat form: the outcome and the way back to the main menu.
local menu = require("ruvo_lua.menu")

local CombatLose = {}
CombatLose.__index = CombatLose

function CombatLose.New(logic)
  return setmetatable({}, CombatLose)
end

function CombatLose:CInit(logic)
  self.back = logic:GetControl("Button", "Back")
  self.back:AddClickListener(function() menu.BackToMenu() end)
end

function CombatLose:CPreOpen(args)
  print("defeat form: shown")
  self.Controller:FadeIn(true)
end

return CombatLose
