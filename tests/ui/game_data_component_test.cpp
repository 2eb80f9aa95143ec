// The service of the built-in forms: the loading form's life, building forms from templates,
// the build information and the default dictionary.
#include "ui/game_data_component.h"

#include <gmock/gmock.h>

#include <string>

#include "engine/camera.h"
#include "engine/prefab.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_root.h"
#include "ui_fixture.h"

namespace ruvo::testing {
namespace {

using framework::LogLevel;

// Adds nothing to the shared fixture. Templates are set only where a test calls UseTemplates, and
// the tests of absent or faulty templates depend on starting without them.
class GameDataComponentTest : public UiFixture {};

TEST_F(GameDataComponentTest, LoadingFormIsBuiltOnceFullScreenOnTheUICamera) {
  UseTemplates();
  auto& cameraObject = engine_.GetScene().CreateGameObject("UICamera");
  auto* camera = cameraObject.AddComponent<engine::Camera>();
  auto& root = engine::CreateUIRoot(engine_.GetScene());
  // Camera and root are set before the first opening, because the form is built then and the
  // checks below expect both on the new object.
  gameData_->SetUICamera(camera);
  gameData_->SetUIRoot(&root);

  Ruvo::LoadingForm* loading = gameData_->OpenLoadingUI();
  ASSERT_NE(loading, nullptr);
  engine::GameObject& go = loading->GetGameObject();
  EXPECT_EQ(go.GetTransform().Parent(), &root.GetTransform());
  EXPECT_TRUE(go.ActiveInHierarchy());
  auto* canvas = go.GetComponent<engine::Canvas>();
  EXPECT_EQ(canvas->GetRenderMode(), engine::RenderMode::ScreenSpaceCamera);
  EXPECT_EQ(canvas->WorldCamera(), camera);
  auto* rect = go.GetComponent<engine::RectTransform>();
  // Anchors from (0,0) to (1,1) with zero offsets stretch the form over its whole parent, whatever
  // the screen size.
  EXPECT_EQ(rect->AnchorMin(), engine::Vector2(0, 0));
  EXPECT_EQ(rect->AnchorMax(), engine::Vector2(1, 1));
  EXPECT_EQ(rect->Pivot(), engine::Vector2(0, 0));
  EXPECT_EQ(rect->OffsetMin(), engine::Vector2(0, 0));
  EXPECT_EQ(rect->OffsetMax(), engine::Vector2(0, 0));

  gameData_->CloseLoadingUI();
  EXPECT_FALSE(go.ActiveSelf());
  // Counted after the close, while the form is hidden. An unchanged count after reopening,
  // together with the same pointer, shows that the instance was shown again and not rebuilt.
  const std::size_t objects = engine_.GetScene().ObjectCount();
  EXPECT_EQ(gameData_->OpenLoadingUI(), loading);
  EXPECT_TRUE(go.ActiveSelf());
  EXPECT_EQ(engine_.GetScene().ObjectCount(), objects);
}

TEST_F(GameDataComponentTest, LoadingProgressSetsTheBarAndTextAndCloseResetsThem) {
  UseTemplates();
  Ruvo::LoadingForm* loading = gameData_->OpenLoadingUI();
  ASSERT_NE(loading, nullptr);
  struct Case {
    float progress;
    float fill;
  };
  // Progress is held to the range 0 to 1: 1.5 fills the bar to 1 and -0.5 to 0.
  for (const Case& c : {Case{0.0f, 0.0f}, Case{0.4f, 0.4f}, Case{1.0f, 1.0f}, Case{1.5f, 1.0f},
                        Case{-0.5f, 0.0f}}) {
    loading->SetProgress(c.progress, "Checking resources...");
    EXPECT_FLOAT_EQ(loading->ProgressSlider()->FillAmount(), c.fill) << c.progress;
    EXPECT_EQ(loading->DescriptionText()->GetText(), "Checking resources...");
  }
  gameData_->CloseLoadingUI();
  EXPECT_FLOAT_EQ(loading->ProgressSlider()->FillAmount(), 0.0f);
  EXPECT_EQ(loading->DescriptionText()->GetText(), "");
}

TEST_F(GameDataComponentTest, MissingOrFaultyTemplatesBuildNothing) {
  // No template name is set yet. That gives null without an error in the log, unlike a name that
  // cannot be loaded.
  EXPECT_EQ(gameData_->OpenLoadingUI(), nullptr);
  gameData_->CloseLoadingUI();
  EXPECT_EQ(log_.Count(LogLevel::Error), 0u);

  // Baseline for the loop: a failed build must not leave a half-made object in the scene.
  const std::size_t objects = engine_.GetScene().ObjectCount();
  struct Case {
    const char* doc;  // null: no such asset
    const char* fragment;
  };
  // The cases share one file name, so the order matters: the null case has to run before any file
  // is written there. The third document is a valid template that merely lacks the component, and
  // in the last one components[1] is the second entry, counted from 0.
  for (const Case& c : {Case{nullptr, "Can not load form template"},
                        Case{"{\"name\": \"Loading\", \"bogus\": 1}", "is invalid"},
                        Case{"{\"name\": \"Loading\"}", "has no LoadingForm component"},
                        Case{"{\"components\": [{\"type\": \"LoadingForm\"}, "
                             "{\"type\": \"LoadingForm\"}]}",
                             "Form template 'UI/Bad.prefab' is invalid: components[1].type: an "
                             "object holds at most one LoadingForm"}}) {
    // Without this, a message from an earlier pass could satisfy the check of a later one.
    log_.Clear();
    if (c.doc != nullptr) WritePackaged("UI/Bad.prefab", c.doc);
    gameData_->mLoadingFormAsset = Ruvo::FormTemplate("UI/Bad.prefab");
    EXPECT_EQ(gameData_->OpenLoadingUI(), nullptr) << c.fragment;
    EXPECT_TRUE(log_.Contains(LogLevel::Error, c.fragment)) << c.fragment;
    EXPECT_EQ(engine_.GetScene().ObjectCount(), objects) << c.fragment;
  }
}

TEST_F(GameDataComponentTest, AnObjectHoldsAtMostOneOfEachForm) {
  for (const std::string form : {"UIFadeForm", "LoadingForm", "DialogForm"}) {
    // For "LoadingForm" this gives {"components": [{"type": "LoadingForm"}, {"type":
    // "LoadingForm"}]}.
    const std::string doc =
        R"({"components": [{"type": ")" + form + R"("}, {"type": ")" + form + R"("}]})";
    // Caught by hand because the message is examined too. ADD_FAILURE covers the case where
    // nothing is thrown, and another exception type would escape and fail the test.
    try {
      engine::Prefab::Parse(doc);
      ADD_FAILURE() << "two " << form << " accepted";
    } catch (const FormatError& e) {
      EXPECT_THAT(e.what(),
                  ::testing::StartsWith("components[1].type: an object holds at most one " + form));
    }
  }
}

TEST_F(GameDataComponentTest, BuildInfoIsReadFromThePackagedText) {
  // The text begins with the three bytes of a UTF-8 byte order mark, which is not part of the
  // JSON, so the reading has to skip it.
  WritePackaged("BuildInfo.json",
                "\xEF\xBB\xBF{\"GameVersion\": \"1.2.3\", \"InternalGameVersion\": 45, "
                "\"CheckVersionUrl\": \"http://127.0.0.1:1/v/\"}");
  gameData_->mDataTextAsset = "BuildInfo.json";
  // Setting the asset name reads nothing; the build information stays null until InitGameData.
  EXPECT_EQ(gameData_->BuildInfo(), nullptr);
  gameData_->InitGameData();
  const Ruvo::BuildInfo* info = gameData_->BuildInfo();
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info->GameVersion, "1.2.3");
  EXPECT_EQ(info->InternalGameVersion, 45);
  EXPECT_EQ(info->CheckVersionUrl, "http://127.0.0.1:1/v/");
}

TEST_F(GameDataComponentTest, MissingEmptyOrUnparsableBuildInfoLeavesItNullAndSaysWhy) {
  resource_->SetMaxAssetBytes(64);  // stands for a file far larger than any build information
  // The JSON part is 22 characters, and 22 + 43 = 65, one over the limit. Trailing blanks keep it
  // valid JSON, so size is the one reason to refuse it.
  const std::string huge = R"({"GameVersion": "1.0"})" + std::string(43, ' ');  // 65 bytes
  struct Case {
    const char* asset;  // asset name set on the component
    const char* text;   // null: not written
    LogLevel level;
    const char* message;
  };
  // Nothing to read (no name, no file, an empty file) is reported as Info; text that is there but
  // cannot be used is a Warning. A message that ends in a blank is just the beginning of the
  // expected one.
  const Case cases[] = {
      {"", nullptr, LogLevel::Info, "Build info can not be found or empty. No asset is set."},
      {"Missing.json", nullptr, LogLevel::Info,
       "Build info can not be found or empty. Asset 'Missing.json' does not exist."},
      {"Empty.json", "", LogLevel::Info,
       "Build info can not be found or empty. Asset 'Empty.json' is empty."},
      {"Broken.json", "{\"GameVersion\": ", LogLevel::Warning,
       "Parse build info failure. Asset 'Broken.json': "},
      {"Null.json", "null", LogLevel::Warning, "Parse build info failure. Asset 'Null.json': "},
      {"Typed.json", "{\"InternalGameVersion\": \"one\"}", LogLevel::Warning,
       "Parse build info failure. Asset 'Typed.json': "},
      {"Huge.json", huge.c_str(), LogLevel::Warning,
       "Parse build info failure. Asset 'Huge.json' is 65 bytes, more than the limit of 64 bytes."},
  };
  for (const Case& c : cases) {
    log_.Clear();
    // An empty string is still written, which makes the empty file; null alone means that no file
    // exists.
    if (c.text != nullptr) WritePackaged(c.asset, c.text);
    gameData_->mDataTextAsset = c.asset;
    gameData_->InitGameData();
    EXPECT_EQ(gameData_->BuildInfo(), nullptr) << c.asset;
    const std::string message = c.message;
    if (message.back() == ' ') {
      // The parser's own reason follows; it must be there, whatever its words.
      EXPECT_TRUE(log_.Contains(c.level, message)) << c.asset;
      // Cuts the expected text before " Asset", leaving "Parse build info failure.", and checks
      // that this is not logged alone without the asset and the reason.
      EXPECT_FALSE(log_.Has(c.level, message.substr(0, message.find(" Asset")))) << c.asset;
    } else {
      EXPECT_TRUE(log_.Has(c.level, message)) << c.asset;
    }
  }
}

// The order of the entries matters to the duplicate test: ConfirmButton comes before CancelButton.
constexpr const char* kDictionary = R"(<Dictionaries>
  <Dictionary Language="English">
    <String Key="ConfirmButton" Value="OK" />
    <String Key="CancelButton" Value="Cancel" />
  </Dictionary>
</Dictionaries>)";

TEST_F(GameDataComponentTest, DefaultDictionaryGoesThroughTheXmlParser) {
  WritePackaged("Dictionary.xml", kDictionary);
  gameData_->mDefaultDictionaryTextAsset = "Dictionary.xml";
  gameData_->InitDefaultDictionary();
  // The cast gives null for any other helper, so this checks which parser is in use after the load
  // and not just that the strings arrived.
  EXPECT_NE(dynamic_cast<Ruvo::XmlLocalizationHelper*>(localization_->GetLocalizationHelper()),
            nullptr);
  EXPECT_EQ(localization_->GetString("ConfirmButton"), "OK");
  EXPECT_EQ(localization_->GetString("CancelButton"), "Cancel");
  EXPECT_EQ(log_.Count(LogLevel::Warning), 0u);
}

TEST_F(GameDataComponentTest, MissingOrUnreadableDictionaryIsReportedWithWhyAndAddsNothing) {
  resource_->SetMaxAssetBytes(64);
  // 65 blanks, one byte over the limit set above. The expected message names the size, so the file
  // is refused for that and not for its lack of XML.
  WritePackaged("Huge.xml", std::string(65, ' '));
  struct Case {
    const char* asset;
    LogLevel level;
    const char* message;
  };
  for (const Case& c :
       {Case{"", LogLevel::Info, "Default dictionary can not be found or empty. No asset is set."},
        Case{"None.xml", LogLevel::Info,
             "Default dictionary can not be found or empty. Asset 'None.xml' does not exist."},
        Case{"Huge.xml", LogLevel::Warning,
             "Parse default dictionary failure. Asset 'Huge.xml' is 65 bytes, more than the "
             "limit of 64 bytes."}}) {
    log_.Clear();
    gameData_->mDefaultDictionaryTextAsset = c.asset;
    gameData_->InitDefaultDictionary();
    EXPECT_TRUE(log_.Has(c.level, c.message)) << c.asset;
  }
  // Checked once after the loop: the count covers all three cases, since nothing is removed
  // between them.
  EXPECT_EQ(localization_->Count(), 0);
}

TEST_F(GameDataComponentTest, DuplicateKeyStopsTheDictionaryWithBothWarnings) {
  // Takes the dictionary's second key in advance, so the load adds ConfirmButton and then stops at
  // CancelButton. What was added is kept, and the existing value is not overwritten.
  localization_->AddRawString("CancelButton", "Already here");
  WritePackaged("Dictionary.xml", kDictionary);
  gameData_->mDefaultDictionaryTextAsset = "Dictionary.xml";
  gameData_->InitDefaultDictionary();
  // The first warning names the key that was refused, the second the asset that is now only partly
  // loaded; a maintainer needs both to find the cause.
  EXPECT_TRUE(log_.Has(LogLevel::Warning,
                       "Can not add raw string with key 'CancelButton' which may be invalid or "
                       "duplicate."));
  EXPECT_TRUE(log_.Has(LogLevel::Warning,
                       "Parse default dictionary failure. Asset 'Dictionary.xml' was not added in "
                       "full."));
  EXPECT_EQ(localization_->GetString("ConfirmButton"), "OK");  // added before the duplicate
  EXPECT_EQ(localization_->GetString("CancelButton"), "Already here");
}

}  // namespace
}  // namespace ruvo::testing
