-- The demo's world: a soldier that walks to a point (running, then idle once there), a hit
-- effect that ends by itself, and a script entity (an arrow) that lives half a second.
local Game = Ruvo.Game
local CombatLogic = Ruvo.CombatLogic

local world = {}

local TARGET = { x = 3, y = 0, z = 0 }
local ARROW_SECONDS = 0.5

local soldier
local arrived = false
local clock = 0
local arrow = { id = nil, shownAt = nil, hidden = false }

function arrow:OnShow(logic)
  self.shownAt = clock
  print(string.format("script entity %d: shown (%s)", logic.Id, logic.EntityAssetName))
end

function arrow:AfterShow()
  print(string.format("script entity %d: after show, its logic at _c", self._c.Id))
end

function arrow:OnHide()
  print(string.format("script entity %d: hidden", self.id))
end

local function showSoldier()
  local cfg = Ruvo.CEntity.Config()
  cfg.Asset = "Units/Soldier"
  cfg.Group = "Unit"
  cfg.Pos = { x = 0, y = 0, z = 0 }
  cfg.OnCreate = function()
    print(string.format("unit %d: shown as %s, walking to (%d, %d)", soldier:GetID(),
                        soldier:GetName(), TARGET.x, TARGET.z))
    soldier:SetNavActive(true)
    soldier:MoveDestPos(TARGET)
    soldier:PlayAnim("Run")
    print(string.format("unit %d: playing %s", soldier:GetID(), soldier.mCurAnim))
  end
  soldier = CombatLogic.Entity3DInstance(cfg)
end

local function showEffect()
  local cfg = Ruvo.Effect.EffConfig()
  cfg.Asset = "Effects/Hit"
  cfg.Pos = TARGET
  local started = clock
  local eff
  cfg.OnCreate = function()
    print(string.format("effect %d: shown at (%d, %d)", eff:GetID(), TARGET.x, TARGET.z))
  end
  cfg.OnStop = function()
    print(string.format("effect: Hit ended by itself after %.2f s", clock - started))
  end
  eff = Game.Effect:Create(cfg)
end

function world.Enter()
  showSoldier()
  showEffect()
  arrow.id = Ruvo.EntityExtension.ShowEntity(
      "Assets/BundleResources/Prefabs/Effects/ArcherArrow.prefab", arrow)
end

function world.Update(elapseSeconds)
  clock = clock + elapseSeconds
  if soldier ~= nil and soldier:IsLoaded() and not arrived then
    local p = soldier:GetPosition(true)
    local dx, dz = TARGET.x - p.x, TARGET.z - p.z
    if dx * dx + dz * dz < 1e-4 then
      arrived = true
      soldier:PlayAnim("Idle")
      print(string.format("unit %d: arrived at (%.1f, %.1f) after %.2f s, playing %s",
                          soldier:GetID(), p.x, p.z, clock, soldier.mCurAnim))
    end
  end
  if arrow.shownAt ~= nil and not arrow.hidden and clock - arrow.shownAt >= ARROW_SECONDS then
    arrow.hidden = true
    Game.Entity:HideEntity(arrow.id)
  end
end

function world.Leave()
  if soldier ~= nil then
    soldier:Destroy()
    soldier = nil
    print("unit: destroyed")
  end
end

return world
