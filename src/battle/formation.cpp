/*
 * Builds one side's grid of cells from the current level's board, fills it from the layout text
 * and then serves positions and assignment changes. The constructor settles the owner's liveness
 * first, then the size, the cells and last the layout, because each step reads what an earlier one
 * stored. Position queries ask the owner for its board again, so they follow the level current at
 * that moment, while the row and column counts stay those of construction.
 */
#include "battle/formation.h"

#include <cstddef>
#include <optional>
#include <string>
#include <utility>

#include "battle/formation_layout.h"
#include "battle/lua_data.h"
#include "common/errors.h"
#include "framework/log/log.h"

namespace Ruvo::CombatLogic {

using ruvo::engine::Vector3;

namespace {

// Accepts null so that the error about a missing cell can still show the other one, as in "null"
// and "1_2".
std::string CellText(const Block* block) {
  if (block == nullptr) return "null";
  return std::to_string(block->Row) + "_" + std::to_string(block->Col);
}

}  // namespace

Formation::Formation(FormationOwner* owner, const ruvo::bind::LuaTable& data, bool showTiles)
    : mOwner(owner) {
  if (owner == nullptr) throw ruvo::NullReferenceError("Formation: the side is null");
  // An owner that is not a Trackable leaves ownerTracked_ false, and Owner() then returns the
  // pointer without a check.
  if (const auto* tracked = dynamic_cast<const ruvo::Trackable*>(owner)) {
    ownerLife_ = tracked->Life();
    ownerTracked_ = true;
  }
  const FormationBoard& board = Board();
  const int rows = board.ChessSize.x;
  const int cols = board.ChessSize.y;
  // Zero passes and gives a grid without cells. The test must come before the casts to size_t
  // below, where a negative count would turn into a huge allocation.
  if (rows < 0 || rows > kMaxSide || cols < 0 || cols > kMaxSide) {
    throw ruvo::ArgumentOutOfRangeError("Formation: the level's chess size (" +
                                        std::to_string(rows) + ", " + std::to_string(cols) +
                                        ") is outside 0 to " + std::to_string(kMaxSide));
  }
  maxRow_ = rows;
  maxCol_ = cols;
  mBlock = std::make_unique<std::unique_ptr<Block[]>[]>(static_cast<std::size_t>(rows));
  // The level and the side are asked once for the whole grid. A failure part way leaves mBlock
  // to the member's destructor, which hides the tiles asked for so far.
  const bool player = owner->IsPlayer();
  for (int r = 0; r < rows; ++r) {
    mBlock[r].reset(new Block[static_cast<std::size_t>(cols)]);
    for (int c = 0; c < cols; ++c)
      mBlock[r][c].Init(this, r, c, PositionOn(board, player, r, c), showTiles);
  }
  ApplyLayout(data);
}

Formation::~Formation() = default;

void Formation::ApplyLayout(const ruvo::bind::LuaTable& data) {
  // An absent text throws, but an empty one reads as a single empty cell and stores nothing.
  const std::optional<std::string> text = LuaData::Value<std::optional<std::string>>(data, "array");
  if (!text) throw ruvo::NullReferenceError("Formation: the formation table has no array");
  const FormationOwner& owner = Owner();
  const LayoutLimits limits{maxRow_, maxCol_, owner.TroopsCount(), owner.HeroCount()};
  const std::optional<std::string> failure =
      CombatLogic::ReadLayout(*text, limits, [this](int row, int col, int troop, int hero) {
        // Indexes without At() because ReadLayout compares row and col with these same limits
        // before it calls back.
        mBlock[row][col].SetArmyIndex(troop, hero);
      });
  if (failure) {
    ruvo::framework::Log::Error("Formation array is not pure number.{0}, {1}", *text, *failure);
  }
}

// The cells stay allocated until the formation itself is destroyed, so At() still answers after
// this.
void Formation::Destroy() {
  for (int r = 0; r < maxRow_; ++r) {
    for (int c = 0; c < maxCol_; ++c) mBlock[r][c].Destroy();
  }
}

void Formation::RemoveBlockArmy(const Block* block) {
  if (block == nullptr)
    throw ruvo::NullReferenceError("Formation.RemoveBlockArmy: the cell is null");
  // The argument only supplies coordinates: the cell emptied is this grid's own, even when `block`
  // is a separate object. -1 stands for no troop and no hero.
  At(block->Row, block->Col).SetArmyIndex(-1, -1);
}

Vector3 Formation::GetPosition(int i, int j) const {
  const FormationBoard& board = Board();
  return PositionOn(board, Owner().IsPlayer(), i, j);
}

// One pitch, BoardSize.x, spaces both rows and columns. With pitch 2, row 1 and column 3, a player
// base of (0, 0, 0) gives (6, 0, -2) and an enemy base of (0, 0, 10) gives (6, 0, 12). The indices
// are not checked, so one outside the grid yields a point beyond its edge.
Vector3 Formation::PositionOn(const FormationBoard& board, bool player, int i, int j) {
  const Vector3& base = player ? board.LeftPos : board.RightPos;
  const float pitch = board.BoardSize.x;
  const float along = pitch * static_cast<float>(i);
  return {base.x + pitch * static_cast<float>(j), base.y, player ? base.z - along : base.z + along};
}

void Formation::ChangeRank(Block* dst, Block* src) {
  if (dst == nullptr || src == nullptr) {
    ruvo::framework::Log::Error("Formation.ChangeRank needs two cells, dst: {0}, src: {1}",
                                CellText(dst), CellText(src));
    return;
  }
  // Saved before the first SetArmyIndex, which replaces them. Given the same cell twice, both
  // calls pass its own values.
  const int troops = dst->TroopsId;
  const int hero = dst->HeroID;
  dst->SetArmyIndex(src->TroopsId, src->HeroID);
  src->SetArmyIndex(troops, hero);
}

void Formation::ThrowOutside(int row, int col) const {
  throw ruvo::ArgumentOutOfRangeError(
      "Formation: cell [" + std::to_string(row) + "," + std::to_string(col) + "] is outside the " +
      std::to_string(maxRow_) + " x " + std::to_string(maxCol_) + " grid");
}

FormationOwner& Formation::Owner() const {
  if (ownerTracked_ && !ownerLife_.Alive()) {
    throw ruvo::InvalidOperationError("Formation: its side is gone");
  }
  return *mOwner;
}

const FormationBoard& Formation::Board() const {
  const FormationBoard* board = Owner().CurrentBoard();
  if (board == nullptr) {
    throw ruvo::InvalidOperationError("Formation: the battle's current level has no data");
  }
  return *board;
}

}  // namespace Ruvo::CombatLogic
