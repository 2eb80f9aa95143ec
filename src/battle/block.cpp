#include "battle/block.h"

#include <cstdint>
#include <string>

#include "battle/formation.h"
#include "common/errors.h"
#include "framework/pool/reference_pool.h"

namespace Ruvo::CombatLogic {

using ruvo::engine::Vector3;

namespace {

// The tile model every cell shows.
constexpr const char* kTileAsset = "grid";

bool IsZero(const Vector3& v) { return v.x == 0 && v.y == 0 && v.z == 0; }

}  // namespace

Block::Block(Formation* formation, int row, int col) {
  if (formation == nullptr) throw ruvo::NullReferenceError("Block: the formation is null");
  standalone_ = true;
  formationLife_ = formation->Life();
  Init(formation, row, col, formation->GetPosition(row, col), /*showTile=*/true);
}

Block::~Block() = default;

void Block::Init(Formation* formation, int row, int col, Vector3 position, bool showTile) {
  mFormation = formation;
  Row = row;
  Col = col;
  // Wraps like the 32-bit arithmetic it stands for, whatever row a script passes.
  Index = static_cast<int>(
      static_cast<std::uint32_t>(static_cast<std::int64_t>(row) * formation->MaxRow() + col));
  mPos = position;
  if (showTile) ShowTile();
  TroopsId = -1;
  HeroID = -1;
}

void Block::ShowTile() {
  auto* cfg = ruvo::framework::ReferencePool::Acquire<CEntity::Config>();
  cfg->Asset = kTileAsset;
  cfg->Pos = mPos;
  // The tile may be shown after its cell has gone; then nobody is left to name it.
  cfg->OnCreate = [this, life = Life()] {
    if (life.Alive()) OnEntityCreate();
  };
  mEntity = NormalEntity::Create(cfg);
}

void Block::Destroy() {
  if (mEntity) {
    if (!mEntity->IsDestroyed()) mEntity->Destroy();
    mEntity.reset();
  }
  mFormation = nullptr;
  formationLife_ = {};
}

Vector3 Block::GetPosition() {
  // (0,0,0) is "not computed yet", so a cell that really lies there computes it every time.
  if (!IsZero(mPos)) return mPos;
  Formation* formation = GetFormation();
  if (formation == nullptr) {
    throw ruvo::InvalidOperationError("Block " + std::to_string(Row) + "_" + std::to_string(Col) +
                                      ": its formation is gone");
  }
  mPos = formation->GetPosition(Row, Col);
  return mPos;
}

void Block::OnEntityCreate() {
  if (mEntity) mEntity->SetName(std::to_string(Row) + "_" + std::to_string(Col));
}

}  // namespace Ruvo::CombatLogic
