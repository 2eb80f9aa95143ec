-- World-anchored UI items as scripts drive them: a pool of floating numbers made from a template,
-- each moving up with ScreenScreenTowards in its per-frame "OnCo" until it arrives; three that
-- arrive in the same frame are hidden by one Update; hidden items are reused; bad tables and a
-- destroyed pool are refused.
local E = Ruvo.Engine
local timer = Ruvo.Game.Timer

local check = require("test_helpers")
local eq, fails = check.eq, check.fails

local layer = E.Prefab.Instantiate([[{
  "name": "Numbers", "rectTransform": {"sizeDelta": [800, 600]},
  "children": [{"name": "Number", "active": false, "rectTransform": {"sizeDelta": [40, 20]}}]
}]], nil)
local template = layer.transform:Find("Number").gameObject

local pool = Ruvo.UIItemPool("numbers", template, 5)
pool.Parent = layer.transform
eq(pool.mPoolCapacity, 5, "the capacity")
eq(pool.mTemplate, template, "the template")

local resets = {}
local function floating(name, speed)
  return {
    name = name, frames = 0, refreshes = 0,
    OnInit = function(self) self.this.RectTransform.anchoredPosition = { x = 0, y = 0 } end,
    OnRefresh = function(self) self.refreshes = self.refreshes + 1 end,
    OnCo = function(self)
      self.frames = self.frames + 1
      if self.this:ScreenScreenTowards(speed, 0, 30, 0) then self.this.Finished = true end
    end,
    OnReset = function(self) resets[#resets + 1] = self.name end,
  }
end

-- Bad tables are refused before an item is taken.
fails("the table is nil", pool.ShowItem, pool, nil)
fails("expected a script table", pool.ShowItem, pool, 42)
fails("expected a script table", pool.ShowItem, pool, "text")

-- Three numbers at 600 pixels a second cover the 30 pixels in three frames (10 a frame).
local first = { floating("a", 600), floating("b", 600), floating("c", 600) }
for _, t in ipairs(first) do pool:ShowItem(t) end
local items = {}
for _, t in ipairs(first) do
  items[t.this] = true
  eq(t.this.Parent, layer.transform, "the item is placed in the pool's parent")
  eq(t.frames, 1, "OnCo runs once inside ShowItem")
end

local second
local frame = 0
timer:AddUnscaled(0, 0, function()
  frame = frame + 1
  if frame == 3 then
    -- Each third OnCo (last frame's) arrived and set Finished: they are still shown.
    for _, t in ipairs(first) do
      eq(t.this.Finished, true, t.name .. " arrived")
      eq(t.frames, 3, t.name .. " moved in three frames")
      eq(t.this.RectTransform.anchoredPosition.y, 30, t.name .. " at its target")
    end
    eq(#resets, 0, "nothing hidden before the next Update")
  end
  pool:Update()
  if frame == 3 then
    eq(table.concat(resets, ","), "c,b,a", "one Update hides all three, last first")
    for _, t in ipairs(first) do
      eq(t.refreshes, 4, t.name .. ": at ShowItem and at each of three Updates")
      eq(t.this.Finished, false, t.name .. " is free again")
    end
  elseif frame == 4 then
    -- Hidden items are reused: no new object is made.
    second = { floating("d", 60), floating("e", 60) }
    for _, t in ipairs(second) do
      pool:ShowItem(t)
      eq(items[t.this], true, t.name .. " reuses a hidden item")
    end
  elseif frame == 6 then
    resets = {}
    pool:Destroy()
    eq(table.concat(resets, ","), "d,e", "Destroy resets the shown items")
    eq(pool.mTemplate, nil, "Destroy clears the template")
    eq(pool.mPoolCapacity, 1, "and sets the capacity to 1")
    fails("destroyed", pool.ShowItem, pool, floating("f", 1))
    E.GameObject.Destroy(layer)
    Ruvo.Game.Quit()
  end
  return 1
end)
