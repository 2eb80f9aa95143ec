/*
 * Registers the battle's script classes in one pass: configuration access and data helpers first,
 * then the roster entries, with the formation, pass-level, skill, fight and combat bindings
 * delegated to their own functions. Most entries hand a member pointer straight to the binder.
 * Table and CfgTable go through lambdas instead, because their root argument may be left out.
 */
#include "battle/battle_lua.h"

#include <optional>
#include <string>

#include "battle/combat_lua.h"
#include "battle/data_helper.h"
#include "battle/fight_lua.h"
#include "battle/formation_lua.h"
#include "battle/hero.h"
#include "battle/lua_data.h"
#include "battle/pass_level_lua.h"
#include "battle/skill_lua.h"
#include "battle/troops.h"
#include "script/bind/bind.h"

namespace Ruvo {
namespace bind = ruvo::bind;
using bind::LuaTable;
using CombatLogic::DataHelper;
using CombatLogic::Hero;
using CombatLogic::LuaData;
using CombatLogic::Troops;

namespace {

// The optional root of a path: nil and a left-out argument are the default root.
LuaTable Root(const std::optional<LuaTable>& tbl) { return tbl ? *tbl : LuaTable{}; }

}  // namespace

void BindBattle(bind::LuaEnv& env) {
  bind::Class<LuaData>(env, "Ruvo.CombatLogic.LuaData")
      .StaticFunction("_BindGameCfg", &LuaData::_BindGameCfg)
      .StaticFunction("_BindData", &LuaData::_BindData)
      .StaticFunction("_BindUI", &LuaData::_BindUI)
      .StaticFunction("Table",
                      [](const std::string& tablename, std::optional<LuaTable> tbl) {
                        // Root turns a missing table into a default-constructed LuaTable, so
                        // Table("x") and Table("x", nil) take the same path. CfgTable below
                        // follows the same rule.
                        return LuaData::Table(tablename, Root(tbl));
                      })
      .StaticFunction("CfgTable",
                      [](const std::string& tablename, std::optional<LuaTable> tbl) {
                        return LuaData::CfgTable(tablename, Root(tbl));
                      })
      .StaticFunction("DATARow", &LuaData::DATARow)
      .StaticFunction("GlobalDATARow", &LuaData::GlobalDATARow)
      .StaticFunction("UIOpen", &LuaData::UIOpen)
      .StaticFunction("UIClose", &LuaData::UIClose)
      .StaticFunction("UICloseAll", &LuaData::UICloseAll);

  bind::Class<DataHelper>(env, "Ruvo.CombatLogic.DataHelper")
      .StaticFunction("TroopsData", &DataHelper::TroopsData)
      .StaticFunction("HeroData", &DataHelper::HeroData)
      .StaticFunction("PassLevelData", &DataHelper::PassLevelData);

  BindFormation(env);

  // Construction takes no arguments, and Init is a separate call. Army reads some of these fields
  // directly: UnitNum sets how many units it makes, and Id and Star must match between two entries
  // before their armies can merge.
  bind::Class<Troops>(env, "Ruvo.CombatLogic.Troops")
      .Constructor<>()
      .Method("Init", &Troops::Init)
      .Method("Clear", &Troops::Clear)
      .Method("CanLevelUp", &Troops::CanLevelUp)
      .Method("LevelUp", &Troops::LevelUp)
      .Field("Index", &Troops::Index)
      .Field("Star", &Troops::Star)
      .Field("Id", &Troops::Id)
      .Field("Asset", &Troops::Asset)
      .Field("ArmType", &Troops::ArmType)
      .Field("Speed", &Troops::Speed)
      .Field("Attack", &Troops::Attack)
      .Field("AttackRange", &Troops::AttackRange)
      .Field("AttackSpeed", &Troops::AttackSpeed)
      .Field("HP", &Troops::HP)
      .Field("AttackTime", &Troops::AttackTime)
      .Field("UnitNum", &Troops::UnitNum)
      .Field("NextLevel", &Troops::NextLevel);

  // Offers the same four methods as Troops but has no Index, UnitNum or NextLevel: an army makes
  // one leader per hero entry, so there is no unit count to read. Keep the field names the two
  // classes share in step, so that scripts can read either kind of entry the same way.
  bind::Class<Hero>(env, "Ruvo.CombatLogic.Hero")
      .Constructor<>()
      .Method("Init", &Hero::Init)
      .Method("Clear", &Hero::Clear)
      .Method("CanLevelUp", &Hero::CanLevelUp)
      .Method("LevelUp", &Hero::LevelUp)
      .Field("Star", &Hero::Star)
      .Field("Id", &Hero::Id)
      .Field("Asset", &Hero::Asset)
      .Field("ArmType", &Hero::ArmType)
      .Field("Speed", &Hero::Speed)
      .Field("Attack", &Hero::Attack)
      .Field("AttackRange", &Hero::AttackRange)
      .Field("AttackSpeed", &Hero::AttackSpeed)
      .Field("HP", &Hero::HP)
      .Field("AttackTime", &Hero::AttackTime);
  BindPassLevel(env);

  // These three run last, after the roster entries, formation and pass-level classes have been
  // registered in the same environment.
  BindSkills(env);
  BindFight(env);
  BindCombat(env);
}

}  // namespace Ruvo
