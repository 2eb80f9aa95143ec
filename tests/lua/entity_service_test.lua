-- The entity service as scripts see it: the start scene's groups, the queries, and hides of
-- ids that are not shown refused without an error.
local Game = Ruvo.Game
local eq = require("test_helpers").eq

local entity = Game.Entity
assert(entity ~= nil, "Game.Entity")
eq(entity.EntityGroupCount, 4, "entity groups")
for _, name in ipairs({"Default", "LuaEntity", "Unit", "Effect"}) do
  eq(entity:HasEntityGroup(name), true, "group " .. name)
  local group = entity:GetEntityGroup(name)
  eq(group.Name, name, "group name")
  eq(group.EntityCount + group.LoadingEntityCount + group.PooledInstanceCount, 0, "an empty group")
  assert(group.InstanceCapacity > 0, "group " .. name .. " keeps instances")
end
eq(entity:GetEntityGroup("NoSuchGroup"), nil, "an unknown group")
eq(entity.EntityCount, 0, "no entity shown")
eq(entity:HasEntity(-1), false, "an unknown id is not shown")
eq(entity:IsLoadingEntity(-1), false, "nor loading")
eq(entity:GetEntity(-1), nil, "and has no logic")
eq(entity:HideEntity(-1), false, "hiding an unknown id is refused")

Game.Quit()
