-- Main script of the Ruvo demo game. The host runs it once when the start-up chain reaches the
-- preload step, then drives the game through the Client* globals from the script procedure.
local about = require("ruvo_lua.about")
-- The data tables, global as the host's battle expects them (DATA.Get, DATA.GetGlobal).
DATA = require("ruvo_lua.data")
local world = require("ruvo_lua.world")
local menu = require("ruvo_lua.menu")
local battle = require("ruvo_lua.battle")

local Game = Ruvo.Game
local Args = Ruvo.LuaSendEventArgs
local Sound = Ruvo.SoundExtension

-- The demo's own numbered event: fired on entry, received through the event pool next frame.
local DEMO_READY = 1001
local MUSIC_SECONDS = 1.5
local QUIT_SECONDS = 3.0
local DAY_MS = 24 * 60 * 60 * 1000
local RETURN_CHANNEL = "daily_return"

local playTime = 0
local musicStopped = false
local quitting = false

local function onDemoEvent(sender, e)
  if e.EventType ~= DEMO_READY then return end
  print(string.format("event %d received from %s: %s", e.EventType, tostring(sender),
                      tostring(e.UserData)))
end

-- One daily reminder to come back, from this time tomorrow on: the schedule outlives the run,
-- so the previous run's reminder is replaced rather than joined by another.
local function scheduleDailyReturn()
  NotificationsCtrl.RegisterNotificationChannel(RETURN_CHANNEL, "Daily battle",
                                                "A daily reminder that the armies are waiting")
  NotificationsCtrl.CancelAllNotifications()
  NotificationsCtrl.AddNotification(RETURN_CHANNEL, os.time() * 1000 + DAY_MS,
                                    "Your armies are waiting", "Come back for today's battle!", true)
  print("notification: daily return reminder scheduled")
end

local function musicPlaying()
  local group = Game.Sound:GetSoundGroup("Music")
  return group ~= nil and group.PlayingSoundCount > 0
end

function ClientInit()
  print(about.Describe())
  print("script host: main at " .. about.Where())
end

function ClientEnter(procedure, procedureOwner)
  print("entered the script procedure; language " ..
        Ruvo.LocalizationComponent.LanguageName(Game.Localization.Language))
  -- The loading screen goes once the scripts run.
  Game.GameData:CloseLoadingUI()
  Ruvo.LuaCallStatic.AddEvent(Args.EventId, onDemoEvent)
  Ruvo.LuaCallStatic.FireEvent(DEMO_READY, "demo", "ready to battle")
  scheduleDailyReturn()

  local id = Sound.PlayMusic("Theme.wav", nil)
  print(string.format("music: playing serial %d", id))
  world.Enter()
  Game.Timer:Add(1000, 0, function()
    print(string.format("timer: one second of game time (%s)", Game.Localization:GetString("ConfirmButton")))
  end)
end

function ClientUpdate(procedureOwner, elapseSeconds, realElapseSeconds)
  playTime = playTime + elapseSeconds
  world.Update(elapseSeconds)
  menu.Update(playTime)
  -- Without the menu's fight button the demo plays one battle by itself before it quits.
  local autoBattle = RUVO_DEMO_AUTOBATTLE ~= false
  if autoBattle then battle.Update(elapseSeconds); autoBattle = not battle.AutoPlay(playTime) end
  if not musicStopped and playTime >= MUSIC_SECONDS then
    musicStopped = true
    Sound.StopMusic()
    print(string.format("music: stopped at %.2f s (fading out: %s)", playTime, tostring(musicPlaying())))
  end
  if not quitting and not menu.playing and playTime >= QUIT_SECONDS and not autoBattle then
    quitting = true
    print(string.format("quitting after %.2f s of game time; music heard: %s", playTime,
                        tostring(musicPlaying())))
    Game.Quit()
  end
end

function ClientLeave(procedureOwner, isShutdown)
  Ruvo.LuaCallStatic.RemoveEvent(Args.EventId, onDemoEvent)
  world.Leave()
  print("left the script procedure" .. (isShutdown and " (shutdown)" or ""))
end

function ClientDestroy()
  print("script procedure destroyed")
end
