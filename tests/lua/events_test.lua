-- Numbered events through the event pool, and the script service's own handler registry.
local Args = Ruvo.LuaSendEventArgs
local fails = require("test_helpers").fails
local seen, kept = {}, nil

local function onEvent(sender, e)
  assert(e.Id == Args.EventId, "the record names its event id")
  seen[#seen + 1] = e.EventType .. ":" .. tostring(e.UserData)
  if e.EventType == 1 then
    assert(sender == "me", "the sender arrives as given")
    kept = e
  elseif e.EventType == 2 then
    assert(seen[1] == "1:first", "events arrive in the order fired")
    assert(kept.EventType == -1 and kept.UserData == nil, "a released record is cleared")
    -- A record the script makes is its own, never the released one a handler still names.
    local mine = Args.Create(9, "mine")
    assert(mine ~= kept and mine.EventType == 9 and mine.UserData == "mine", "a fresh record")
    assert(kept.EventType == -1, "the kept record is not the script's new one")
    Ruvo.LuaCallStatic.RemoveEvent(Args.EventId, onEvent)
    Ruvo.LuaCallStatic.FireEvent(3, nil, "after removal")
  end
end

Ruvo.LuaCallStatic.AddEvent(Args.EventId, onEvent)
-- The pool refuses the same handler twice.
fails("already subscribed", Ruvo.LuaCallStatic.AddEvent, Args.EventId, onEvent)
Ruvo.LuaCallStatic.FireEvent(1, "me", "first")
Ruvo.LuaCallStatic.FireEvent(2, "me", "second")
assert(#seen == 0, "fired events are queued, not delivered at once")

-- A record the script makes goes back to the pool once dropped, letting go of its payload.
local payloads = setmetatable({}, { __mode = "k" })
for i = 1, 100 do
  local payload = {}
  payloads[payload] = true
  local r = Args.Create(i, payload)
  assert(r.EventType == i and r.UserData == payload)
end
collectgarbage()
collectgarbage()
assert(next(payloads) == nil, "dropped records release their payloads")

-- The script service's registry: one entry per handler, called in order with the user data.
local lua = Ruvo.Game.Lua
local calls = {}
local function a(data) calls[#calls + 1] = "a:" .. data end
local function b(data) calls[#calls + 1] = "b:" .. data end
lua:Subscribe(7, a)
lua:Subscribe(7, a)
lua:Subscribe(7, b)
lua:Fire(7, "x")
assert(table.concat(calls, ",") == "a:x,b:x", table.concat(calls, ","))
lua:UnSubscribe(7, a)
lua:UnSubscribe(7, a)  -- not subscribed any more: nothing happens
lua:Fire(7, "y")
assert(calls[3] == "b:y" and #calls == 3)

-- Two frames later every queued event has been delivered once; the removed handler saw no more.
local frames = 0
lua:Subscribe(99, function()
  assert(#seen == 2, "delivered at the next dispatch, and not after removal: " .. #seen)
  Ruvo.Game.Quit()
end)
Ruvo.LuaCallStatic.AddEvent(Args.EventId, function(_, e)
  if e.EventType == 3 then lua:Fire(99, nil) end
end)
