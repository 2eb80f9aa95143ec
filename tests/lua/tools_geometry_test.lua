-- The scene, placement and geometry helpers of the utility library as scripts see them:
-- objects given as the object or its transform, out values returned after the result, ray
-- casts calling back, and the errors of missing objects.
local T = Ruvo.Tools
local E = Ruvo.Engine

local check = require("test_helpers")
local eq, fails = check.eq, check.fails

local function near(got, want, what)
  if math.abs(got - want) > 1e-3 then
    error(string.format("%s: got %s, want %s", what, tostring(got), tostring(want)), 2)
  end
end

local canvas = E.Prefab.Instantiate([[{
  "name": "Canvas",
  "children": [
    { "name": "Panel", "children": [ { "name": "Button", "rectTransform": {} } ] },
    { "name": "Button" }
  ]
}]], nil)
local panelObject = canvas.transform:Find("Panel").gameObject
local panel = panelObject.transform
local button = T.DFSFindObject(canvas, "Button")
eq(button.transform.parent, panel, "the first Button met is the one under Panel")
eq(T.GetGameObject("Button", canvas.transform, true), button, "GetGameObject")
eq(T.GetRootPathName(button), "/Button/Panel/Canvas", "GetRootPathName")
eq(T.DFSFindObject(canvas, "Nowhere"), nil, "a miss is nil")

T.SetLayer(canvas, 5)
eq(button.layer, 5, "SetLayer reaches the descendants")
T.SetGameObjectLayerRecursively(panel, 0)
eq(button.layer, 0, "SetGameObjectLayerRecursively")
eq(canvas.layer, 5, "and leaves the ancestors")

-- Placement, with the object or its transform.
T.SetPosition(panel, 1, 2, 3, false)
T.AddPosition(panelObject, 1, 0, 0, true)
eq(panel.localPosition.x, 2, "AddPosition")
T.SetEuler(panel, 0, 90, 0, false)
near(panel.localEulerAngles.y, 90, "SetEuler")
T.SetScale(panel, 2, 2, 2)
T.ResetTransform(panel, true, false, true)
near(panel.localEulerAngles.y, 0, "ResetTransform resets the rotation")
eq(panel.localScale.x, 2, "and keeps the scale")
T.SetAnchorPosition(button, 10, 20)
T.AddAnchorPosition(button, 1, 1)
eq(button.transform.anchoredPosition.x, 11, "AddAnchorPosition")
T.SetSizeDelta(button, 50, 40)
eq(button.transform.sizeDelta.y, 40, "SetSizeDelta")
fails("has no UI rectangle", T.SetPivot, panel, 0, 0)
T.SetParent(button, true, false, false, false)
eq(button.transform.parent, nil, "SetParent to the root")
T.SetParent(button, panel, false, false, false)
eq(button.transform.parent, panel, "SetParent under a parent")
T.SetParent(button, nil, false, false, false)
eq(button.transform.parent, nil, "SetParent under nil is the root")
T.SetParent(button.transform, panelObject, true, true, true)
eq(button.transform.parent, panel, "SetParent with a transform and an object")

-- Missing objects are errors; a wrong kind of value names what was expected.
fails("missing", T.SetPosition, nil, 0, 0, 0, true)
fails("missing", T.GetRootPathName, nil)
fails("GameObject, a Transform or nil", T.SetLayer, "Canvas", 1)

-- Geometry with out values after the result.
near(T.GetNormalizedAngle(-90), 270, "GetNormalizedAngle")
near(T.AngleSignedInPlane(1, 0, 0, 1), -90, "AngleSignedInPlane")
near(T.Angle({ x = 1, y = 0 }, { x = 0, y = 1 }), 90, "Angle")
local e = T.GetRelativePositionOfEllipse(2, 1, 90)
near(e.x, 0, "ellipse x")
near(e.y, 1, "ellipse y")
local ok, p = T.LineIntersectionPoint({ x = 0, y = 0 }, { x = 2, y = 2 }, { x = 0, y = 2 },
                                      { x = 2, y = 0 })
eq(ok, true, "crossing lines")
near(p.x, 1, "crossing x")
ok, p = T.LineIntersectionPoint({ x = 0, y = 0 }, { x = 1, y = 1 }, { x = 0, y = 1 },
                                { x = 1, y = 2 })
eq(ok, false, "parallel lines")
eq(p.x + p.y, 0, "parallel lines give (0, 0)")
local fan = T.GetSmartNpcPoints({ x = 1, y = 0, z = 0 }, 3, { x = 0, y = 0, z = 0 }, 90, 1)
eq(#fan, 3, "three points")
near(fan[1].y, -1, "the first point turned by -90 degrees")
near(fan[3].y, 1, "the last one by +90")
eq(#T.GetSmartNpcPoints({ x = 1, y = 0, z = 0 }, 0, { x = 0, y = 0, z = 0 }, 10, 1), 0,
   "no points")
eq(#T.GetParallelPoints({ x = 0, y = 0, z = 0 }, { x = 1, y = 0, z = 0 }, 4, 1), 4, "a row")
local arrived, fx, fy, fz = T.V3_MoveTowards(0, 0, 0, 1, 3, 4, 0, 0.01)
eq(arrived, false, "V3_MoveTowards on the way")
near(fx, 0.6, "fx")
near(fy, 0.8, "fy")
near(fz, 0, "fz")

-- Movement.
local body = E.Prefab.Instantiate('{"name": "Body"}', nil)
eq(T.MoveTowards(body, 1, 0, 0, 10, 0.01), false, "MoveTowards a step")
near(body.transform.position.z, 1, "moved by the step")
T.RotateUpAround(body, 0, 0, 0, 90)
near(body.transform.position.x, 1, "RotateUpAround turns +z to +x")

-- Ray casts call back with the hit; a mask selects layers.
local target = E.Prefab.Instantiate([[{"name": "Target", "layer": 8,
  "transform": {"position": [0, 0, 300]}, "components": [{"type": "BoxCollider"}]}]], nil)
local ray = E.Ray({ x = 0, y = 0, z = 0 }, { x = 0, y = 0, z = 1 })
local hitName
eq(T.PhysicsRaycast(ray, function(hit) hitName = hit.collider.name end), true, "a hit")
eq(hitName, "Target", "the callback gets the hit")
eq(T.PhysicsRaycastMask(ray, 1 << 8, nil), true, "the mask selects the target's layer")
eq(T.PhysicsRaycastMask(ray, 1 << 9, nil), false, "another layer misses")
E.GameObject.Destroy(target)

-- No event system in this scene's pointer path: nothing under the pointer.
eq(T.IsPointerOverUIObject(), false, "IsPointerOverUIObject")

-- The scene objects scripts hold: found by name, copied, and dead once destroyed.
eq(E.GameObject.Find("Canvas"), canvas, "GameObject.Find")
local copy = E.GameObject.Instantiate(canvas, nil)
eq(copy.transform.childCount, canvas.transform.childCount, "a copy of the whole tree")
eq(copy.transform:Find("Panel/Button").gameObject.layer, 0, "with the values as they are")
E.GameObject.Destroy(copy)
fails("expected", E.Prefab.Instantiate, '{"name": 3}', nil)
fails("nil", E.GameObject.Instantiate, nil, nil)

T.DestroyGameObjectChildren(canvas)
eq(canvas.transform.childCount, 0, "children detached at once")
E.GameObject.Destroy(canvas)
E.GameObject.Destroy(body)

-- A destroyed object is refused once the end of a frame has removed it.
local ticks = 0
Ruvo.Game.Timer:AddUnscaled(0, 0, function()
  ticks = ticks + 1
  if ticks < 3 then return 1 end
  fails("destroyed", function() return canvas.name end)
  fails("destroyed", T.SetLayer, body, 1)
  Ruvo.Game.Quit()
end)
