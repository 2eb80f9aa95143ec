-- Who the demo is; a second module so that start-up exercises the module loader.
local about = {
  name = "Ruvo demo",
  tagline = "arrange, merge, battle",
}

function about.Describe()
  return string.format("%s: %s", about.name, about.tagline)
end

function about.Where()
  return Ruvo.Game.LuaPath .. "/ruvo_lua/main" .. Ruvo.Game.ABExt
end

return about
