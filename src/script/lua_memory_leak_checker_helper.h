#pragma once
// Front of the script runtime's leak checker. The checker is inert here: no snapshot is ever
// stored, so the helper always reports no leaks.
#include <optional>
#include <string>

namespace Ruvo {

class LuaMemoryLeakCheckerHelper {
 public:
  LuaMemoryLeakCheckerHelper() = delete;

  static void StartMemoryLeakCheck() {}
  static void MemoryLeakCheck() {}
  static std::string MemoryLeakReport() { return "null"; }
  /// Forgets the stored snapshot.
  static void StopMemoryLeakCheck() { Snapshot().reset(); }
  /// Potential leaks of the snapshot; 0 without one.
  static int PotentialLeakCount() { return Snapshot() ? Snapshot()->potentialLeaks : 0; }
  /// The snapshot as text; "null" without one.
  static std::string MemoryTableString() { return Snapshot() ? Snapshot()->text : "null"; }

 private:
  struct LeakSnapshot {
    int potentialLeaks = 0;
    std::string text;
  };
  static std::optional<LeakSnapshot>& Snapshot() {
    static std::optional<LeakSnapshot> snapshot;
    return snapshot;
  }
};

}  // namespace Ruvo
