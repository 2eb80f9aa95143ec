#pragma once
// The geometry of a battle level, read from its row of the "passlevel" data table: the cell
// pitch, where cell (0, 0) of each side's grid lies, and the grid size of both sides. A pooled
// record: the level owns it and gives it back in Destroy (Clear sets every field to zero).
#include "common/trackable.h"
#include "engine/math/vector2.h"
#include "engine/math/vector2_int.h"
#include "engine/math/vector3.h"
#include "framework/pool/reference_pool.h"

namespace Ruvo::CombatLogic {

class PassLevelData : public ruvo::framework::IReference, public ruvo::Trackable {
 public:
  PassLevelData() = default;
  PassLevelData(const PassLevelData&) = default;
  PassLevelData& operator=(const PassLevelData&) = default;
  ~PassLevelData() override = default;

  /// Sets every field to zero.
  void Clear() override { *this = PassLevelData(); }

  int Id = 0;
  ruvo::engine::Vector2 BoardSize{0, 0};
  ruvo::engine::Vector3 LeftPos{0, 0, 0};
  ruvo::engine::Vector3 RightPos{0, 0, 0};
  ruvo::engine::Vector2Int ChessSize{0, 0};
};

}  // namespace Ruvo::CombatLogic
