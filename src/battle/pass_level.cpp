/*
 * Builds a battle level from one config row. Create fills two pooled records; the constructor
 * passes the model's to CEntity and keeps the geometry's, which Destroy or the destructor gives
 * back through ReleaseData. The camera is found only when OnShow runs.
 */
#include "battle/pass_level.h"

#include <optional>
#include <string>
#include <utility>

#include "battle/data_helper.h"
#include "battle/lua_data.h"
#include "common/errors.h"
#include "engine/camera.h"
#include "engine/game_object.h"
#include "entity/c_entity_logic.h"
#include "framework/log/log.h"

namespace Ruvo::CombatLogic {

using ruvo::engine::Vector2;
using ruvo::engine::Vector2Int;
using ruvo::engine::Vector3;
using ruvo::framework::Log;
using ruvo::framework::PooledReference;

std::unique_ptr<PassLevel> PassLevel::Create(int passid) {
  const LuaData::LuaTable row = DataHelper::PassLevelData(passid);
  // Only logs: with a null row it is the Asset read below that throws and ends the call.
  if (!row) Log::Error("passid:{0} is null in config", passid);

  PooledReference<Config> cfg = PooledReference<Config>::Acquire();
  const std::optional<std::string> asset = LuaData::Value<std::optional<std::string>>(row, "Asset");
  // An empty name would only fail later in the entity service, far from the row at fault.
  if (!asset || asset->empty()) {
    throw ruvo::ArgumentError("passlevel " + std::to_string(passid) + " names no Asset");
  }
  cfg->Asset = *asset;

  PooledReference<PassLevelData> data = PooledReference<PassLevelData>::Acquire();
  data->Id = passid;
  {
    const LuaData::RowReader reader(row);
    data->BoardSize = reader.Value<Vector2>("BoardSize");
    data->LeftPos = reader.Value<Vector3>("LeftPos");
    data->RightPos = reader.Value<Vector3>("RightPos");
    data->ChessSize = reader.Value<Vector2Int>("ChessSize");
  }

  // The guard keeps hold of the data until the constructor has succeeded, because a throwing
  // constructor leaves it to the caller; detaching it earlier would leak it then.
  auto level = std::make_unique<PassLevel>(cfg.Detach(), data.Get());
  data.Detach();
  return level;
}

PassLevel::PassLevel(Config* cfg, PassLevelData* data, bool pooled)
    : CEntity(cfg, pooled), data_(data), dataPooled_(pooled) {
  if (data == nullptr) {
    // The base has shown the model already: give it back before refusing.
    data_ = nullptr;
    CEntity::Destroy();
    throw ruvo::NullReferenceError("a PassLevel needs a PassLevelData");
  }
}

PassLevel::~PassLevel() { ReleaseData(); }

void PassLevel::ReleaseData() noexcept {
  // Cleared before the release, so the destructor running after Destroy finds null and does not
  // give the record back twice.
  PassLevelData* data = std::exchange(data_, nullptr);
  if (data == nullptr) return;
  if (dataPooled_) {
    ruvo::framework::ReferencePool::TryRelease(data);
  } else {
    delete data;
  }
}

void PassLevel::OnShow(CEntityLogic& ent) {
  CEntity::OnShow(ent);
  if (IsDestroyed()) return;  // the record's OnCreate destroyed the level
  // The show runs before the framework activates the instance, so inactive objects count.
  camera_ = ent.GetGameObject().GetComponentInChildren<ruvo::engine::Camera>(true);
  cameraLife_ = camera_ ? camera_->Life() : ruvo::LifeRef();
  if (camera_ == nullptr) {
    Log::Error("PassLevel {0}: the level model {1} has no camera", data_ ? data_->Id : 0,
               mCfg->Asset);
  }
}

void PassLevel::Destroy() {
  RequireLive("Destroy");
  ReleaseData();
  camera_ = nullptr;
  cameraLife_ = {};
  CEntity::Destroy();
}

// The camera belongs to the shown model and can die before this level does, so the raw pointer is
// handed out only while its life reference is alive.
ruvo::engine::Camera* PassLevel::Camera() const { return cameraLife_.Alive() ? camera_ : nullptr; }

}  // namespace Ruvo::CombatLogic
