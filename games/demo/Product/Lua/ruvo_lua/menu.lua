-- The demo's one script form: once the world's steps are done, the main menu opens in its own
-- UI group, shows itself and closes again (its script is game_lua/UI/MainMenu/MainMenu).
local Game = Ruvo.Game

local menu = {}

local OPEN_SECONDS = 1.6
local FORM = "Assets/BundleResources/UI/Forms/MainMenu.prefab"
local GROUP = "Menu"

local opened = false

function menu.Update(playTime)
  if opened or playTime < OPEN_SECONDS then return end
  opened = true
  if not Game.UI:HasUIGroup(GROUP) then Game.UI:AddUIGroup(GROUP, 1) end
  local serial = Ruvo.UIExtension.Open(FORM, GROUP)
  print(string.format("main menu: opening as form %d", serial))
end

return menu
