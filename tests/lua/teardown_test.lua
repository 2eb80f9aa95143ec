-- Quitting with a stream channel and its helper, pending timers and name lookups still running:
-- the host must tear all of it down without an error, so this run exits 0.
local Game = Ruvo.Game

local helper = Ruvo.NetworkChannelHelper()
helper.OnReceive = function() end
local channel = Game.Network:CreateNetworkChannel("teardown", Ruvo.ServiceType.Tcp, helper)
assert(channel ~= nil and channel.Name == "teardown", "the channel is open")
assert(Game.Network.NetworkChannelCount == 1, "one channel")

Game.Timer:Add(3600, 0, function() error("a timer fired during teardown") end)
Game.Timer:AddUnscaled(3600, 1, function() error("a timer fired during teardown") end)

for _ = 1, 3 do
  Ruvo.Tools.GetIpAddress("localhost", function() end)
end

-- Quit in the next frame, with the lookups most likely still in flight.
Game.Timer:Add(0, 0, function() Game.Quit() end)
