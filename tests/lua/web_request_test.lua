-- Web requests as scripts make them: the answer comes back as an event carrying the request's
-- serial id, address and the script's own user data. A request to a loopback port nothing
-- serves fails with a reason and no status.
local check = require("test_helpers")
local eq = check.eq
local Game, C = Ruvo.Game, Ruvo.LuaCallStatic
local URI = "http://127.0.0.1:1/nothing"

local mine = { tag = "probe" }
local failed, succeeded = nil, false
C.AddEvent(Ruvo.WebRequestFailureEventArgs.EventId, function(_, e)
  failed = { serial = e.SerialId, uri = e.WebRequestUri, data = e.UserData, status = e.Status,
             why = e.ErrorMessage, body = e:GetWebResponseBytes() }
end)
C.AddEvent(Ruvo.WebRequestSuccessEventArgs.EventId, function() succeeded = true end)

local serial = Game.WebRequest:AddWebRequest(URI, mine)
eq(Game.WebRequest.PendingCount, 1, "the request is pending")

local frames = 0
Game.Timer:Add(0, 0, function()
  frames = frames + 1
  if failed == nil then
    if frames > 600 then error("no answer to the web request") end
    return 1
  end
  eq(failed.serial, serial, "the request's serial id")
  eq(failed.uri, URI, "its address")
  eq(failed.data, mine, "the script's own user data")
  eq(failed.status, 0, "no response, no status")
  eq(#failed.why > 0, true, "a reason")
  eq(failed.body, "", "no body")
  eq(succeeded, false, "no success")
  eq(Game.WebRequest.PendingCount, 0, "nothing left pending")
  Game.Quit()
  return -1
end)
