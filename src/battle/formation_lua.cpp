/*
 * Registers formations and their cells with the script environment, mostly by binding the C++
 * methods and fields directly. No constructor is registered for a formation, whereas a script may
 * make a cell for one. The grid reaches scripts as nested lists of pointers to cells that the
 * formation goes on owning.
 */
#include "battle/formation_lua.h"

#include <cstddef>
#include <memory>
#include <vector>

#include "battle/block.h"
#include "battle/formation.h"
#include "battle/normal_entity.h"
#include "script/bind/bind.h"
#include "script/engine_values_lua.h"

namespace Ruvo {
namespace bind = ruvo::bind;
using CombatLogic::Block;
using CombatLogic::Formation;
using ruvo::engine::Vector3;

namespace {

// The grid as scripts index it: mBlock[row + 1][col + 1].
std::vector<std::vector<Block*>> Rows(const Formation& f) {
  // The lists are built anew on each call, but the pointers lead to the formation's own cells: a
  // change to a cell reaches the grid, a change to the lists does not. On a 2 x 3 grid,
  // mBlock[2][3] in a script is At(1, 2). The pointers hold only as long as the formation lives.
  std::vector<std::vector<Block*>> rows(static_cast<std::size_t>(f.MaxRow()));
  for (int r = 0; r < f.MaxRow(); ++r) {
    rows[r].reserve(static_cast<std::size_t>(f.MaxCol()));
    for (int c = 0; c < f.MaxCol(); ++c) rows[r].push_back(&f.At(r, c));
  }
  return rows;
}

}  // namespace

void BindFormation(bind::LuaEnv& env) {
  // Construction of a formation takes its side, which scripts reach through the side itself.
  bind::Class<Formation>(env, "Ruvo.CombatLogic.Formation")
      .Method("Destroy", &Formation::Destroy)
      .Method("LoadFinished", &Formation::LoadFinished)
      .Method("RemoveBlockArmy", &Formation::RemoveBlockArmy)
      .Method("GetPosition", &Formation::GetPosition)
      .Method("ChangeRank", &Formation::ChangeRank)
      .Property("MaxRow", &Formation::MaxRow)
      .Property("MaxCol", &Formation::MaxCol)
      .Property("IsPlayer", &Formation::IsPlayer)
      .Property("mBlock", &Rows);

  bind::Class<Block>(env, "Ruvo.CombatLogic.Block")
      .Constructor([](Formation* formation, int row, int col) {
        // A cell made here does not join the grid. Passing it to RemoveBlockArmy empties the
        // grid's cell at the same Row and Col and leaves this one as it was.
        return std::make_unique<Block>(formation, row, col);
      })
      .Method("Destroy", &Block::Destroy)
      .Method("GetPosition", &Block::GetPosition)
      .Method("OnEntityCreate", &Block::OnEntityCreate)
      .Method("SetArmyIndex", &Block::SetArmyIndex)
      .Method("IsEmpty", &Block::IsEmpty)
      .Field("Row", &Block::Row)
      .Field("Col", &Block::Col)
      .Field("Index", &Block::Index)
      .Field("TroopsId", &Block::TroopsId)
      .Field("HeroID", &Block::HeroID)
      .Field("mPos", &Block::mPos)
      .Property("mFormation", &Block::GetFormation)
      .Property("mEntity",
                [](const Block& b) -> CombatLogic::NormalEntity* { return b.mEntity.get(); });
}

}  // namespace Ruvo
