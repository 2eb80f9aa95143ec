-- Entities, effects and battle models as scripts see them: ids, records, the wrapper's values
-- before loading, destroyed wrappers and effects, and the effect service. Nothing loads here
-- (the script command does not initialise the packaged resources): what needs a shown model
-- is covered by the host's own tests and the demo.
local check = require("test_helpers")
local eq, fails = check.eq, check.fails
local E = Ruvo.EntityExtension

eq(E.s_SerialId, 0, "no id before the first show")
eq(E.ShowEntity("Assets/BundleResources/Prefabs/None.prefab", {}), -1, "the first id")
eq(E.ShowEntity("Assets/BundleResources/Prefabs/None.prefab", "Unit", {}), -2, "group form")
eq(E.ShowEntity("Assets/BundleResources/Prefabs/None.prefab", 5, {}), -3, "priority form")
eq(E.ShowEntity("Assets/BundleResources/Prefabs/None.prefab", "Unit", 5, {}), -4, "both")
eq(E.s_SerialId, -4, "the counter")

-- A record's defaults, and Clear restoring them.
local cfg = Ruvo.CEntity.Config()
eq(cfg.Asset, "", "no asset")
eq(cfg.Priority, 0, "priority")
eq(cfg.Scale.x + cfg.Scale.y + cfg.Scale.z, 3, "unit scale")
cfg.Asset, cfg.Group, cfg.Priority, cfg.Pos = "Box", "Unit", 9, {x = 1, y = 2, z = 3}
cfg:Clear()
eq(cfg.Group, "", "group cleared")
eq(cfg.Priority + cfg.Pos.x, 0, "priority and position cleared")

-- A wrapper before its model has loaded.
cfg.Asset = "Box"
local parent = Ruvo.CombatLogic.NormalEntity.Create(cfg)
eq(parent:GetID(), -5, "wrappers share the counter")
eq(parent.mId, -5, "mId")
eq(parent:GetUnit(), nil, "no unit yet")
local c2 = Ruvo.CEntity.Config()
c2.Asset = "Box"
c2.parent = parent
eq(c2.parent, parent, "parent is kept")
local e = Ruvo.CEntity(c2)
eq(e:GetName(), "Box", "the asset name while loading")
e:SetName("Other")
eq(e:GetName(), "Box", "SetName waits for the instance")
eq(e:IsLoaded(), false, "not loaded")
eq(e:IsActive(), false, "not active")
eq(e:GetPosition(true).x, 0, "no position yet")
e:SetPosition({x = 4, y = 5, z = 6}, true)
e:SetEuler({x = 0, y = 90, z = 0}, false)
e:SetScale({x = 2, y = 2, z = 2})
eq(e.mCfg.Pos.x + e.mCfg.Euler.y + e.mCfg.Scale.z, 96, "stored in the record")
eq(e.mUnit, nil, "mUnit")
eq(e:GetGroup(), "", "an empty group reads empty")
e:OnInit()  -- the hooks are offered; the base ones do nothing
e:OnAttachTo()
e:OnHide()
eq(e:IsLoaded(), false, "OnHide forgets the unit")
fails("the logic is nil", e.OnShow, e, nil)
e:AttachParent(parent, "")  -- both loading: queued
e:DetachParent()
fails("the entity is nil", e.AttachParent, e, nil, "")
e:Destroy()
eq(e.mCfg, nil, "the record is gone")
eq(e:GetID(), -6, "GetID after Destroy")
eq(e:IsLoaded(), false, "IsLoaded after Destroy")
fails("CEntity -6 was destroyed", e.GetName, e)
fails("CEntity -6 was destroyed", e.Destroy, e)
fails("destroyed", function() return c2.Asset end)
parent:Destroy()
fails("an entity needs a Config", Ruvo.CEntity, nil)

-- Battle models before their show: requests do nothing.
local u = Ruvo.CombatLogic.Entity3DInstance(Ruvo.CEntity.Config())
u:PlayAnim("Idle", 0.5)
u:MoveDestPos({x = 1, y = 0, z = 0})
u:StopMove()
eq(u.mCurAnim, nil, "nothing played")
u:Destroy()
local leader = Ruvo.CombatLogic.Entity3D(Ruvo.CEntity.Config())
leader:PlayAnim("Idle")
leader:SetAnimTimeScale(2)
leader:Destroy()

-- Effects.
local effects = Ruvo.Game.Effect
assert(effects ~= nil, "Game.Effect")
local fcfg = Ruvo.Effect.EffConfig()
fcfg.Asset, fcfg.CustomDuration, fcfg.Name = "None", 2, "Spark"
local stops = 0
fcfg.OnStop = function() stops = stops + 1 end
local fx = effects:Create(fcfg)
eq(fx:GetGroup(), "Effect", "Create sets the group")
eq(fx.mEffCfg.Name, "Spark", "the record")
eq(effects.Count, 1, "listed")
effects:PauseAll()
eq(fx.mPause, true, "paused")
effects:ResumeAll()
eq(fx.mPause, false, "resumed")
fails("the effect is nil", effects.Delete, effects, nil, true)
effects:Delete(fx, true)
eq(fx.mIsDelete, true, "ends at the next tick")
local kept = effects:Create(Ruvo.Effect.EffConfig())

Ruvo.Game.Timer:Add(50, 0, function()
  eq(stops, 1, "OnStop once")
  eq(effects.Count, 1, "the deleted effect is gone")
  fails("destroyed", fx.GetID, fx)
  effects:Clear()
  eq(effects.Count, 0, "cleared")
  fails("destroyed", kept.GetID, kept)
  Ruvo.Game.Quit()
end)
