-- The timer service as scripts see it: one-shot and repeating timers, deletion, the unscaled
-- clock while the game is stopped, DeleteAll, and bad calls. A driver on the unscaled clock
-- moves the test through its phases; the last timer quits the game.
local timer = Ruvo.Game.Timer
local base = Ruvo.Game.Base
assert(timer ~= nil, "Game.Timer is the timer service")

local check = require("test_helpers")
local eq, fails = check.eq, check.fails

-- Bad calls.
fails("handler is nil", timer.Add, timer, 0, 0, nil)
fails("bad argument 3", timer.Add, timer, 0, 0, "not a function")
fails("bad argument 1", timer.AddUnscaled, timer, 1.5, 0, function() end)
timer:Delete(424242)  -- not live: ignored
timer:DeleteUnscaled(-1)

-- A one-shot timer: a handler that returns nothing fires once, never during Add.
local oneShot = { calls = 0 }
oneShot.id = timer:Add(0, 0, function(sn)
  oneShot.calls = oneShot.calls + 1
  oneShot.sn = sn
end)
eq(oneShot.calls, 0, "a timer is not called during Add")

-- A repeating timer: its result is the next delay; 0 ends it.
local repeating = { calls = 0 }
repeating.id = timer:Add(20, 99, function(sn)
  repeating.calls = repeating.calls + 1
  assert(sn == repeating.id, "the handler gets its serial number")
  if repeating.calls < 4 then return 40 end
  return 0
end)

-- Deleted timers are never called, also when deleted by an earlier handler of the same tick.
local deletedCalled = false
local doomed = timer:Add(100, 0, function() deletedCalled = true end)
local lateVictim
timer:Add(60, 0, function() timer:Delete(lateVictim) end)  -- called first: placed first
lateVictim = timer:Add(60, 0, function() deletedCalled = true end)
eq(timer.Count, 5, "live timers of the scaled clock")
timer:Delete(doomed)
eq(timer.Count, 4, "a deleted timer is not counted")

-- The TimerHelper class: a clock of the script's own, empty.
local helper = Ruvo.TimerHelper()
eq(helper.Count, 0, "a new clock has no timers")
helper:del(1)
helper:release()
helper:init()
eq(helper.Count, 0, "a re-initialised clock has no timers")

local paused = { scaled = 0, unscaled = 0 }
local phase, ticks = "basics", 0
timer:AddUnscaled(0, 0, function()
  ticks = ticks + 1
  if phase == "basics" and ticks == 30 then
    eq(oneShot.calls, 1, "the one-shot timer fired once")
    eq(oneShot.sn, oneShot.id, "the one-shot handler got its serial number")
    eq(repeating.calls, 4, "the repeating timer fired until it returned 0")
    eq(deletedCalled, false, "deleted timers were never called")
    eq(timer.Count, 0, "finished timers are gone")
    eq(timer.UnscaledCount, 1, "only the driver is left on the unscaled clock")
    -- Stop the game: the scaled clock stops, the unscaled one goes on.
    base.GameSpeed = 0
    timer:Add(0, 0, function() paused.scaled = paused.scaled + 1 end)
    timer:AddUnscaled(0, 0, function() paused.unscaled = paused.unscaled + 1 end)
    phase, ticks = "paused", 0
  elseif phase == "paused" and ticks == 30 then
    eq(paused.unscaled, 1, "the unscaled clock runs while the game is stopped")
    eq(paused.scaled, 0, "the scaled clock stops with the game")
    eq(timer.mTimerCount, 1, "the waiting timer is counted")
    base.GameSpeed = 1
    phase, ticks = "resumed", 0
  elseif phase == "resumed" and ticks == 5 then
    eq(paused.scaled, 1, "the scaled timer fires once the game runs again")
    -- DeleteAll drops every timer, this driver included, and serial numbers start again.
    timer:DeleteAll()
    eq(timer.Count + timer.UnscaledCount, 0, "DeleteAll leaves no timer")
    eq(timer:Add(0, 0, function(sn)
      assert(sn == 1, "the first serial after DeleteAll is 1")
      Ruvo.Game.Quit()
    end), 1, "Add after DeleteAll")
  end
  return 1
end)
