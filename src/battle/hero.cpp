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
  const LuaData::RowReader row(DataHelper::HeroData(id));
  // Each field is stored as soon as it is read: a failure leaves the ones before it set.
  Asset = row.Value<std::optional<std::string>>("Asset");
  ArmType = row.Value<int>("ArmType");
  Speed = row.Value<float>("Speed");
  Attack = row.Value<float>("Attack");
  AttackRange = row.Value<float>("AttackRange");
  AttackSpeed = row.Value<float>("AttackSpeed");
  HP = row.Value<float>("HP");
  AttackTime = row.Value<float>("AttackTime");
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
