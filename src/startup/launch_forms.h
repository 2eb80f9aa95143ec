#pragma once
// What the launch procedure needs of the built-in forms: the loading form, the build
// information and the default dictionary. The default reaches them through the registry's
// GameDataComponent; tests and hosts without it pass their own.
#include <memory>

namespace Ruvo {

class ILaunchForms {
 public:
  virtual ~ILaunchForms() = default;
  /// Shows the loading form.
  virtual void OpenLoadingUI() = 0;
  /// Reads the packaged build information.
  virtual void InitGameData() = 0;
  /// Loads the default localization dictionary (for the current language).
  virtual void InitDefaultDictionary() = 0;
};

/// The forms of Game.GameData; each call logs a warning and does nothing while the registry has
/// no GameDataComponent.
std::unique_ptr<ILaunchForms> MakeGameDataLaunchForms();

}  // namespace Ruvo
