#pragma once
// The engine's quality levels: six named levels from "Fastest" (0) to "Fantastic" (5), the
// highest being the default. Headless: a level changes no drawing by itself; listeners (a
// renderer, effect budgets) are told of every change and apply what the level means.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace ruvo::engine {

class QualitySettings {
 public:
  /// What a listener is told after SetQualityLevel.
  struct Change {
    int previous;                // the level before the call
    int level;                   // the level now
    bool applyExpensiveChanges;  // apply costly changes (anti-aliasing ...) at once
  };
  using Listener = std::function<void(const Change&)>;
  /// Names one listener for removal; 0 is none.
  struct ListenerHandle {
    std::uint64_t id = 0;
    explicit operator bool() const { return id != 0; }
  };

  static constexpr int kLevelCount = 6;
  static constexpr int kDefaultLevel = 5;
  static constexpr std::array<std::string_view, kLevelCount> kLevelNames = {
      "Fastest", "Fast", "Simple", "Good", "Beautiful", "Fantastic"};

  QualitySettings();
  QualitySettings(const QualitySettings&) = delete;
  QualitySettings& operator=(const QualitySettings&) = delete;
  ~QualitySettings();

  /// The level names, lowest first.
  const std::vector<std::string>& Names() const { return names_; }
  /// The current level (0 to 5).
  int GetQualityLevel() const { return level_; }
  /// Name of the current level.
  const std::string& CurrentName() const { return names_[static_cast<std::size_t>(level_)]; }
  /// Makes `index` the current level and tells every listener (also when it was current
  /// already, so listeners may re-apply). Outside 0..5 raises ArgumentOutOfRangeError and
  /// changes nothing. A listener's exception propagates after the level is set; the listeners
  /// after it are not called.
  void SetQualityLevel(int index, bool applyExpensiveChanges = true);
  /// Registers `listener`; an empty function raises ArgumentError.
  ListenerHandle AddChangeListener(Listener listener);
  /// Removes a listener (also from inside a notification); false when it was not registered.
  bool RemoveChangeListener(ListenerHandle handle);

 private:
  struct Entry {
    std::uint64_t id;
    std::shared_ptr<Listener> fn;
  };

  std::vector<std::string> names_;
  int level_ = kDefaultLevel;
  std::vector<Entry> listeners_;
  std::uint64_t next_id_ = 1;
};

}  // namespace ruvo::engine
