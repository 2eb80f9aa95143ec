#pragma once
// The modal message dialog: a title, a message, one object per layout mode and the labels of
// up to three kinds of button (confirm, cancel, other). GameDataComponent shows it and calls
// OnOpen with a DialogParams; a button handler hides it, calls its callback with the user data
// and closes it.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/game_object.h"
#include "engine/ui/text.h"
#include "ui/dialog_params.h"
#include "ui/object_ref.h"

namespace ruvo::engine {
class ComponentRegistry;
}

namespace Ruvo {

class GameDataComponent;

class DialogForm : public ruvo::engine::Component {
 public:
  /// Shows the record: mode object, texts, labels, pause and callbacks. Null clears the
  /// record with the warning "DialogParams is invalid.".
  void OnOpen(const DialogParams* userData);
  /// Resumes the game if the dialog paused it and resets the texts, labels, user data,
  /// callbacks and record; the mode objects stay as they are.
  void OnClose(bool isShutdown, const DialogParams* userData);
  /// The confirm button: hides the dialog, calls OnClickConfirm with the user data, closes.
  void OnConfirmButtonClick();
  /// The cancel button, as the confirm button with OnClickCancel.
  void OnCancelButtonClick();
  /// The third button, as the confirm button with OnClickOther.
  void OnOtherButtonClick();

  /// The open dialog's mode; 1 when closed.
  int DialogMode() const { return mDialogMode; }
  /// True while the open dialog pauses the game.
  bool PauseGame() const { return mPauseGame; }
  /// The open dialog's user data; empty when closed.
  const std::string& UserData() const { return mUserData; }
  /// The open dialog's record; null when closed.
  const DialogParams* Params() const { return mDialogParams ? &*mDialogParams : nullptr; }

  /// The title text element.
  ruvo::engine::Text* TitleText() const { return mTitleText.Get(); }
  void SetTitleText(ruvo::engine::Text* text) { mTitleText = text; }
  /// The message text element.
  ruvo::engine::Text* MessageText() const { return mMessageText.Get(); }
  void SetMessageText(ruvo::engine::Text* text) { mMessageText = text; }
  /// One object per mode; mode i (from 1) shows the i-th.
  std::vector<ruvo::engine::GameObject*> ModeObjects() const;
  void SetModeObjects(const std::vector<ruvo::engine::GameObject*>& objects);
  /// Every label of the confirm buttons.
  std::vector<ruvo::engine::Text*> ConfirmTexts() const;
  void SetConfirmTexts(const std::vector<ruvo::engine::Text*>& texts);
  /// Every label of the cancel buttons.
  std::vector<ruvo::engine::Text*> CancelTexts() const;
  void SetCancelTexts(const std::vector<ruvo::engine::Text*>& texts);
  /// Every label of the third buttons.
  std::vector<ruvo::engine::Text*> OtherTexts() const;
  void SetOtherTexts(const std::vector<ruvo::engine::Text*>& texts);

  /// The service whose CloseDialog hides this dialog (the registry's when none is set).
  void SetOwner(GameDataComponent* owner);

  /// Adds the type and its prefab fields to `registry`.
  static void Register(ruvo::engine::ComponentRegistry& registry);

 private:
  using TextRefs = std::vector<detail::ObjectRef<ruvo::engine::Text>>;

  void OnButtonClick(DialogCallback DialogForm::*callback);
  void Hide();
  void PauseGameFor(bool pause);

  detail::ObjectRef<ruvo::engine::Text> mTitleText;
  detail::ObjectRef<ruvo::engine::Text> mMessageText;
  std::vector<detail::ObjectRef<ruvo::engine::GameObject>> mModeObjects;
  TextRefs mConfirmTexts;
  TextRefs mCancelTexts;
  TextRefs mOtherTexts;
  std::optional<DialogParams> mDialogParams;
  int mDialogMode = 1;
  bool mPauseGame = false;
  std::string mUserData;
  DialogCallback mOnClickConfirm;
  DialogCallback mOnClickCancel;
  DialogCallback mOnClickOther;
  detail::ObjectRef<GameDataComponent> mOwner;
  std::uint64_t mOpenCount = 0;  // tells a button whether its callback opened a new dialog
};

}  // namespace Ruvo
