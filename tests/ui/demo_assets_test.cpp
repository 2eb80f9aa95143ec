// The demo game's packaged form templates, dictionary and build information work together.
#include <string>

#include "ui_fixture.h"

#ifndef RUVO_DEMO_PACKAGED_DIR
#error "RUVO_DEMO_PACKAGED_DIR names the demo game's packaged folder"
#endif

namespace ruvo::testing {
namespace {

// Common prefix of the form templates' asset names. It is a plain character pointer, so SetUp
// wraps it in a std::string before appending a file name.
constexpr const char* kUI = "Assets/BundleResources/UI/Builtin/";

// Runs the built-in forms on the demo's real packaged files. SetUp points the engine at the folder
// given by RUVO_DEMO_PACKAGED_DIR and sets asset names on the game data component; the tests then
// trigger the loading themselves.
class DemoAssetsTest : public UiFixture {
 protected:
  void SetUp() override {
    engine_.GetApplication().SetStreamingAssetsPath(RUVO_DEMO_PACKAGED_DIR);
    gameData_->mFadeFormAsset = Ruvo::FormTemplate(std::string(kUI) + "UIFadeForm.prefab");
    gameData_->mLoadingFormAsset = Ruvo::FormTemplate(std::string(kUI) + "LoadingForm.prefab");
    gameData_->mDialogFormAsset = Ruvo::FormTemplate(std::string(kUI) + "DialogForm.prefab");
    gameData_->mDataTextAsset = "BuildInfo.json";
    gameData_->mDefaultDictionaryTextAsset =
        "Assets/BundleResources/Localization/DefaultDictionary.xml";
  }
};

TEST_F(DemoAssetsTest, LaunchReadsBuildInfoAndDictionaryAndShowsTheForms) {
  ASSERT_NE(gameData_->OpenLoadingUI(), nullptr);
  gameData_->InitGameData();
  ASSERT_NE(gameData_->BuildInfo(), nullptr);
  EXPECT_FALSE(gameData_->BuildInfo()->CheckVersionUrl.empty());
  gameData_->InitDefaultDictionary();
  // These counts catch files that were found but could not be used. A file that does not exist is
  // logged as Info, so it is the localized texts checked below that show the dictionary was read.
  EXPECT_EQ(log_.Count(framework::LogLevel::Warning), 0u);
  EXPECT_EQ(log_.Count(framework::LogLevel::Error), 0u);

  Ruvo::LoadingForm* loading = gameData_->LoadingFormUI();
  ASSERT_NE(loading->DescriptionText(), nullptr);
  ASSERT_NE(loading->ProgressSlider(), nullptr);
  loading->SetProgress(0.5f, localization_->GetString("UpdateResource.CheckRes"));
  EXPECT_EQ(loading->DescriptionText()->GetText(), "Checking resources...");

  // The params carry no button texts, so the labels must show the dictionary's defaults. They are
  // checked on the labels of all three mode objects, hidden ones included.
  for (int mode = 1; mode <= 3; ++mode) {
    Ruvo::DialogParams params;
    params.Mode = mode;
    params.Title = localization_->GetString("UpdateResource.FailureTitle");
    gameData_->OpenDialog(&params);
    Ruvo::DialogForm* dialog = gameData_->DialogUI();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->TitleText()->GetText(), "Update failed");
    EXPECT_EQ(dialog->ModeObjects().size(), 3u);
    for (auto* label : dialog->ConfirmTexts()) EXPECT_EQ(label->GetText(), "OK");
    for (auto* label : dialog->CancelTexts()) EXPECT_EQ(label->GetText(), "Cancel");
    for (auto* label : dialog->OtherTexts()) EXPECT_EQ(label->GetText(), "Other");
    int shownButtons = 0;
    auto count = [&](const std::vector<engine::Text*>& labels) {
      // The bool adds 1 for a visible label and 0 for one inside a hidden mode object. In mode 2,
      // for example, the three lists together must yield 2.
      for (auto* label : labels) shownButtons += label->GetGameObject().ActiveInHierarchy();
    };
    count(dialog->ConfirmTexts());
    count(dialog->CancelTexts());
    count(dialog->OtherTexts());
    EXPECT_EQ(shownButtons, mode) << mode;  // mode m shows m buttons
    // Closes the dialog, so the next mode starts from a reset one.
    dialog->OnConfirmButtonClick();
  }

  Ruvo::UIFadeForm* fade = gameData_->FadeIn(0.0f, engine::Color::Black);
  ASSERT_NE(fade, nullptr);
  EXPECT_NE(fade->BG(), nullptr);
}

TEST_F(DemoAssetsTest, TheDictionaryHasTheSameKeysInEveryLanguage) {
  gameData_->InitDefaultDictionary();
  const int english = localization_->Count();
  EXPECT_GT(english, 0);
  // The first language's strings must go first: a key that is already present stops a dictionary
  // load, and leftovers would distort the second count.
  localization_->RemoveAllRawStrings();
  localization_->SetLanguage(framework::Language::ChineseSimplified);
  gameData_->InitDefaultDictionary();
  // Equal counts do not prove equal keys, so several keys are looked up by name as well. The
  // Chinese value shows that the other language was loaded and not English again.
  EXPECT_EQ(localization_->Count(), english);
  EXPECT_EQ(localization_->GetString("ConfirmButton"), "确定");
  for (const char* key : {"CancelButton", "Dialog.OtherButton", "UpdateResource.Tips",
                          "UpdateResource.CheckRes", "RetryButton", "QuitButton"}) {
    EXPECT_TRUE(localization_->HasRawString(key)) << key;
  }
}

}  // namespace
}  // namespace ruvo::testing
