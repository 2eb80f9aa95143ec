/*
 * Words the failure that stops the reading of a layout: the cell's place, its quoted text and the
 * reason, with the limit it broke for the grid and list faults.
 */
#include "battle/formation_layout.h"

#include <string>

namespace Ruvo::CombatLogic::layout_detail {

std::string Describe(Fault fault, std::size_t row, std::size_t col, std::string_view cell,
                     const LayoutLimits& limits) {
  // Row and column count from 0, so the text "1,x" reports cell [0,1] "x".
  std::string out = "cell [" + std::to_string(row) + "," + std::to_string(col) + "] \"" +
                    std::string(cell) + "\" ";
  switch (fault) {
    case Fault::NotNumber:
      out += "is not a number or a number@number";
      break;
    case Fault::Negative:
      out += "names a negative position";
      break;
    case Fault::TooLarge:
      out += "names a position too large for a number";
      break;
    case Fault::OutsideGrid:
      out += "lies outside the " + std::to_string(limits.rows) + " x " +
             std::to_string(limits.cols) + " grid";
      break;
    // With 3 troops the text "4" names position 3 and ends here, while "3" names position 2 and
    // passes.
    case Fault::NoSuchTroop:
      out += "names a troop beyond the side's " + std::to_string(limits.troops) + " troops";
      break;
    case Fault::NoSuchHero:
      out += "names a hero beyond the side's " + std::to_string(limits.heroes) + " heroes";
      break;
    // ReadLayout calls this only for a real fault; the case keeps the switch complete.
    case Fault::None:
      out += "is fine";
      break;
  }
  return out;
}

}  // namespace Ruvo::CombatLogic::layout_detail
