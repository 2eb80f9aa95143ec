#pragma once
// One side's grid of cells on the battle board. The grid's size and its place come from the
// battle's current level (through the owning side), the cells' troop and hero positions from
// the layout text `array` of the side's formation table (see formation_layout.h):
//
//   Formation grid(&side, formationTable);      // MaxRow x MaxCol cells, each showing its tile
//   Block& cell = grid.At(1, 2);
//   if (!cell.IsEmpty()) ... cell.TroopsId, cell.HeroID ...
//   grid.ChangeRank(&dst, &src);               // swaps the two cells' assignments
//
// A layout that cannot be read is logged once ("Formation array is not pure number.{0}, {1}"
// with the whole text and the failing cell) and applied up to that cell; construction still
// succeeds. A table without `array`, a missing level, or a level whose grid size is negative or
// too large fails construction. Row 0 of each side is the row nearest the opponent: the player's
// rows run toward -z from `LeftPos`, the enemy's toward +z from `RightPos`; columns run along +x.
//
// The owner must outlive the formation's use; an owner that is a Trackable host object is
// checked, and using the formation after it is gone is an InvalidOperationError. Main thread
// only.
#include <memory>

#include "battle/block.h"
#include "battle/formation_owner.h"
#include "common/trackable.h"
#include "engine/math/vector3.h"
#include "script/bind/lua_value.h"

namespace Ruvo::CombatLogic {

class Formation : public ruvo::Trackable {
 public:
  /// Largest number of rows and of columns a level may give a grid.
  static constexpr int kMaxSide = 256;

  /// Builds the grid of `owner`'s current level and reads the layout of `data`. Without
  /// `showTiles` the cells show no tiles (the grid alone, for measurements and tools).
  Formation(FormationOwner* owner, const ruvo::bind::LuaTable& data, bool showTiles = true);
  Formation(const Formation&) = delete;
  Formation& operator=(const Formation&) = delete;
  ~Formation() override;

  /// Destroys every cell, row by row.
  void Destroy();
  /// Always true: the tiles are not waited for.
  bool LoadFinished() const { return true; }
  /// Empties the cell at `block`'s row and column; ArgumentOutOfRangeError when that is not a
  /// cell of the grid.
  void RemoveBlockArmy(const Block* block);
  /// World position of row `i`, column `j` on the current level.
  ruvo::engine::Vector3 GetPosition(int i, int j) const;
  /// Swaps the troop and hero assignments of `dst` and `src`; logs an error and changes nothing
  /// when either is null.
  void ChangeRank(Block* dst, Block* src);

  /// Number of rows (the x of the level's chess size).
  int MaxRow() const { return maxRow_; }
  /// Number of columns (the y of the level's chess size).
  int MaxCol() const { return maxCol_; }
  /// True when the owner is the player's side.
  bool IsPlayer() const { return Owner().IsPlayer(); }
  /// The cell at `row`, `col`; ArgumentOutOfRangeError outside the grid.
  Block& At(int row, int col) const {
    if (!Contains(row, col)) [[unlikely]]
      ThrowOutside(row, col);
    return mBlock[row][col];
  }
  /// True while `row`, `col` is a cell of the grid.
  bool Contains(int row, int col) const {
    return row >= 0 && row < maxRow_ && col >= 0 && col < maxCol_;
  }
  /// The owner; InvalidOperationError when it is gone.
  FormationOwner& Owner() const;

  FormationOwner* mOwner = nullptr;

 private:
  const FormationBoard& Board() const;
  static ruvo::engine::Vector3 PositionOn(const FormationBoard& board, bool player, int i, int j);
  [[noreturn]] void ThrowOutside(int row, int col) const;
  void ApplyLayout(const ruvo::bind::LuaTable& data);

  int maxRow_ = 0;
  int maxCol_ = 0;
  // A row of cells an allocation: freeing one large block would make the allocator sweep the
  // small ones the cells' life tokens leave behind.
  std::unique_ptr<std::unique_ptr<Block[]>[]> mBlock;
  ruvo::LifeRef ownerLife_;  // set when the owner is a Trackable
  bool ownerTracked_ = false;
};

}  // namespace Ruvo::CombatLogic
