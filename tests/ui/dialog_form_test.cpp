// The dialog: mode objects, texts and default labels, pause while open, the buttons'
// callbacks with the user data, and what closing resets.
#include "ui/dialog_form.h"

#include <stdexcept>
#include <string>
#include <vector>

#include "ui_fixture.h"

namespace ruvo::testing {
namespace {

using Ruvo::DialogParams;

// Uses the host fixture's test templates and registers the three strings that serve as default
// button labels, so an unset label is expected to read "OK", "Cancel" or "Other".
class DialogFormTest : public UiFixture {
 protected:
  void SetUp() override {
    UseTemplates();
    localization_->AddRawString("ConfirmButton", "OK");
    localization_->AddRawString("CancelButton", "Cancel");
    localization_->AddRawString("Dialog.OtherButton", "Other");
  }
  // Opens the dialog through the game data component, as the game does. It throws when there is no
  // dialog because a gtest ASSERT cannot be used in a function that returns a value; gtest reports
  // the exception as a failure of the test.
  Ruvo::DialogForm& Open(const DialogParams& params) {
    gameData_->OpenDialog(&params);
    Ruvo::DialogForm* dialog = gameData_->DialogUI();
    if (dialog == nullptr) throw std::runtime_error("no dialog");
    return *dialog;
  }
  // Element i belongs to mode i + 1. It reads each object's own flag and not its state in the
  // hierarchy, so the result is the same whether the dialog itself is shown or hidden.
  static std::vector<bool> ModesActive(const Ruvo::DialogForm& dialog) {
    std::vector<bool> out;
    for (const auto* mode : dialog.ModeObjects()) out.push_back(mode->ActiveSelf());
    return out;
  }
  static std::vector<std::string> Labels(const std::vector<engine::Text*>& texts) {
    std::vector<std::string> out;
    for (const auto* text : texts) out.push_back(text->GetText());
    return out;
  }
};

TEST_F(DialogFormTest, ModeShowsOnlyItsObjectAndClosingLeavesTheObjectsAsTheyAre) {
  DialogParams params;
  params.Mode = 2;
  params.Title = "Update";
  params.Message = "A new version is ready.";
  Ruvo::DialogForm& dialog = Open(params);
  EXPECT_TRUE(dialog.GetGameObject().ActiveSelf());
  // Mode 2 is the second element. The extra parentheses are needed because the macro would
  // otherwise split its arguments at the commas inside the braces.
  EXPECT_EQ(ModesActive(dialog), (std::vector<bool>{false, true, false}));
  EXPECT_EQ(dialog.DialogMode(), 2);
  EXPECT_EQ(dialog.TitleText()->GetText(), "Update");
  EXPECT_EQ(dialog.MessageText()->GetText(), "A new version is ready.");

  dialog.OnConfirmButtonClick();
  EXPECT_FALSE(dialog.GetGameObject().ActiveSelf());
  // Closing sets the mode back to 1 but leaves the mode objects alone, so the two disagree until
  // the next opening sets the objects again.
  EXPECT_EQ(dialog.DialogMode(), 1);
  EXPECT_EQ(ModesActive(dialog), (std::vector<bool>{false, true, false}));
  EXPECT_EQ(dialog.TitleText()->GetText(), "");
  EXPECT_EQ(dialog.MessageText()->GetText(), "");
  EXPECT_EQ(dialog.Params(), nullptr);

  // Opening in mode 3 has to switch the mode 2 object off as well as its own on, since closing did
  // not.
  params.Mode = 3;
  Open(params);
  EXPECT_EQ(ModesActive(dialog), (std::vector<bool>{false, false, true}));
  EXPECT_EQ(gameData_->DialogUI(), &dialog);  // built once
}

TEST_F(DialogFormTest, EmptyLabelsShowTheLocalizedDefaultsOnEveryLabelOfTheirKind) {
  DialogParams params;
  params.Mode = 3;
  params.CancelText = "Not now";
  Ruvo::DialogForm& dialog = Open(params);
  // All labels of a kind are filled, also those in hidden mode objects. The templates have three
  // confirm labels, two cancel labels and one other label.
  EXPECT_EQ(Labels(dialog.ConfirmTexts()), (std::vector<std::string>{"OK", "OK", "OK"}));
  EXPECT_EQ(Labels(dialog.CancelTexts()), (std::vector<std::string>{"Not now", "Not now"}));
  EXPECT_EQ(Labels(dialog.OtherTexts()), (std::vector<std::string>{"Other"}));
  dialog.OnOtherButtonClick();
  // Closing puts the default back, so a custom text does not carry over to the next opening.
  EXPECT_EQ(Labels(dialog.CancelTexts()), (std::vector<std::string>{"Cancel", "Cancel"}));
}

TEST_F(DialogFormTest, PausesTheGameWhileOpenWhenAsked) {
  DialogParams params;
  params.PauseGame = true;
  Ruvo::DialogForm& dialog = Open(params);
  EXPECT_TRUE(dialog.PauseGame());
  EXPECT_TRUE(base_->IsGamePaused());
  // The pause is a time scale of 0. Closing has to bring back 1, or the game would stay frozen
  // after the dialog is gone.
  EXPECT_EQ(engine_.GetTime().TimeScale(), 0.0f);
  dialog.OnCancelButtonClick();
  EXPECT_FALSE(dialog.PauseGame());
  EXPECT_FALSE(base_->IsGamePaused());
  EXPECT_EQ(engine_.GetTime().TimeScale(), 1.0f);

  // The same dialog object is reused, so this checks that the earlier pause request does not stick
  // to it.
  params.PauseGame = false;
  Open(params);
  EXPECT_FALSE(base_->IsGamePaused());
}

TEST_F(DialogFormTest, EveryOpenThatAsksPausesEvenAfterTheScriptsResumed) {
  DialogParams params;
  params.PauseGame = true;
  Open(params);
  ASSERT_TRUE(base_->IsGamePaused());
  // Reopened while open, and reopened after a hide that left the dialog's record in place.
  for (const bool hideFirst : {false, true}) {
    SCOPED_TRACE(hideFirst ? "after CloseDialog" : "while open");
    // The game is resumed behind the dialog's back while its record still asks for a pause. A
    // dialog that trusted its own record and skipped the call would leave the game running.
    base_->ResumeGame();
    if (hideFirst) gameData_->CloseDialog();
    Ruvo::DialogForm& dialog = Open(params);
    EXPECT_TRUE(dialog.PauseGame());
    EXPECT_TRUE(base_->IsGamePaused());
    EXPECT_EQ(engine_.GetTime().TimeScale(), 0.0f);
  }
  gameData_->DialogUI()->OnConfirmButtonClick();
  // The game was asked to pause three times, once before the loop and twice in it, yet one close
  // resumes it: the pauses do not add up.
  EXPECT_FALSE(base_->IsGamePaused());
}

TEST_F(DialogFormTest, ARecordReplacingAnOpenOneUndoesItsPause) {
  DialogParams params;
  params.PauseGame = true;
  Open(params);
  // The second record arrives without a close in between, so opening itself has to undo the first
  // record's pause.
  params.PauseGame = false;
  Ruvo::DialogForm& dialog = Open(params);
  EXPECT_FALSE(base_->IsGamePaused());
  dialog.OnConfirmButtonClick();
  EXPECT_FALSE(base_->IsGamePaused());
}

TEST_F(DialogFormTest, EachButtonCallsOnlyItsCallbackWithTheUserDataAfterHiding) {
  struct Case {
    // A pointer to the click method lets one loop body drive all three buttons.
    void (Ruvo::DialogForm::*click)();
    std::string expected;
  };
  for (const Case& c : {Case{&Ruvo::DialogForm::OnConfirmButtonClick, "confirm:token"},
                        Case{&Ruvo::DialogForm::OnCancelButtonClick, "cancel:token"},
                        Case{&Ruvo::DialogForm::OnOtherButtonClick, "other:token"}}) {
    std::vector<std::string> calls;
    bool hiddenDuringCall = false;
    auto record = [&](const char* kind) {
      // `kind` is captured by value because it is a parameter of the outer lambda and is gone once
      // that returns. The other names refer to locals of the loop body, which outlive the clicks.
      return [&, kind](const std::string& userData) {
        calls.push_back(std::string(kind) + ":" + userData);
        // Sampled inside the callback, because after the click the dialog is hidden whichever of
        // the two came first.
        hiddenDuringCall = !gameData_->DialogUI()->GetGameObject().ActiveSelf();
      };
    };
    DialogParams params;
    params.UserData = "token";
    params.OnClickConfirm = record("confirm");
    params.OnClickCancel = record("cancel");
    params.OnClickOther = record("other");
    Ruvo::DialogForm& dialog = Open(params);
    EXPECT_EQ(dialog.UserData(), "token");
    (dialog.*c.click)();
    // All three callbacks are set, so a list with exactly one entry also proves that the other two
    // were not called.
    EXPECT_EQ(calls, std::vector<std::string>{c.expected});
    EXPECT_TRUE(hiddenDuringCall);
    EXPECT_EQ(dialog.UserData(), "");
    // The callbacks are cleared with the record.
    dialog.OnConfirmButtonClick();
    // The extra confirm click finds no callback on the closed dialog, so the count stays at 1.
    EXPECT_EQ(calls.size(), 1u);
  }
}

TEST_F(DialogFormTest, ADialogOpenedByACallbackStaysOpen) {
  DialogParams retry;
  retry.Title = "Retry?";
  retry.Mode = 2;
  DialogParams first;
  first.Title = "Failed";
  // The callback reopens the same dialog from within the click. This works only if closing is
  // complete before the callback runs; resetting afterwards would wipe the "Retry?" record and
  // hide the dialog again.
  first.OnClickConfirm = [&](const std::string&) { gameData_->OpenDialog(&retry); };
  Ruvo::DialogForm& dialog = Open(first);
  dialog.OnConfirmButtonClick();
  EXPECT_TRUE(dialog.GetGameObject().ActiveSelf());
  EXPECT_EQ(dialog.TitleText()->GetText(), "Retry?");
  EXPECT_EQ(dialog.DialogMode(), 2);
  ASSERT_NE(dialog.Params(), nullptr);
}

TEST_F(DialogFormTest, AThrowingCallbackStillClosesTheDialog) {
  DialogParams params;
  params.PauseGame = true;
  params.OnClickCancel = [](const std::string&) { throw std::runtime_error("script failed"); };
  Ruvo::DialogForm& dialog = Open(params);
  // The exception reaches the caller of the click method, but the resume, the dropped record and
  // the hiding must have happened all the same, or a script error would leave the game paused.
  EXPECT_THROW(dialog.OnCancelButtonClick(), std::runtime_error);
  EXPECT_FALSE(base_->IsGamePaused());
  EXPECT_EQ(dialog.Params(), nullptr);
  EXPECT_FALSE(dialog.GetGameObject().ActiveSelf());
}

TEST_F(DialogFormTest, NullRecordClearsTheRecordWithAWarning) {
  DialogParams params;
  Ruvo::DialogForm& dialog = Open(params);
  ASSERT_NE(dialog.Params(), nullptr);
  // Calls the form directly, past the game data component, to hand it a null record while a valid
  // one is in place.
  dialog.OnOpen(nullptr);
  EXPECT_EQ(dialog.Params(), nullptr);
  EXPECT_TRUE(log_.Has(framework::LogLevel::Warning, "DialogParams is invalid."));
}

TEST_F(DialogFormTest, WithoutTemplateOrInstanceNoDialogOpens) {
  // An empty template replaces the one from SetUp before the first opening, so there is neither an
  // instance to reuse nor anything to build one from.
  gameData_->mDialogFormAsset = Ruvo::FormTemplate();
  DialogParams params;
  gameData_->OpenDialog(&params);
  EXPECT_EQ(gameData_->DialogUI(), nullptr);
  gameData_->CloseDialog();  // nothing to hide
  // One warning for the failed opening and the close together.
  EXPECT_EQ(log_.Count(framework::LogLevel::Warning), 1u);
}

}  // namespace
}  // namespace ruvo::testing
