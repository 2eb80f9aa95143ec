#pragma once
// Short ways to the built-in dialog and loading forms of the registry's GameDataComponent, for
// the start-up procedures that run before any script form exists. The UI-form manager argument
// is accepted for the callers' sake and not used: the built-in forms live outside its groups.
// Main thread only.
#include "ui/dialog_params.h"
#include "ui/loading_form.h"

namespace ruvo::framework {
class UIComponent;
}

namespace Ruvo {

class NativeUIExtension {
 public:
  NativeUIExtension() = delete;

  /// Opens the built-in dialog with `dialogParams`; without a GameDataComponent it logs a
  /// warning and opens nothing.
  static void OpenNativeDialog(ruvo::framework::UIComponent* ui, const DialogParams& dialogParams);
  /// Opens the built-in loading form and returns it; null (with a warning) when there is no
  /// GameDataComponent or the form can not be built.
  static LoadingForm* OpenLoadingUI(ruvo::framework::UIComponent* ui);
  /// Hides the built-in loading form, if there is one.
  static void CloseLoadingUI();
};

}  // namespace Ruvo
