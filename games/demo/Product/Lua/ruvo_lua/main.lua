-- Main script of the Ruvo demo game. The host runs it once, then calls the globals below.
local about = require("ruvo_lua.about")

function ClientInit()
  print(about.Describe())
  print("script host: main at " .. about.Where())
  Ruvo.Game.Quit()
end
