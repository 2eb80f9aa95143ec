#pragma once
// What a dialog shows and what its buttons do: a plain record that the caller fills and hands
// to GameDataComponent::OpenDialog; the dialog keeps a copy while it is open.
#include <functional>
#include <string>

namespace Ruvo {

/// Called after a dialog button closed the dialog, with the record's UserData.
using DialogCallback = std::function<void(const std::string& userData)>;

class DialogParams {
 public:
  /// Number (from 1) of the dialog's mode object to show.
  int Mode = 1;
  /// Title text.
  std::string Title;
  /// Message text.
  std::string Message;
  /// Pauses the game while the dialog is open.
  bool PauseGame = false;
  /// Label of the confirm buttons; empty: the localized "ConfirmButton".
  std::string ConfirmText;
  /// Called after the confirm button closed the dialog.
  DialogCallback OnClickConfirm;
  /// Label of the cancel buttons; empty: the localized "CancelButton".
  std::string CancelText;
  /// Called after the cancel button closed the dialog.
  DialogCallback OnClickCancel;
  /// Label of the third buttons; empty: the localized "Dialog.OtherButton".
  std::string OtherText;
  /// Called after the third button closed the dialog.
  DialogCallback OnClickOther;
  /// Passed to the callbacks.
  std::string UserData;
};

}  // namespace Ruvo
