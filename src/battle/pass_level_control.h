#pragma once
// The current level of one battle, switched by level id. Asking again for the id already
// current keeps that level; any other id destroys it first and then creates the new one, so a
// creation that fails leaves the control without a level (the error reaches the caller).
// A level that someone else destroyed still counts as current until it is switched or the
// control is destroyed; it is then only forgotten. Main thread only.
#include <memory>

#include "battle/pass_level.h"
#include "common/trackable.h"

namespace ruvo::engine {
class Camera;
}

namespace Ruvo::CombatLogic {

class PassLevelControl : public ruvo::Trackable {
 public:
  PassLevelControl() = default;
  PassLevelControl(const PassLevelControl&) = delete;
  PassLevelControl& operator=(const PassLevelControl&) = delete;
  /// Destroys the current level, if any.
  ~PassLevelControl() override;

  /// Makes level `passId` current unless it is already (see PassLevel::Create for failures).
  void ChangeBasePassLevel(int passId);
  /// True when a level is current and its model is shown.
  bool LoadFinished() const;
  /// The current level, or null.
  PassLevel* GetCurrentPassLevel() const { return mBasePassLevel.get(); }
  /// The current level's camera (null until it is shown); InvalidOperationError without one.
  ruvo::engine::Camera* GetBaseCamera() const;
  /// Destroys the current level and forgets it; InvalidOperationError without one.
  void Destroy();

 private:
  // Destroys the current level unless that happened already, and forgets it.
  void DropLevel();

  std::unique_ptr<PassLevel> mBasePassLevel;
};

}  // namespace Ruvo::CombatLogic
