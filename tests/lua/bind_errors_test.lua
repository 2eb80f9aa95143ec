-- Errors as scripts see them when they cross into the host and back: the host's message stays
-- whole after the script's position and the member's name, a method called with '.' says so,
-- and a script's own error comes back through a host call unchanged.
local eq = require("test_helpers").eq

-- The error of calling `f`, which must fail.
local function failure(f)
  local ok, err = pcall(f)
  assert(not ok, "expected an error")
  return err
end

-- The position prefix of the caller's current line.
local function here()
  local info = debug.getinfo(2, "Sl")
  return info.short_src .. ":" .. info.currentline .. ": "
end

-- Host errors: position, class and member, then the host's message unchanged.
local err, at = failure(function() return Ruvo.Crypt.AESEncrypt("data", "") end), here()
eq(err, at .. "Ruvo.Crypt.AESEncrypt: Invalid key size: an AES key must be 16, 24 or 32 bytes, "
   .. "not 0", "a static function's error")
assert(err:find("Invalid key size: an AES key must be 16, 24 or 32 bytes, not 0", 1, true),
       "matching the host's own message still finds it")

local setting = Ruvo.Game.Setting
err, at = failure(function() setting:SetString("name", "\255\254") end), here()
eq(err, at .. "Ruvo.SettingComponent.SetString: Setting value is not valid UTF-8 text.",
   "a method's error")

-- A method called with '.' instead of ':'.
local timer = Ruvo.Game.Timer
local badSelf = "calling Ruvo.TimerComponent.Add: self is not a Ruvo.TimerComponent (use ':')"
err, at = failure(function() return timer.Add(0, 0, function() end) end), here()
eq(err, at .. badSelf, "an instance method called with '.'")
err, at = failure(function() return Ruvo.TimerComponent.Add() end), here()
eq(err, at .. badSelf, "an instance method called from the class without an object")
eq(timer.Count, 0, "the failed calls added no timer")

-- A script's own error raised in a handler the host calls comes back through the host call
-- as the script raised it: not named after the host call, an object still the same object.
local lua = Ruvo.Game.Lua
local raised = {}
local function throwObject() error(raised) end
lua:Subscribe(77, throwObject)
err = failure(function() lua:Fire(77, nil) end)
assert(rawequal(err, raised), "an error object arrives unchanged: " .. tostring(err))
lua:UnSubscribe(77, throwObject)
local function throwText() error("handler failed") end
local defined = debug.getinfo(throwText, "S")
lua:Subscribe(78, throwText)
err = failure(function() lua:Fire(78, nil) end)
eq(err, defined.short_src .. ":" .. defined.linedefined .. ": handler failed",
   "a script's error message")
lua:UnSubscribe(78, throwText)

Ruvo.Game.Quit()
