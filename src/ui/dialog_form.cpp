/*
 * Fills a dialog's scene objects from a parameter record and runs its button callbacks. OnOpen
 * spreads the record over labels, mode objects, pause state and callback members; the buttons
 * share one path that hides the dialog, calls the stored callback and then clears everything
 * through OnClose. An open counter links the two: a callback may open the same dialog again, and
 * the changed count keeps the cleanup from wiping the new content. Scene objects are resolved at
 * each use, and those that yield null are skipped.
 */
#include "ui/dialog_form.h"

#include <utility>

#include "engine/component_registry.h"
#include "framework/service/base_component.h"
#include "framework/localization/localization_component.h"
#include "framework/log/log.h"
#include "ui/game_data_component.h"
#include "ui/service_lookup.h"

namespace Ruvo {

using ruvo::engine::GameObject;
using ruvo::engine::Text;
using ruvo::framework::Log;

namespace {

constexpr const char* kConfirmKey = "ConfirmButton";
constexpr const char* kCancelKey = "CancelButton";
constexpr const char* kOtherKey = "Dialog.OtherButton";

std::string Localized(const char* key) {
  const auto* localization =
      detail::ServiceOr<ruvo::framework::LocalizationComponent>(Game::Localization());
  // Without a localization service the key itself is the most telling label.
  return localization != nullptr ? localization->GetString(key) : std::string(key);
}

void SetText(Text* text, const std::string& value) {
  if (text != nullptr) text->SetText(value);
}

// Every label gets `text`, or the localized `key` when `text` is empty.
void SetLabels(const std::vector<detail::ObjectRef<Text>>& labels, const std::string& text,
               const char* key) {
  const std::string value = text.empty() ? Localized(key) : text;
  for (const auto& label : labels) SetText(label.Get(), value);
}

}  // namespace

void DialogForm::OnOpen(const DialogParams* userData) {
  if (userData == nullptr) {
    mDialogParams.reset();
    Log::Warning("DialogParams is invalid.");
    return;
  }
  // Copied first: the record may be the one this dialog holds.
  DialogParams params = *userData;
  // Counted only for a valid record; OnButtonClick compares the value before and after its
  // callback to see whether an open happened in between.
  ++mOpenCount;
  mDialogMode = params.Mode;
  // Modes count from 1: with three objects and Mode 2 only the second is active, and a Mode
  // outside 1 to 3 leaves all three inactive. The index advances past a null reference too, so the
  // objects after it keep their numbers.
  int i = 1;
  for (const auto& ref : mModeObjects) {
    if (GameObject* mode = ref.Get()) mode->SetActive(i == mDialogMode);
    ++i;
  }
  SetText(TitleText(), params.Title);
  SetText(MessageText(), params.Message);
  PauseGameFor(params.PauseGame);
  mUserData = params.UserData;
  SetLabels(mConfirmTexts, params.ConfirmText, kConfirmKey);
  SetLabels(mCancelTexts, params.CancelText, kCancelKey);
  SetLabels(mOtherTexts, params.OtherText, kOtherKey);
  mOnClickConfirm = params.OnClickConfirm;
  mOnClickCancel = params.OnClickCancel;
  mOnClickOther = params.OnClickOther;
  // Moved last, because the lines above still read from params.
  mDialogParams = std::move(params);
}

void DialogForm::OnClose(bool /*isShutdown*/, const DialogParams* /*userData*/) {
  PauseGameFor(false);
  mDialogMode = 1;
  SetText(TitleText(), "");
  SetText(MessageText(), "");
  mUserData.clear();
  // An empty text selects the localized default, so the buttons return to their standard labels
  // while title and message become blank.
  SetLabels(mConfirmTexts, "", kConfirmKey);
  SetLabels(mCancelTexts, "", kCancelKey);
  SetLabels(mOtherTexts, "", kOtherKey);
  mOnClickConfirm = nullptr;
  mOnClickCancel = nullptr;
  mOnClickOther = nullptr;
  mDialogParams.reset();
}

void DialogForm::PauseGameFor(bool pause) {
  // Every open that asks for a pause pauses, even when this dialog paused before: the scripts
  // may have resumed the game since. Only a pause this dialog made is undone, also when a new
  // record replaces an open one.
  if (!pause && !mPauseGame) return;
  if (auto* base = detail::ServiceOr<ruvo::framework::BaseComponent>(Game::Base())) {
    if (pause) {
      base->PauseGame();
    } else {
      base->ResumeGame();
    }
  }
  mPauseGame = pause;
}

void DialogForm::OnConfirmButtonClick() { OnButtonClick(&DialogForm::mOnClickConfirm); }
void DialogForm::OnCancelButtonClick() { OnButtonClick(&DialogForm::mOnClickCancel); }
void DialogForm::OnOtherButtonClick() { OnButtonClick(&DialogForm::mOnClickOther); }

// The member pointer picks the stored callback, so the three buttons share one sequence. Hiding
// comes before the call: a callback may show this dialog again, and hiding afterwards would take
// the new one off the screen.
void DialogForm::OnButtonClick(DialogCallback DialogForm::*callback) {
  Hide();
  // Copies: the callback may open a new dialog, which replaces the stored callback and data.
  const DialogCallback call = this->*callback;
  const std::string userData = mUserData;
  // With a count of 1 here, a callback that opens another dialog makes it 2; the values differ and
  // OnClose is skipped.
  const std::uint64_t opened = mOpenCount;
  try {
    if (call) call(userData);
  } catch (...) {
    // A callback that throws gets the same cleanup, so a pause made by this dialog does not
    // outlast it; the exception then goes on to the caller.
    if (opened == mOpenCount) OnClose(false, nullptr);
    throw;
  }
  // A dialog the callback opened stays as it was opened.
  if (opened == mOpenCount) OnClose(false, nullptr);
}

void DialogForm::Hide() {
  GameDataComponent* owner = mOwner.Get();
  if (owner == nullptr) owner = detail::ServiceOr<GameDataComponent>(Game::GameData());
  // The owner's CloseDialog acts on the dialog the owner holds, so it is used only when that is
  // this one; otherwise the dialog deactivates its own object.
  if (owner != nullptr && owner->DialogUI() == this) {
    owner->CloseDialog();
  } else {
    GetGameObject().SetActive(false);
  }
}

void DialogForm::SetOwner(GameDataComponent* owner) { mOwner = owner; }

std::vector<GameObject*> DialogForm::ModeObjects() const { return detail::Resolve(mModeObjects); }
void DialogForm::SetModeObjects(const std::vector<GameObject*>& objects) {
  mModeObjects = detail::Track(objects);
}
std::vector<Text*> DialogForm::ConfirmTexts() const { return detail::Resolve(mConfirmTexts); }
void DialogForm::SetConfirmTexts(const std::vector<Text*>& texts) {
  mConfirmTexts = detail::Track(texts);
}
std::vector<Text*> DialogForm::CancelTexts() const { return detail::Resolve(mCancelTexts); }
void DialogForm::SetCancelTexts(const std::vector<Text*>& texts) {
  mCancelTexts = detail::Track(texts);
}
std::vector<Text*> DialogForm::OtherTexts() const { return detail::Resolve(mOtherTexts); }
void DialogForm::SetOtherTexts(const std::vector<Text*>& texts) {
  mOtherTexts = detail::Track(texts);
}

void DialogForm::Register(ruvo::engine::ComponentRegistry& registry) {
  // Fields are given as getter and setter pairs, so values set through the registry are turned
  // into tracked references just as those set from code.
  registry.Add(ruvo::engine::ComponentTypeBuilder<DialogForm>("DialogForm")
                   .OnePerObject()
                   .Field("mTitleText", &DialogForm::TitleText, &DialogForm::SetTitleText)
                   .Field("mMessageText", &DialogForm::MessageText, &DialogForm::SetMessageText)
                   .Field("mModeObjects", &DialogForm::ModeObjects, &DialogForm::SetModeObjects)
                   .Field("mConfirmTexts", &DialogForm::ConfirmTexts, &DialogForm::SetConfirmTexts)
                   .Field("mCancelTexts", &DialogForm::CancelTexts, &DialogForm::SetCancelTexts)
                   .Field("mOtherTexts", &DialogForm::OtherTexts, &DialogForm::SetOtherTexts));
}

}  // namespace Ruvo
