/*
 * Controls the engine's time scale from a game speed and a pause flag, and collects shutdown
 * requests. The setters change only their own field and leave the combining to Apply, so pausing
 * never loses the speed.
 */
#include "framework/service/base_component.h"

#include <cmath>
#include <string>

#include "common/errors.h"
#include "engine/engine.h"
#include "framework/log/log.h"

namespace ruvo::framework {

void BaseComponent::OnServiceAwake() { gameSpeed_ = GetEngine().GetTime().TimeScale(); }

void BaseComponent::SetGameSpeed(float speed) {
  // Checked before anything is stored, so a refused value leaves the old speed in force; 0 is
  // allowed.
  if (!std::isfinite(speed) || speed < 0.0f) {
    throw ArgumentOutOfRangeError("Game speed must be a finite value >= 0, got " +
                                  std::to_string(speed) + ".");
  }
  gameSpeed_ = speed;
  Apply();
}

void BaseComponent::PauseGame() {
  paused_ = true;
  Apply();
}

void BaseComponent::ResumeGame() {
  paused_ = false;
  Apply();
}

void BaseComponent::Shutdown(ShutdownType type) {
  Log::Info("Shutdown game framework ({0})...", ShutdownTypeName(type));
  // The recorded request only rises, which relies on the order in which ShutdownType declares its
  // values.
  if (type > requestedShutdown_) requestedShutdown_ = type;
  if (type == ShutdownType::Quit) GetEngine().RequestQuit();
}

void BaseComponent::Apply() { GetEngine().GetTime().SetTimeScale(paused_ ? 0.0f : gameSpeed_); }

}  // namespace ruvo::framework
