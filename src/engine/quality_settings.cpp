/*
 * Keeps the current quality level and tells registered listeners about it. SetQualityLevel checks
 * the index, stores the level and then calls the listeners in the order they were added, so a
 * listener that asks for the level already reads the new one.
 */
#include "engine/quality_settings.h"

#include <algorithm>

#include "common/errors.h"

namespace ruvo::engine {

QualitySettings::QualitySettings() : names_(kLevelNames.begin(), kLevelNames.end()) {}

QualitySettings::~QualitySettings() = default;

void QualitySettings::SetQualityLevel(int index, bool applyExpensiveChanges) {
  if (index < 0 || index >= kLevelCount) {
    throw ArgumentOutOfRangeError("quality level " + std::to_string(index) +
                                  " is outside the range 0 to " + std::to_string(kLevelCount - 1));
  }
  // Built before level_ is overwritten, so previous keeps the old level: going from 5 to 2 yields
  // previous 5 and level 2.
  Change change{level_, index, applyExpensiveChanges};
  level_ = index;
  // A snapshot, so listeners may add or remove listeners while they are told; one removed
  // meanwhile is skipped.
  std::vector<Entry> snapshot = listeners_;
  for (const Entry& e : snapshot) {
    bool still = std::any_of(listeners_.begin(), listeners_.end(),
                             [&](const Entry& l) { return l.id == e.id; });
    // The snapshot's entry shares ownership of the function, so a listener that removes itself
    // stays alive until its call returns.
    if (still) (*e.fn)(change);
  }
}

QualitySettings::ListenerHandle QualitySettings::AddChangeListener(Listener listener) {
  if (!listener) throw ArgumentError("AddChangeListener: the listener function is empty");
  std::uint64_t id = next_id_++;
  listeners_.push_back({id, std::make_shared<Listener>(std::move(listener))});
  return ListenerHandle{id};
}

bool QualitySettings::RemoveChangeListener(ListenerHandle handle) {
  auto it = std::find_if(listeners_.begin(), listeners_.end(),
                         [&](const Entry& e) { return e.id == handle.id; });
  if (!handle || it == listeners_.end()) return false;
  listeners_.erase(it);
  return true;
}

}  // namespace ruvo::engine
