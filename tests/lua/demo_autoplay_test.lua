-- The demo's self-played run on a stand-in battle that the player wins: it switches the sound
-- off and on, steps the level round the table and back to the first, starts the battle with
-- the real buttons, fights, doubles
-- the victory's reward with the development rewarded video, goes back to the menu and quits.
-- The battle's analytics events land in the persistent folder's JSON lines.
local check = require("test_helpers")
local eq = check.eq
local Game = Ruvo.Game

DATA = require("ruvo_lua.data")  -- the level control reads the levels through it
local battle = require("fake_battle")
package.loaded["ruvo_lua.battle"] = battle
local menu = require("ruvo_lua.menu")

local analytics = os.getenv("RUVO_TEST_DATA_DIR") .. "/analytics.jsonl"
local function analyticsLines()
  local lines, f = {}, io.open(analytics, "r")
  if f == nil then return lines end
  for line in f:lines() do lines[#lines + 1] = line end
  f:close()
  return lines
end
-- The persistent folder outlives the run: only the lines this run adds count.
local linesBefore = #analyticsLines()

Game.Setting:SetInt(menu.LEVEL_KEY, 1)
menu.SetSound(true)
local coinsBefore = Game.Setting:GetInt(menu.COINS_KEY, 0)

local quits = 0
menu.Quit = function()
  quits = quits + 1
  eq(table.concat(battle.log, ","), "Start:1,Edit,StartFight,Open:CombatWin,Leave",
     "one battle of the first level, won and left")
  eq(Game.Setting:GetInt(menu.COINS_KEY, 0) - coinsBefore, 20, "the doubled reward is banked")
  eq(menu.SoundOn(), true, "the sound is on again")
  local events = {}
  local lines = analyticsLines()
  for i = linesBefore + 1, #lines do
    events[#events + 1] = lines[i]:match('"event":"([^"]+)"')
  end
  local joined = table.concat(events, ",")
  for _, want in ipairs({ "BattleLevel1Click", "CombatWinDoubleClick", "CombatWinDoubleFinish" }) do
    eq(joined:find(want, 1, true) ~= nil, true, want .. " in " .. joined)
  end
  Game.Quit()
end

local ready = false
Game.Resource:InitResources(function() ready = true end)

local clock = 0
Game.Timer:AddUnscaled(0, 0, function()
  if not ready then return 1 end
  clock = clock + 1 / 60
  menu.Update(menu.OPEN_SECONDS + clock)
  eq(quits <= 1, true, "the run quits once")
  if clock > 50 then error("the run never quit; menu state " .. menu.State()) end
  return 1
end)
