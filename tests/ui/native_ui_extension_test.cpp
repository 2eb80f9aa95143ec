// The short ways to the built-in dialog and loading form, from the host and from scripts.
#include "ui/native_ui_extension.h"

#include <string>
#include <vector>

#include "core/core_lua.h"
#include "engine/object.h"
#include "script/bind/bind.h"
#include "script/script_lua.h"
#include "ui/ui_lua.h"
#include "ui_fixture.h"

namespace ruvo::testing {
namespace {

using framework::LogLevel;

// Opens the dialog and the loading form through the static helpers and checks the result on the
// forms that gameData_ holds. The first two tests call UseTemplates before opening anything,
// because the forms are built from those packaged documents. The loading form is opened from C++
// and closed from Lua, so both sides have to reach the same object. The last test destroys the
// service's object and expects warnings and null instead of forms.
class NativeUIExtensionTest : public UiFixture {};

TEST_F(NativeUIExtensionTest, DialogOpensWithTheParametersAndItsButtonCallsBack) {
  UseTemplates();
  std::vector<std::string> clicked;
  Ruvo::DialogParams params;
  params.Mode = 2;
  params.Title = "Network";
  params.Message = "Try again?";
  params.ConfirmText = "Retry";
  params.UserData = "attempt-1";
  params.OnClickConfirm = [&](const std::string& data) { clicked.push_back(data); };
  Ruvo::NativeUIExtension::OpenNativeDialog(nullptr, params);

  Ruvo::DialogForm* dialog = gameData_->DialogUI();
  ASSERT_NE(dialog, nullptr);
  EXPECT_TRUE(dialog->GetGameObject().ActiveSelf());
  EXPECT_EQ(dialog->DialogMode(), 2);
  EXPECT_EQ(dialog->TitleText()->GetText(), "Network");
  EXPECT_EQ(dialog->MessageText()->GetText(), "Try again?");
  // The template lists its confirm labels in mode order, M1 to M3, so mode 2 shows the label at
  // index 1.
  EXPECT_EQ(dialog->ConfirmTexts()[1]->GetText(), "Retry");
  dialog->OnConfirmButtonClick();
  EXPECT_EQ(clicked, std::vector<std::string>{"attempt-1"});
  EXPECT_FALSE(dialog->GetGameObject().ActiveSelf());
}

TEST_F(NativeUIExtensionTest, LoadingFormOpensAndScriptsCloseIt) {
  UseTemplates();
  Ruvo::LoadingForm* loading = Ruvo::NativeUIExtension::OpenLoadingUI(nullptr);
  ASSERT_NE(loading, nullptr);
  EXPECT_EQ(loading, gameData_->LoadingFormUI());
  loading->SetProgress(0.5f, "half");
  EXPECT_TRUE(loading->GetGameObject().ActiveSelf());

  bind::LuaEnv env;
  Ruvo::BindCore(env);
  Ruvo::BindScriptHost(env);
  Ruvo::BindBuiltinForms(env);
  // Indexing a name that is not bound raises a Lua error, so `not pcall` turns a hidden function
  // into true.
  auto results = env.DoString(R"(
    Ruvo.NativeUIExtension.CloseLoadingUI()
    local hidden = function(name)
      return not pcall(function() return Ruvo.NativeUIExtension[name] end)
    end
    return hidden('OpenLoadingUI'), hidden('OpenNativeDialog'))",
                              "test");
  EXPECT_FALSE(loading->GetGameObject().ActiveSelf());
  EXPECT_EQ(loading->DescriptionText()->GetText(), "");
  ASSERT_EQ(results.size(), 2u);
  EXPECT_TRUE(results[0].As<bool>());
  EXPECT_TRUE(results[1].As<bool>());
}

TEST_F(NativeUIExtensionTest, WithoutTheGameDataServiceNothingOpensAndAWarningIsLogged) {
  engine::Object::Destroy(&gameData_->GetGameObject());
  // The frame runs before the log is cleared, so nothing logged by the destruction counts below.
  engine_.Step(1.0f / 60.0f);
  log_.Clear();
  Ruvo::DialogParams params;
  params.Title = "Lost";
  Ruvo::NativeUIExtension::OpenNativeDialog(nullptr, params);
  EXPECT_EQ(Ruvo::NativeUIExtension::OpenLoadingUI(nullptr), nullptr);
  Ruvo::NativeUIExtension::CloseLoadingUI();
  EXPECT_TRUE(log_.Has(LogLevel::Warning,
                       "Can not open the dialog 'Lost': there is no game data service."));
  EXPECT_TRUE(
      log_.Has(LogLevel::Warning, "Can not open the loading form: there is no game data service."));
  EXPECT_EQ(log_.Count(LogLevel::Error), 0u);
}

}  // namespace
}  // namespace ruvo::testing
