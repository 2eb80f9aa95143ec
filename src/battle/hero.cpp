#include "battle/hero.h"

#include "battle/data_helper.h"
#include "battle/lua_data.h"

namespace Ruvo::CombatLogic {

void Hero::Init(const ruvo::bind::LuaTable& data) {
  LoadConfig(LuaData::List<int>(data, 1));
  Star = LuaData::List<int>(data, 2);
}

bool Hero::LevelUp() {
  if (!CanLevelUp()) return false;
  ++Star;
  return true;
}

void Hero::LoadConfig(int id) {
  const ruvo::bind::LuaTable row = DataHelper::HeroData(id);
  // Each field is stored as soon as it is read: a failure leaves the ones before it set.
  Asset = LuaData::Value<std::optional<std::string>>(row, "Asset");
  ArmType = LuaData::Value<int>(row, "ArmType");
  Speed = LuaData::Value<float>(row, "Speed");
  Attack = LuaData::Value<float>(row, "Attack");
  AttackRange = LuaData::Value<float>(row, "AttackRange");
  AttackSpeed = LuaData::Value<float>(row, "AttackSpeed");
  HP = LuaData::Value<float>(row, "HP");
  AttackTime = LuaData::Value<float>(row, "AttackTime");
  Id = id;
}

void Hero::Clear() {
  Star = 0;
  Id = 0;
  ArmType = 0;
  Speed = 0;
  Attack = 0;
  AttackRange = 0;
  AttackSpeed = 0;
  HP = 0;
  AttackTime = 0;
  Asset.reset();
}

}  // namespace Ruvo::CombatLogic
