-- Pointer input fed by a script reaches a form's button through the event system, as a player's
-- press and release would: a press and release on the button clicks it once, a release away
-- from the pressed button does not, and a bad button number is refused.
local check = require("test_helpers")
local eq, fails = check.eq, check.fails
local Game, U, Input = Ruvo.Game, Ruvo.UIExtension, Ruvo.Engine.Input
local FORM = "Assets/BundleResources/UI/Forms/ScriptForm.prefab"

ScriptFormLog = {}
fails("not one of 0", Input.Press, 1, 1, 7)

local ready = false
Game.Resource:InitResources(function() ready = true end)

local stage, frames, serial, clicks, at, go = "init", 0, nil, 0, nil, nil
Game.Timer:Add(0, 0, function()
  frames = frames + 1
  if frames > 600 then error("stuck at stage " .. stage) end
  if stage == "init" then
    if not ready then return 1 end
    Game.UI:AddUIGroup("Menu", 1)
    serial = U.Open(FORM, "Menu", nil)
    stage = "opening"
  elseif stage == "opening" then
    local form = Game.UI:GetUIForm(serial)
    if form == nil then return 1 end
    go = form.mLuaTable.go
    go:AddClickListener(function() clicks = clicks + 1 end)
    stage = "laid out"  -- the form's canvas takes the screen's rectangle at the frame's end
  elseif stage == "laid out" then
    at = go.transform.position  -- an overlay canvas: screen points are its world points
    eq(at.x > 0 and at.y > 0, true, "the button sits inside the screen")
    Input.Press(at.x, at.y)
    stage = "pressed"
  elseif stage == "pressed" then
    eq(Input.GetMouseButtonDown(0), true, "the press was applied this frame")
    eq(Input.mousePosition.x, at.x, "the pointer is where it was pressed")
    eq(Ruvo.Tools.IsPointerOverUIObject(), true, "over the button")
    Input.Release(at.x, at.y)
    stage = "released"
  elseif stage == "released" then
    eq(clicks, 1, "press and release on the button click it")
    Input.Press(at.x, at.y)
    stage = "pressed again"
  elseif stage == "pressed again" then
    Input.Release(at.x + 500, at.y + 500)
    stage = "released away"
  elseif stage == "released away" then
    eq(clicks, 1, "a release away from the button does not click")
    Ruvo.Game.Quit()
    return -1
  end
  return 1
end)
