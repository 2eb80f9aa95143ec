#pragma once
// A headless engine with the framework services the built-in forms use (base, localization,
// resource manager over temporary folders) and a GameDataComponent, plus small form templates.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/engine.h"
#include "engine/game_object.h"
#include "framework/service/base_component.h"
#include "framework/localization/language.h"
#include "framework/localization/localization_component.h"
#include "framework/log/log.h"
#include "framework/resource/resource_component.h"
#include "support/teardown_check.h"
#include "support/temp_folder.h"
#include "ui/game_data_component.h"
#include "ui/xml_localization_helper.h"

namespace ruvo::testing {

/// A fade form: the root carries the form, its child "BG" the overlay.
inline constexpr const char* kFadeFormDoc = R"({
  "name": "Fade", "layer": "UI",
  "components": [{"type": "UIFadeForm", "mBG": "BG"}],
  "children": [{"name": "BG", "components": [{"type": "Image", "color": [0, 0, 0, 0]}]}]
})";

/// A loading form with a text and a filled bar.
inline constexpr const char* kLoadingFormDoc = R"({
  "name": "Loading", "layer": "UI",
  "rectTransform": {"anchorMin": [0.5, 0.5], "anchorMax": [0.5, 0.5], "sizeDelta": [10, 10]},
  "components": [{"type": "Canvas"},
                 {"type": "LoadingForm", "mDescriptionText": "Text", "mProgressSlider": "Bar"}],
  "children": [{"name": "Text", "rectTransform": {}, "components": [{"type": "Text"}]},
               {"name": "Bar", "rectTransform": {},
                "components": [{"type": "Image", "imageType": "Filled", "fillAmount": 0.3}]}]
})";

/// A dialog with three mode objects: mode 1 has a confirm label, mode 2 a confirm and a cancel
/// label, mode 3 one label of each kind.
inline constexpr const char* kDialogFormDoc = R"({
  "name": "Dialog", "layer": "UI", "rectTransform": {},
  "components": [{"type": "Canvas"},
                 {"type": "DialogForm", "mTitleText": "Title", "mMessageText": "Message",
                  "mModeObjects": ["M1", "M2", "M3"],
                  "mConfirmTexts": ["M1/Ok", "M2/Ok", "M3/Ok"],
                  "mCancelTexts": ["M2/No", "M3/No"], "mOtherTexts": ["M3/Other"]}],
  "children": [
    {"name": "Title", "components": [{"type": "Text"}]},
    {"name": "Message", "components": [{"type": "Text"}]},
    {"name": "M1", "children": [{"name": "Ok", "components": [{"type": "Text"}]}]},
    {"name": "M2", "active": false, "children": [{"name": "Ok", "components": [{"type": "Text"}]},
                                                 {"name": "No", "components": [{"type": "Text"}]}]},
    {"name": "M3", "active": false,
     "children": [{"name": "Ok", "components": [{"type": "Text"}]},
                  {"name": "No", "components": [{"type": "Text"}]},
                  {"name": "Other", "components": [{"type": "Text"}]}]}
  ]
})";

class UiFixture : public ::testing::Test {
 protected:
  UiFixture() {
    auto& app = engine_.GetApplication();
    app.SetStreamingAssetsPath(packaged_.Path().string());
    app.SetPersistentDataPath(persistent_.Path().string());
    auto& framework = engine_.GetScene().CreateGameObject("Framework");
    base_ = framework.AddComponent<framework::BaseComponent>();
    localization_ = framework.AddComponent<framework::LocalizationComponent>();
    localization_->SetLanguage(framework::Language::English);
    resource_ = framework.AddComponent<framework::ResourceComponent>();
    auto& host = engine_.GetScene().CreateGameObject("Ruvo");
    gameData_ = host.AddComponent<Ruvo::GameDataComponent>();
  }
  // The engine member is destroyed after this body; the check ends once it is gone.
  ~UiFixture() override { teardown_.Begin(); }

  /// Writes `content` to the packaged asset `name`.
  void WritePackaged(const std::string& name, const std::string& content) {
    ASSERT_TRUE(WriteTextFile(packaged_ / name, content)) << name;
  }
  /// Sets the three templates from the documents above, as packaged assets.
  void UseTemplates() {
    WritePackaged("UI/Fade.prefab", kFadeFormDoc);
    WritePackaged("UI/Loading.prefab", kLoadingFormDoc);
    WritePackaged("UI/Dialog.prefab", kDialogFormDoc);
    gameData_->mFadeFormAsset = Ruvo::FormTemplate("UI/Fade.prefab");
    gameData_->mLoadingFormAsset = Ruvo::FormTemplate("UI/Loading.prefab");
    gameData_->mDialogFormAsset = Ruvo::FormTemplate("UI/Dialog.prefab");
  }
  /// Runs `frames` frames of `seconds` each.
  void Frames(int frames, float seconds) {
    for (int i = 0; i < frames; ++i) engine_.Step(seconds);
  }

  framework::LogCapture log_;
  TeardownLogCheck teardown_{log_};
  TempFolder packaged_{"ui-packaged"};
  TempFolder persistent_{"ui-persistent"};
  engine::Engine engine_;
  framework::BaseComponent* base_ = nullptr;
  framework::LocalizationComponent* localization_ = nullptr;
  framework::ResourceComponent* resource_ = nullptr;
  Ruvo::GameDataComponent* gameData_ = nullptr;
};

}  // namespace ruvo::testing
