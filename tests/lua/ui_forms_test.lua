-- Script forms and UI asset loading as scripts see them: a form asset opened by name and group,
-- its table's callbacks in order with the opening's user data, the fade in, a smooth slider, the
-- fading close; then the load events of an asset and of a sprite out of an atlas.
local check = require("test_helpers")
local eq, fails = check.eq, check.fails
local Game, U, C = Ruvo.Game, Ruvo.UIExtension, Ruvo.LuaCallStatic
local FORM = "Assets/BundleResources/UI/Forms/ScriptForm.prefab"

eq(Ruvo.LuaUIFormLogic.DepthFactor, 100, "the form depth step")
eq(Ruvo.LuaGuiGroupHelper.DepthFactor, 10000, "the group depth step")
fails("has no '/'", U.LoadSpriteFromAtlas, "coin.png")
eq(SpriteAtlasLoader.Get() ~= nil, true, "the host's atlas loader")
local record = Ruvo.LoadAssetFailureEventArgs.Create("a", 2, "why", 7)
eq(record.Status + record.UserData, 9, "a record made by a script")
record:Clear()
eq(record.Status, 0, "cleared")
eq(record.UserData, nil, "no user data once cleared")

ScriptFormLog = {}
local events = {}
C.AddEvent(Ruvo.LoadAssetSuccessEventArgs.EventId, function(sender, e)
  events[#events + 1] = { kind = "asset", name = e.AssetName, data = e.UserData, sender = sender,
                          size = #e.Asset }
end)
C.AddEvent(Ruvo.LoadSpriteSuccessEventArgs.EventId, function(sender, e)
  events[#events + 1] = { kind = "sprite", name = e.SpriteName, atlas = e.AtlasName,
                          width = e.Sprite.width, atlasName = e.SpriteAtlas.name,
                          sender = sender }
end)

local ready = false
Game.Resource:InitResources(function() ready = true end)

local stage, frames, serial, form = "init", 0, nil, nil
local image = { tag = "image" }
Game.Timer:Add(0, 0, function()
  frames = frames + 1
  if frames > 600 then error("stuck at stage " .. stage) end
  if stage == "init" then
    if not ready then return 1 end
    eq(Game.UI:AddUIGroup("Menu", 1), true, "a group")
    serial = U.Open(FORM, "Menu", { level = 3 })
    stage = "opening"
  elseif stage == "opening" then
    form = Game.UI:GetUIForm(serial)
    if form == nil then return 1 end
    eq(form.UIName, "ScriptForm", "UIName")
    eq(form.UIPath, "game_lua/UI/ScriptForm/ScriptForm", "UIPath")
    eq(form.OriginalDepth, 5, "the authored order")
    eq(form.Depth, 10005, "group 1, first in it")
    eq(form.LastOnOpenArgs.level, 3, "the opening's user data")
    eq(form.mLuaTable.Controller, form, "Controller")
    eq(form.mLuaTable.madeBy, form, "New got the logic")
    eq(table.concat(ScriptFormLog, ";"), "CInit;CPreOpen:3;CDepthChanged:10005", "callbacks")
    local title, go = form.mLuaTable.title, form.mLuaTable.go
    eq(title.text, "Hello", "a text control as its class")
    title.text = "Bye"
    eq(title.text .. title.gameObject.name, "ByeTitle", "set through the component")
    eq(go.ScaleSize, 1.5, "a widget control as its own class")
    eq(go.interactable, true, "with its button's fields")
    local handle = go:AddClickListener(function() end)
    eq(go:RemoveClickListener(handle), true, "a click listener added and removed")
    form:StartTimedStep(U.SmoothValue(form.mLuaTable.bar, 1, 0.1))
    stage = "fading in"
  elseif stage == "fading in" then
    if ScriptFormLog[4] == nil then return 1 end
    eq(ScriptFormLog[4], "OnOpenFadeDone", "the fade in ended")
    eq(form.mLuaTable.bar.value, 1, "the slider moved")
    eq(form.mLuaTable.updates > 10, true, "updated every frame")
    form:Close()
    eq(Game.UI:HasUIForm(serial), true, "closing fades first")
    stage = "closing"
  elseif stage == "closing" then
    if Game.UI:HasUIForm(serial) then return 1 end
    eq(ScriptFormLog[#ScriptFormLog], "CClose:false", "closed after its fade")
    eq(form.mLuaTable, nil, "the form object is dropped")
    U.LoadAsset(FORM, "mine")
    U.LoadSpriteFromAtlas("Icons/Common/coin.png", image)
    stage = "loading"
  elseif stage == "loading" then
    if #events < 2 then return 1 end
    local a, s = events[1], events[2]
    if a.kind ~= "asset" then a, s = s, a end
    eq(a.kind .. a.name .. a.data, "asset" .. FORM .. "mine", "asset")
    eq(a.sender, nil, "no sender")
    eq(a.size > 0, true, "the asset's bytes")
    eq(s.kind .. s.name .. s.atlas, "spritecoinIcons/Common.spriteatlas", "sprite")
    eq(s.width .. s.atlasName, "32Common", "the sprite and its atlas")
    eq(s.sender, image, "the image is the sender")
    Game.Quit()
    return 0
  end
  return 1
end)
