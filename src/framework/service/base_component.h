#pragma once
// The base service: editor flags, the game speed and pause, and shutdown requests. The game
// speed is the engine's time scale while the game runs; pausing sets the time scale to 0 and
// resuming restores the game speed. A speed set while paused takes effect on resume.
#include "engine/system_language.h"
#include "framework/service/service_component.h"
#include "framework/service/shutdown_type.h"

namespace ruvo::framework {

class BaseComponent : public ServiceComponent {
 public:
  /// True when resources and scripts are read from the source folders (development only).
  bool EditorResourceMode() const { return editorResourceMode_; }
  /// Turns the editor resource mode on or off.
  void SetEditorResourceMode(bool on) { editorResourceMode_ = on; }

  /// The language forced in editor resource mode; Unknown when none is set.
  engine::SystemLanguage EditorLanguage() const { return editorLanguage_; }
  /// Sets the editor language (Unknown: none).
  void SetEditorLanguage(engine::SystemLanguage language) { editorLanguage_ = language; }

  /// The game speed (1 is normal).
  float GameSpeed() const { return gameSpeed_; }
  /// Sets the game speed; a negative or non-finite value is an ArgumentOutOfRangeError.
  void SetGameSpeed(float speed);
  /// True while the game is paused.
  bool IsGamePaused() const { return paused_; }
  /// True when the game speed is 1.
  bool IsNormalGameSpeed() const { return gameSpeed_ == 1.0f; }
  /// Stops game time (time scale 0) and remembers the game speed.
  void PauseGame();
  /// Restores the game speed as the time scale.
  void ResumeGame();
  /// Sets the game speed back to 1.
  void ResetNormalGameSpeed() { SetGameSpeed(1.0f); }

  /// Asks for a shutdown of `type` (see ShutdownType): Quit asks the engine to end the run,
  /// Restart is recorded for the runner, None is only logged.
  void Shutdown(ShutdownType type);
  /// The heaviest shutdown asked for so far; None until one is.
  ShutdownType RequestedShutdown() const { return requestedShutdown_; }

 protected:
  /// Takes the engine's time scale as the starting game speed.
  void OnServiceAwake() override;

 private:
  void Apply();

  bool editorResourceMode_ = false;
  engine::SystemLanguage editorLanguage_ = engine::SystemLanguage::Unknown;
  float gameSpeed_ = 1.0f;
  bool paused_ = false;
  ShutdownType requestedShutdown_ = ShutdownType::None;
};

}  // namespace ruvo::framework
