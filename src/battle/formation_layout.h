#pragma once
// The layout text of a formation: one line a row (lines end at a line feed), one cell a column
// within a line (cells separated by commas, empty ones included). A cell is empty (white space
// only), a number t, or t@h: t is the 1-based position of a troop entry in the side's troop
// list and h that of a hero entry in its hero list; 0 names none, and text after a second @ is
// ignored. "1,2@1\n,3" on a 2 x 3 grid sets [0,0] to troop 0, [0,1] to troop 1 with hero 0
// and [1,1] to troop 2; positions are stored 0-based, -1 for none.
//
// Reading stops at the first cell that fails: a part that is not a decimal number, a negative
// or out-of-range number, a non-empty cell outside the grid, or a position beyond the side's
// lists. The cells read before it stay stored; the failure's message names the cell.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace Ruvo::CombatLogic {

/// The grid and the side's list sizes that a layout must stay within.
struct LayoutLimits {
  int rows = 0;
  int cols = 0;
  int troops = 0;
  int heroes = 0;
};

namespace layout_detail {

enum class Fault { None, NotNumber, Negative, TooLarge, OutsideGrid, NoSuchTroop, NoSuchHero };

constexpr bool IsSpace(char c) noexcept {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

constexpr std::string_view Trim(std::string_view s) noexcept {
  while (!s.empty() && IsSpace(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsSpace(s.back())) s.remove_suffix(1);
  return s;
}

// A decimal number with an optional sign, less one: the 0-based position it names.
// Cells are a few characters long: a plain loop finds their separators faster than a library
// search, whose call costs more than the scan.
constexpr std::size_t FindShort(std::string_view s, char c) noexcept {
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == c) return i;
  }
  return std::string_view::npos;
}

constexpr Fault ParsePosition(std::string_view part, int& out) noexcept {
  part = Trim(part);
  bool negative = false;
  if (!part.empty() && (part.front() == '+' || part.front() == '-')) {
    negative = part.front() == '-';
    part.remove_prefix(1);
  }
  if (part.empty()) return Fault::NotNumber;
  long long value = 0;
  bool tooLarge = false;
  for (char c : part) {
    if (c < '0' || c > '9') return Fault::NotNumber;
    if (!tooLarge) {
      value = value * 10 + (c - '0');
      tooLarge = value > 2147483647LL;
    }
  }
  if (tooLarge) return Fault::TooLarge;
  if (negative && value != 0) return Fault::Negative;
  out = static_cast<int>(value) - 1;
  return Fault::None;
}

/// The message of a failed cell.
std::string Describe(Fault fault, std::size_t row, std::size_t col, std::string_view cell,
                     const LayoutLimits& limits);

}  // namespace layout_detail

/// Reads `text` cell by cell, calling `store(row, col, troop, hero)` for each non-empty cell in
/// reading order. Returns the failure's message when a cell fails (nothing after it is read),
/// nothing when the whole text was read.
template <class Store>
std::optional<std::string> ReadLayout(std::string_view text, const LayoutLimits& limits,
                                      Store&& store) {
  using namespace layout_detail;
  std::size_t row = 0;
  for (;;) {
    const std::size_t lineEnd = text.find('\n');
    std::string_view line = text.substr(0, lineEnd);
    std::size_t col = 0;
    for (;;) {
      const std::size_t cellEnd = FindShort(line, ',');
      const std::string_view cell = Trim(line.substr(0, cellEnd));
      if (!cell.empty()) {
        const std::size_t at = FindShort(cell, '@');
        int troop = -1;
        int hero = -1;
        Fault fault = ParsePosition(cell.substr(0, at), troop);
        if (fault == Fault::None && at != std::string_view::npos) {
          std::string_view rest = cell.substr(at + 1);
          fault = ParsePosition(rest.substr(0, FindShort(rest, '@')), hero);
        }
        if (fault == Fault::None) {
          if (row >= static_cast<std::size_t>(limits.rows) ||
              col >= static_cast<std::size_t>(limits.cols)) {
            fault = Fault::OutsideGrid;
          } else if (troop >= limits.troops) {
            fault = Fault::NoSuchTroop;
          } else if (hero >= limits.heroes) {
            fault = Fault::NoSuchHero;
          }
        }
        if (fault != Fault::None) [[unlikely]] {
          return Describe(fault, row, col, cell, limits);
        }
        store(static_cast<int>(row), static_cast<int>(col), troop, hero);
      }
      if (cellEnd == std::string_view::npos) break;
      line.remove_prefix(cellEnd + 1);
      ++col;
    }
    if (lineEnd == std::string_view::npos) break;
    text.remove_prefix(lineEnd + 1);
    ++row;
  }
  return std::nullopt;
}

}  // namespace Ruvo::CombatLogic
