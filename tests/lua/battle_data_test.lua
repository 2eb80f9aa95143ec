-- The battle's configuration access and roster entries as scripts see them: paths, rows, the
-- UI calls, the bindings kept once made, and troop and hero entries built and levelled up.
local CL = Ruvo.CombatLogic
local LuaData, DataHelper = CL.LuaData, CL.DataHelper

local check = require("test_helpers")
local eq, fails = check.eq, check.fails

-- Before the scripts define the globals, every binding fails, and keeps failing.
fails("Gamecfg bind lua failed.", LuaData.DATARow, "team", 1)
fails("Gamecfg bind lua failed.", LuaData.DATARow, "team", 1)
fails("Gamecfg bind lua failed.", LuaData.CfgTable, "CombatCameraPos.Top")
fails("Gamecfg bind UI lua failed.", LuaData.UIOpen, "CombatWin")
-- The typed getters are the host's own.
fails("has no member 'Value'", function() return LuaData.Value end)
fails("has no member 'CfgListValue'", function() return LuaData.CfgListValue end)

-- Paths: from the global table, or from a given one; a missing step restarts at the root.
GameCfg = { CombatInfo = { passlevel = 1 }, CombatCameraPos = { Top = { { x = 0, y = 9, z = -4 } } } }
Loose = { name = "loose" }
eq(LuaData.Table("GameCfg.CombatInfo"), GameCfg.CombatInfo, "Table of a path")
eq(LuaData.Table("GameCfg.Nothing"), nil, "Table of a missing last step")
eq(LuaData.Table("Nothing.Loose"), Loose, "Table after a missing step")
eq(LuaData.Table("CombatInfo", GameCfg), GameCfg.CombatInfo, "Table from a given table")
eq(LuaData.CfgTable("CombatCameraPos.Top"), GameCfg.CombatCameraPos.Top, "CfgTable")
eq(LuaData.CfgTable("CombatCameraPos.Top", nil), GameCfg.CombatCameraPos.Top, "CfgTable, nil root")
fails("bad argument 2", LuaData.Table, "Loose", 5)

-- Rows through the scripts' lookups; a missing row is nil without an error.
local asked = {}
local team = {
  [11] = { Asset = "Soldier_A", ArmType = 2, Speed = 1, Attack = 2, AttackRange = 6, AttackSpeed = 0.5,
           HP = 80, AttackTime = 0.6, UnitNum = 1, NextLevel = 12 },
  [12] = { Asset = "Soldier_B", ArmType = 2, Speed = 1, Attack = 3, AttackRange = 6, AttackSpeed = 0.5,
           HP = 120, AttackTime = 0.6, UnitNum = 2, NextLevel = -1 },
}
local hero = { [1] = { ArmType = 1, Speed = 2, Attack = 30, AttackRange = 1.5, AttackSpeed = 1,
                       HP = 600, AttackTime = 0 } }
DATA = {
  Get = function(name, index)
    asked[#asked + 1] = name .. " " .. math.type(index) .. " " .. index
    return ({ team = team, hero = hero, passlevel = {} })[name][index]
  end,
  GetGlobal = function(index) return { Value = index * 10 } end,
}
eq(LuaData.DATARow("team", 11), team[11], "DATARow")
eq(LuaData.DATARow("team", 7), nil, "DATARow of a missing row")
eq(DataHelper.TroopsData(12), team[12], "TroopsData")
eq(DataHelper.HeroData(1), hero[1], "HeroData")
eq(DataHelper.PassLevelData(3), nil, "PassLevelData of a missing row")
eq(LuaData.GlobalDATARow(4).Value, 40, "GlobalDATARow")
eq(table.concat(asked, ", "), "team integer 11, team integer 7, team integer 12, hero integer 1, " ..
   "passlevel integer 3", "the lookups' arguments")
-- The binding stays: a new DATA is not seen.
DATA = { Get = function() error("the new DATA is not used") end }
eq(LuaData.DATARow("team", 11), team[11], "DATARow after DATA was replaced")

-- UI calls pass the name along.
local shown = {}
UI = {
  Open = function(name) shown[#shown + 1] = "open " .. name end,
  Close = function(name) shown[#shown + 1] = "close " .. name end,
  CloseAll = function(name) shown[#shown + 1] = "closeall " .. name end,
}
LuaData.UIOpen("CombatWin")
LuaData.UIClose("CombatWin")
LuaData.UICloseAll("Main")
eq(table.concat(shown, ", "), "open CombatWin, close CombatWin, closeall Main", "UI calls")

-- Troop entries: Init from a roster list, the star rise through the chain, the limit of 9.
local t = CL.Troops()
eq(t.Asset, nil, "a new entry's Asset")
eq(t.Star, 0, "a new entry's Star")
t:Init({ 11, 1 }, 3)
eq(t.Id, 11, "Id")
eq(t.Index, 3, "Index")
eq(t.Asset, "Soldier_A", "Asset")
eq(t.ArmType, 2, "ArmType as a number")
eq(t:LevelUp(), true, "LevelUp")
eq(t.Id, 12, "Id after LevelUp")
eq(t.Star, 2, "Star after LevelUp")
eq(t.UnitNum, 2, "UnitNum after LevelUp")
while t:CanLevelUp() do t:LevelUp() end
eq(t.Star, 9, "highest star")
eq(t:LevelUp(), false, "LevelUp at star 9")
eq(t.HP, 120, "statistics at the chain's end")
fails("Value failed, table is nil.Asset", t.Init, t, { 99, 1 }, 0)
fails("field [2]: expected integer, got nil", t.Init, t, { 11 }, 0)
t.Asset = "Custom"
t.Speed = 4.5
eq(t.Asset, "Custom", "Asset written")
eq(t.Speed, 4.5, "Speed written")
t:Clear()
eq(t.Asset, nil, "Asset after Clear")
eq(t.Id + t.Star + t.Index + t.UnitNum + t.NextLevel + t.AttackRange, 0, "numbers after Clear")

-- Hero entries: the star rises without a change of statistics; a missing Asset is nil.
local h = CL.Hero()
h:Init({ 1, 8 })
eq(h.Asset, nil, "a hero row without Asset")
eq(h:LevelUp(), true, "Hero LevelUp at star 8")
eq(h.Star, 9, "Hero star")
eq(h:LevelUp(), false, "Hero LevelUp at star 9")
eq(h.HP, 600, "Hero HP")

Ruvo.Game.Quit()
