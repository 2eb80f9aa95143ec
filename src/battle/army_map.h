#pragma once
// A side's armies by the cell they stand on, kept in the order in which they were added. A
// move re-keys an entry where it stands and a swap exchanges the armies of two entries, so a
// walk over the map after editing still follows the order of creation. The map owns its
// armies. Lookups are linear: the map changes only while the player edits.
#include <cstddef>
#include <memory>
#include <utility>
#include <vector>

#include "battle/army.h"

namespace Ruvo::CombatLogic {

class Block;

class ArmyMap {
 public:
  using Entry = std::pair<Block*, std::unique_ptr<Army>>;

  /// The army on `block`, or null.
  Army* Find(const Block* block) const {
    const std::size_t i = IndexOf(block);
    return i == npos ? nullptr : entries_[i].second.get();
  }
  /// Adds `army` under `block` at the end; the caller makes sure `block` has no entry yet.
  void Add(Block* block, std::unique_ptr<Army> army) {
    entries_.emplace_back(block, std::move(army));
  }
  /// Re-keys the entry of `from` to `to` where it stands; false when `from` has no entry.
  bool Rekey(const Block* from, Block* to) {
    const std::size_t i = IndexOf(from);
    if (i == npos) return false;
    entries_[i].first = to;
    return true;
  }
  /// Exchanges the armies of the entries of `a` and `b`; false when either has none.
  bool Swap(const Block* a, const Block* b) {
    const std::size_t i = IndexOf(a);
    const std::size_t j = IndexOf(b);
    if (i == npos || j == npos) return false;
    std::swap(entries_[i].second, entries_[j].second);
    return true;
  }
  /// Takes the entry of `block` out of the map; null when it has none.
  std::unique_ptr<Army> Take(const Block* block) {
    const std::size_t i = IndexOf(block);
    if (i == npos) return nullptr;
    std::unique_ptr<Army> army = std::move(entries_[i].second);
    entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(i));
    return army;
  }
  /// The entry holding `army`, or null.
  const Entry* EntryOf(const Army* army) const {
    for (const Entry& e : entries_)
      if (e.second.get() == army) return &e;
    return nullptr;
  }
  /// The entries in order.
  const std::vector<Entry>& Entries() const { return entries_; }
  std::size_t Size() const { return entries_.size(); }
  /// Takes every entry out, in order.
  std::vector<Entry> TakeAll() { return std::exchange(entries_, {}); }

 private:
  static constexpr std::size_t npos = static_cast<std::size_t>(-1);
  std::size_t IndexOf(const Block* block) const {
    for (std::size_t i = 0; i < entries_.size(); ++i)
      if (entries_[i].first == block) return i;
    return npos;
  }

  std::vector<Entry> entries_;
};

}  // namespace Ruvo::CombatLogic
