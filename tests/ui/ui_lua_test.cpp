// The built-in forms as scripts see them.
#include "ui/ui_lua.h"

#include <string>

#include "core/core_lua.h"
#include "engine/camera.h"
#include "script/bind/bind.h"
#include "script/engine_values_lua.h"
#include "script/script_lua.h"
#include "ui_fixture.h"

namespace ruvo::testing {
namespace {

// Binds the core, the script host and the built-in forms into one Lua state and gives scripts the
// fixture's own gameData and localization as globals. Scripts and C++ checks thus work on the same
// objects, and a change made on one side can be read on the other.
class UiLuaTest : public UiFixture {
 protected:
  void SetUp() override {
    UseTemplates();
    // The dialog test sets no confirm text of its own and expects this string on the button
    // instead.
    localization_->AddRawString("ConfirmButton", "OK");
    Ruvo::BindCore(env_);
    Ruvo::BindScriptHost(env_);
    Ruvo::BindBuiltinForms(env_);
    env_.SetGlobal("gameData", gameData_);
    env_.SetGlobal("localization", localization_);
  }
  // Returns the values of the chunk's return statement in order, so results[0] is the first one. A
  // Lua error that the chunk does not catch makes the run fail, which is why expected errors are
  // wrapped in pcall.
  std::vector<bind::LuaValue> Run(const std::string& code) { return env_.DoString(code, "test"); }

  bind::LuaEnv env_;
};

// Opens a two-button dialog from a script, then cancels it from a second script. The callback must
// get the UserData given in the parameters, even though closing the dialog clears it.
TEST_F(UiLuaTest, ScriptCallbacksReceiveTheUserData) {
  // The table got is returned while still empty. Lua tables are references, so results[0] later
  // shows the entry that the cancel callback adds.
  auto results = Run(R"(
    local got = {}
    local p = Ruvo.DialogParams()
    p.Mode = 2
    p.Title = 'Quit?'
    p.PauseGame = true
    p.UserData = 'level-3'
    p.OnClickConfirm = function(data) got[#got + 1] = 'confirm ' .. tostring(data) end
    p.OnClickCancel = function(data) got[#got + 1] = 'cancel ' .. tostring(data) end
    gameData:OpenDialog(p)
    return got, p)");
  Ruvo::DialogForm* dialog = gameData_->DialogUI();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->DialogMode(), 2);
  EXPECT_EQ(dialog->TitleText()->GetText(), "Quit?");
  EXPECT_EQ(dialog->ConfirmTexts()[0]->GetText(), "OK");
  EXPECT_TRUE(base_->IsGamePaused());
  env_.SetGlobal("dialog", dialog);
  // The first three values are copied into locals before the click, because closing resets the
  // form: the mode goes from 2 back to 1 and the user data from 'level-3' to an empty string.
  auto after = Run(R"(
    local mode, data, paused = dialog.DialogMode, dialog.UserData, dialog.PauseGame
    dialog:OnCancelButtonClick()
    return mode, data, paused, dialog.DialogMode, dialog.UserData)");
  EXPECT_EQ(after[0].As<int>(), 2);
  EXPECT_EQ(after[1].As<std::string>(), "level-3");
  EXPECT_TRUE(after[2].As<bool>());
  EXPECT_EQ(after[3].As<int>(), 1);
  EXPECT_EQ(after[4].As<std::string>(), "");
  // Closing the dialog resumes the game that PauseGame had stopped.
  EXPECT_FALSE(base_->IsGamePaused());
  bind::LuaTable got = results[0].AsTable();
  // One entry means that cancelling did not also run the confirm callback. Lua arrays start at 1,
  // hence Get(1) below.
  ASSERT_EQ(got.Length(), 1u);
  EXPECT_EQ(got.Get<std::string>(1), "cancel level-3");
}

// An object of another bound type raises a script error that names the expected type, while nil is
// accepted by the binding and merely logs a warning. The nil call stands outside the pcall, so an
// error there would break the whole chunk.
TEST_F(UiLuaTest, OpeningWithSomethingElseThanDialogParamsIsAScriptError) {
  auto results = Run(R"(
    gameData:OpenDialog(Ruvo.DialogParams())
    local ok, err = pcall(function() gameData:OpenDialog(Ruvo.BuildInfo()) end)
    gameData:OpenDialog(nil)
    return ok, tostring(err))");
  EXPECT_FALSE(results[0].As<bool>());
  EXPECT_NE(results[1].As<std::string>().find("DialogParams"), std::string::npos);
  EXPECT_TRUE(log_.Has(framework::LogLevel::Warning, "DialogParams is invalid."));
}

// Goes through the remaining form calls in one script. BuildInfo is nil until InitGameData has
// read the packaged file, so the file and its name must be in place before the script runs.
TEST_F(UiLuaTest, FadesLoadingAndBuildInfoFromScripts) {
  WritePackaged("BuildInfo.json", R"({"GameVersion": "2.0.1"})");
  gameData_->mDataTextAsset = "BuildInfo.json";
  auto results = Run(R"(
    local before = gameData.BuildInfo
    gameData:InitGameData()
    local fade = gameData:FadeInOut(0.5, {r=0, g=0, b=0, a=1}, 0.25, {a=0})
    fade:SetCurColor(1, 0.5, 0.25, 1)
    local loading = gameData:OpenLoadingUI()
    loading:SetProgress(0.75, 'Loading')
    gameData.IsClientMode = true
    return before == nil, gameData.BuildInfo.GameVersion, fade.Mode, fade.FadeOutTime,
           fade.CurColor.g, gameData.IsClientMode)");
  EXPECT_TRUE(results[0].As<bool>());
  EXPECT_EQ(results[1].As<std::string>(), "2.0.1");
  EXPECT_EQ(results[2].As<int>(), 1);
  // The third argument of FadeInOut, 0.25, is read back as the fade-out time.
  EXPECT_FLOAT_EQ(results[3].As<float>(), 0.25f);
  // SetCurColor(1, 0.5, 0.25, 1) gives a green of 0.25, so green is the third argument, not the
  // second. The order is not r, g, b, a.
  EXPECT_FLOAT_EQ(results[4].As<float>(), 0.25f);
  EXPECT_TRUE(gameData_->IsClientMode);
  EXPECT_FLOAT_EQ(gameData_->LoadingFormUI()->ProgressSlider()->FillAmount(), 0.75f);
  EXPECT_EQ(gameData_->LoadingFormUI()->DescriptionText()->GetText(), "Loading");
}

// Covers the camera properties in both directions, enum checks on assignment, and what a script
// gets from a camera that no longer exists.
TEST_F(UiLuaTest, ScriptsReadAndSetTheUIAndWorldCameras) {
  auto& ui = engine_.GetScene().CreateGameObject("UICamera");
  auto* uiCamera = ui.AddComponent<engine::Camera>();
  uiCamera->SetOrthographic(true);
  gameData_->SetUICamera(uiCamera);
  auto& world = engine_.GetScene().CreateGameObject("WorldCamera");
  auto* worldCamera = world.AddComponent<engine::Camera>();
  env_.SetGlobal("worldCamera", worldCamera);
  Ruvo::BindBuiltinForms(env_);  // binding again adds nothing twice
  // The camera read back must compare equal to the global worldCamera, although each reached Lua
  // by its own way. Setting clearFlags to 9 fails inside the pcall and must leave the 2 set just
  // before.
  auto results = Run(R"(
    local before = gameData.Camera
    gameData.Camera = worldCamera
    local cam = gameData.Camera
    cam.fieldOfView = 40
    cam.backgroundColor = { r = 1 }
    cam.clearFlags = 2
    local ok, err = pcall(function() cam.clearFlags = 9 end)
    return before == nil, cam == worldCamera, gameData.UICamera.orthographic, ok, tostring(err),
           cam.clearFlags, cam:SeesLayer(3))");
  EXPECT_TRUE(results[0].As<bool>());
  EXPECT_TRUE(results[1].As<bool>());
  EXPECT_TRUE(results[2].As<bool>());
  EXPECT_FALSE(results[3].As<bool>());
  // The message has to quote the refused value, so that a script writer can see what was wrong.
  EXPECT_NE(results[4].As<std::string>().find("'9'"), std::string::npos)
      << results[4].As<std::string>();
  EXPECT_EQ(results[5].As<int>(), 2);
  EXPECT_TRUE(results[6].As<bool>());
  EXPECT_EQ(gameData_->GetCamera(), worldCamera);
  EXPECT_FLOAT_EQ(worldCamera->FieldOfView(), 40.0f);
  EXPECT_FLOAT_EQ(worldCamera->BackgroundColor().r, 1.0f);
  EXPECT_EQ(worldCamera->ClearFlags(), engine::CameraClearFlags::SolidColor);

  // A camera the scene destroyed reads as gone, never as freed memory.
  Run("ui = gameData.UICamera; gameData.UICamera = nil");
  // Assigning nil clears the camera in the game data, while the Lua global ui still refers to it.
  // That leftover reference is what the next lines test.
  EXPECT_EQ(gameData_->GetUICamera(), nullptr);
  engine_.GetScene().DestroyImmediate(&ui);
  auto gone = Run("local ok, err = pcall(function() return ui.orthographic end); return ok, err");
  EXPECT_FALSE(gone[0].As<bool>());
  EXPECT_NE(gone[1].As<std::string>().find("destroyed"), std::string::npos);
}

// The same dictionary is parsed twice. The first run adds Hello and returns true; the second meets
// a key that exists already and returns false, and the text stays "Hi". The last argument may be
// nil or a string.
TEST_F(UiLuaTest, XmlLocalizationHelperParsesForScripts) {
  auto results = Run(R"(
    local helper = Ruvo.XmlLocalizationHelper()
    local ok = helper:ParseData(localization,
      '<Dictionaries><Dictionary Language="English"><String Key="Hello" Value="Hi" />' ..
      '</Dictionary></Dictionaries>', nil)
    local dup = helper:ParseData(localization,
      '<Dictionaries><Dictionary Language="English"><String Key="Hello" Value="Hi" />' ..
      '</Dictionary></Dictionaries>', 'data')
    return ok, dup, localization:GetString('Hello'))");
  EXPECT_TRUE(results[0].As<bool>());
  EXPECT_FALSE(results[1].As<bool>());
  EXPECT_EQ(results[2].As<std::string>(), "Hi");
}

}  // namespace
}  // namespace ruvo::testing
