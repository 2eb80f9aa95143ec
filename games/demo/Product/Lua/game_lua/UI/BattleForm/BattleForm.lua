-- The battle's form: the armies' counts, the fight button, and a floating number at every hit,
-- shown from a pool of items over the point of the world that was hit.
local menu = require("ruvo_lua.menu")

local BattleForm = {}
BattleForm.__index = BattleForm

local POOL_CAPACITY = 16
-- A number rises this far (UI units) at this speed (units a second), then goes back to the pool.
local RISE = 40
local RISE_SPEED = 80

function BattleForm.New(logic)
  return setmetatable({}, BattleForm)
end

function BattleForm:CInit(logic)
  self.logic = logic
  self.fight = logic:GetControl("Button", "Fight")
  self.playerCount = logic:GetControl("Text", "PlayerCount")
  self.enemyCount = logic:GetControl("Text", "EnemyCount")
  self.numbers = logic:GetControl("Transform", "Numbers")
  self.template = logic:GetControl("GameObject", "Numbers/Number")
  self.fight:AddClickListener(function() menu.Fight() end)
end

-- A floating number: placed over the world point at its start, rising until it has risen.
local function damageNumber(form, x, y, z, damage)
  local item = { damage = damage }
  function item:OnInit()
    local text = form.logic:GetControl("Text", "Value", self.this.RectTransform, true)
    text.text = tostring(damage)
    local ok, px, py = false, 0, 0
    local camera = Ruvo.Game.GameData.Camera
    if camera ~= nil then
      ok, px, py = self.this:SetScreenPointByWorld(x, y, z)
      if not ok then
        -- The item places itself through the UI camera, which an overlay form does not use:
        -- the same point is found again with the overlay's screen.
        local rect = self.this.RectTransform
        ok, px, py = Ruvo.Tools.WorldToUILocalPoint(x, y, z, camera, nil, rect.parent)
        if ok then rect.localPosition = { x = px, y = py, z = 0 } end
      end
      -- A point behind the camera has no place on the screen: the number ends at once.
      if not ok then self.this.Finished = true end
    else
      -- Without a world camera there is no point to follow: the number rises from the middle.
      if not form.warnedNoCamera then
        form.warnedNoCamera = true
        print("battle form: no world camera, damage numbers rise from the middle")
      end
      self.this.RectTransform.anchoredPosition = { x = 0, y = 0 }
    end
    self.placed = ok
    self.targetX, self.targetY = px, py + RISE
  end
  function item:OnCo()
    if self.this.Finished then return end
    if self.this:ScreenScreenTowards(RISE_SPEED, self.targetX, self.targetY, 0) then
      self.this.Finished = true
    end
  end
  return item
end

function BattleForm:CPreOpen(args)
  self.hits = 0
  self.pool = Ruvo.UIItemPool("DamageNumbers" .. self.Controller.SerialId, self.template,
                              POOL_CAPACITY)
  self.pool.Parent = self.numbers
  local battle = menu.battle
  if battle ~= nil then
    battle.OnHit = function(x, y, z, damage)
      self.hits = self.hits + 1
      self.lastNumber = damageNumber(self, x, y, z, damage)
      self.pool:ShowItem(self.lastNumber)
    end
  end
  self:Refresh()
end

function BattleForm:Refresh()
  local battle = menu.battle
  if battle == nil then return end
  local player, enemy = battle.ArmyCounts()
  self.playerCount.text = tostring(player)
  self.enemyCount.text = tostring(enemy)
end

function BattleForm:OnUpdate()
  self:Refresh()
  if self.pool ~= nil then self.pool:Update() end
end

function BattleForm:CClose(isShutdown)
  if menu.battle ~= nil then menu.battle.OnHit = nil end
  if self.pool ~= nil then
    self.pool:Destroy()
    self.pool = nil
  end
  print(string.format("battle form: closed after %d hits", self.hits))
end

return BattleForm
