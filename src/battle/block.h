#pragma once
// One cell of a formation: its row and column, its place in the world, the positions of the
// troop and hero entries of the side's lists that stand on it (-1 for none), and its tile: a
// NormalEntity of the model "grid", whose instance is named "{row}_{col}" when it is shown so
// that the pointer's ray cast tells which cell it hit.
//
// A cell keeps a reference to its formation that reads null once the formation is gone; asking
// a cell for a position it has not cached then is an InvalidOperationError. Main thread only.
#include <memory>

#include "battle/normal_entity.h"
#include "common/trackable.h"
#include "engine/math/vector3.h"

namespace Ruvo::CombatLogic {

class Formation;

class Block : public ruvo::Trackable {
 public:
  /// The cell at `row`, `col` of `formation` (not null), showing its tile at once.
  Block(Formation* formation, int row, int col);
  Block(const Block&) = delete;
  Block& operator=(const Block&) = delete;
  ~Block() override;

  /// Destroys the tile entity and forgets it and the formation.
  void Destroy();
  /// The cached world position, computed and cached first while it is (0,0,0).
  ruvo::engine::Vector3 GetPosition();
  /// Names the shown tile instance "{row}_{col}"; called when the tile has been shown.
  void OnEntityCreate();
  /// Sets the troop and hero positions.
  void SetArmyIndex(int troopsId, int heroId) {
    TroopsId = troopsId;
    HeroID = heroId;
  }
  /// True when neither a troop nor a hero stands on the cell.
  bool IsEmpty() const { return TroopsId == -1 && HeroID == -1; }

  /// The formation, or null once it is gone or the cell was destroyed.
  Formation* GetFormation() const {
    return standalone_ && !formationLife_.Alive() ? nullptr : mFormation;
  }

  int Row = 0;
  int Col = 0;
  int Index = 0;  // Row x the formation's rows + Col, as the layout's numbering has it
  int TroopsId = -1;
  int HeroID = -1;
  Formation* mFormation = nullptr;
  ruvo::engine::Vector3 mPos{0, 0, 0};
  std::unique_ptr<NormalEntity> mEntity;

 private:
  friend class Formation;
  Block() = default;  // a slot of a formation's grid, set up by Init
  // Sets the cell up at `position`, the formation's position of the row and column.
  void Init(Formation* formation, int row, int col, ruvo::engine::Vector3 position, bool showTile);
  void ShowTile();

  // A cell of the grid lives and dies with its formation; a cell made on its own (by a
  // script) watches the formation's life instead.
  bool standalone_ = false;
  ruvo::LifeRef formationLife_;
};

}  // namespace Ruvo::CombatLogic
