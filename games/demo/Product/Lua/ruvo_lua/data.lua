-- The demo's data tables and the two lookups through which the host's battle reads them:
-- DATA.Get(name, index) is row `index` of the data table `name`, or nil when there is no such
-- row; DATA.GetGlobal(index) is row `index` of the global values, or nil.
local tables = {
  team = require("ruvo_lua.data.team"),
  hero = require("ruvo_lua.data.hero"),
  passlevel = require("ruvo_lua.data.passlevel"),
}
local global = require("ruvo_lua.data.global")

local DATA = {}

function DATA.Get(name, index)
  local t = tables[name]
  -- A table name is the host's or a script's spelling mistake, not missing data.
  if t == nil then error("DATA.Get: there is no data table " .. tostring(name), 2) end
  return t[index]
end

function DATA.GetGlobal(index)
  return global[index]
end

return DATA
