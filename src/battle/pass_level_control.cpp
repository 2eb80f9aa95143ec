/*
 * Keeps at most one battle level and swaps it by id. Switching, explicit destruction and the
 * destructor release the level through the same helper, while the camera query and explicit
 * destruction throw when there is no level.
 */
#include "battle/pass_level_control.h"

#include <exception>
#include <string>

#include "common/errors.h"
#include "framework/log/log.h"

namespace Ruvo::CombatLogic {

namespace {

[[noreturn]] void ThrowNoLevel(const char* operation) {
  throw ruvo::InvalidOperationError(std::string("PassLevelControl.") + operation +
                                    ": there is no current level");
}

}  // namespace

PassLevelControl::~PassLevelControl() {
  try {
    // An exception that leaves a destructor ends the program, so a std::exception from destroying
    // the level is logged here and goes no further.
    DropLevel();
  } catch (const std::exception& e) {
    ruvo::framework::Log::Error("PassLevelControl: destroying the level failed: {0}", e.what());
  }
}

void PassLevelControl::DropLevel() {
  // Emptying the member before Destroy runs means that a Destroy that throws still leaves no
  // current level behind.
  std::unique_ptr<PassLevel> level = std::move(mBasePassLevel);
  if (level && !level->IsDestroyed()) level->Destroy();
}

void PassLevelControl::ChangeBasePassLevel(int passId) {
  // A level whose Data() is null matches no id, so it is replaced even when the same id is asked
  // for again.
  if (mBasePassLevel && mBasePassLevel->Data() != nullptr && mBasePassLevel->Data()->Id == passId) {
    return;
  }
  DropLevel();
  mBasePassLevel = PassLevel::Create(passId);
}

bool PassLevelControl::LoadFinished() const {
  return mBasePassLevel != nullptr && mBasePassLevel->IsLoaded();
}

ruvo::engine::Camera* PassLevelControl::GetBaseCamera() const {
  if (!mBasePassLevel) ThrowNoLevel("GetBaseCamera");
  return mBasePassLevel->Camera();
}

void PassLevelControl::Destroy() {
  if (!mBasePassLevel) ThrowNoLevel("Destroy");
  DropLevel();
}

}  // namespace Ruvo::CombatLogic
