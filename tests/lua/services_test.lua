-- The registry's framework services as scripts see them in the host scene of `ruvo script`.
local Game = Ruvo.Game

local eq = require("test_helpers").eq

-- Sound: the three groups, music with two agents for its cross-fade; groups outlive no service.
local sound = Game.Sound
eq(sound.SoundGroupCount, 3, "sound groups")
local music = sound:GetSoundGroup("Music")
eq(music.Name, "Music", "music group")
eq(music.SoundAgentCount, 2, "music agents")
eq(sound:GetSoundGroup("NoSuchGroup"), nil, "an unknown group")
music.Volume = 0.5
eq(music.Volume, 0.5, "group volume")
music.Mute = true
eq(Ruvo.SoundExtension.IsMuted("Music"), true, "the sound front end sees the service's mute")
music.Mute = false
eq(sound:StopSound(12345), false, "stopping an unknown serial id")

-- Resources: package mode, assets named relative to the packaged folder, bad names refused.
local resource = Game.Resource
eq(resource.ResourceMode, 1, "package mode")
eq(resource:HasAsset("../../etc/passwd"), false, "a name outside the folders")

-- The procedure service without the start-up chain has no current procedure.
eq(Game.Procedure.CurrentProcedureName, "", "no procedure")

-- The built-in forms' service is there; this folder has no build information.
assert(Game.GameData ~= nil, "Game.GameData")
eq(Game.GameData.BuildInfo, nil, "no build information")

Game.Quit()
