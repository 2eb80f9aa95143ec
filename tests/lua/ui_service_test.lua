-- The UI-form manager and the object-pool service as scripts see them: groups with depths,
-- openings that return their serial id at once and land in a later frame, failures that
-- leave nothing open, and refused closes without an error.
local Game = Ruvo.Game
local eq = require("test_helpers").eq

local ui = Game.UI
assert(ui ~= nil, "Game.UI")
assert(Game.ObjectPool ~= nil, "Game.ObjectPool")
eq(Game.ObjectPool.Count, 0, "no object pool yet")

eq(ui:AddUIGroup("Test", 3), true, "a new group")
eq(ui:AddUIGroup("Test"), false, "a taken name is refused")
local group = ui:GetUIGroup("Test")
eq(group.Name, "Test", "group name")
eq(group.Depth, 3, "group depth")
group.Depth = 4
eq(group.Depth, 4, "depth set")
eq(group.UIFormCount, 0, "an empty group")
eq(group.CurrentUIForm, nil, "without a top form")
eq(ui:HasUIGroup("Nope"), false, "an unknown group")

local missing = ui:OpenUIForm("Assets/UI/NoSuchForm.prefab", "Test", { answer = 42 })
eq(type(missing), "number", "a serial id at once")
eq(ui:IsLoadingUIForm(missing), true, "loading")
eq(ui:IsLoadingUIForm("Assets/UI/NoSuchForm.prefab"), true, "loading by asset")
local lost = ui:OpenUIForm("Assets/UI/NoSuchForm.prefab", "Nope")
eq(lost, missing + 1, "serial ids count up")
eq(ui:IsLoadingUIForm(lost), false, "an unknown group fails at once")
eq(ui:CloseUIForm(424242), false, "closing an unknown serial is refused")

local polls = 0
Game.Timer:Add(0, 0, function()
  polls = polls + 1
  if ui:IsLoadingUIForm(missing) and polls < 100 then return 1 end
  eq(ui:IsLoadingUIForm(missing), false, "the load ended")
  eq(ui:HasUIForm(missing), false, "a missing asset opens nothing")
  eq(ui:GetUIForm(missing), nil, "and has no form")
  eq(group.UIFormCount, 0, "the group stays empty")
  Game.Quit()
  return 0
end)
