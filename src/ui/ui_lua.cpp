/*
 * Registers the built-in forms and their helpers with one script environment. The form types,
 * engine components and UI items come first, then the classes bound here, and last the widgets,
 * the form bindings and the native extension through their own functions. The forms and the game
 * data component have no constructor, so scripts work on instances they are given, while
 * DialogParams and XmlLocalizationHelper can be created by scripts.
 */
#include "ui/ui_lua.h"

#include "framework/localization/localization_component.h"
#include "script/bind/bind.h"
#include "script/engine_components_lua.h"
#include "script/engine_values_lua.h"
#include "ui/builtin_form_types.h"
#include "ui/dialog_form.h"
#include "ui/dialog_params.h"
#include "ui/game_data_component.h"
#include "ui/loading_form.h"
#include "ui/native_ui_extension_lua.h"
#include "ui/ui_fade_form.h"
#include "ui/ui_forms_lua.h"
#include "ui/ui_item_lua.h"
#include "ui/widgets/widgets_lua.h"
#include "ui/xml_localization_helper.h"

namespace Ruvo {
namespace bind = ruvo::bind;

void BindBuiltinForms(bind::LuaEnv& env) {
  // Takes no environment: what it registers is not tied to this one, unlike the bindings below.
  RegisterBuiltinFormTypes();
  bind::BindEngineComponents(env);  // the cameras GameDataComponent hands out
  // Binds the engine components again on its own account, so that binding has to tolerate a second
  // call for the same environment.
  ruvo::ui::BindUIItems(env);

  // A script creates one without arguments and assigns what it needs; fields left alone keep their
  // C++ defaults.
  bind::Class<DialogParams>(env, "Ruvo.DialogParams")
      .Constructor<>()
      .Field("Mode", &DialogParams::Mode)
      .Field("Title", &DialogParams::Title)
      .Field("Message", &DialogParams::Message)
      .Field("PauseGame", &DialogParams::PauseGame)
      .Field("ConfirmText", &DialogParams::ConfirmText)
      .Field("OnClickConfirm", &DialogParams::OnClickConfirm)
      .Field("CancelText", &DialogParams::CancelText)
      .Field("OnClickCancel", &DialogParams::OnClickCancel)
      .Field("OtherText", &DialogParams::OtherText)
      .Field("OnClickOther", &DialogParams::OnClickOther)
      .Field("UserData", &DialogParams::UserData);

  bind::Class<LoadingForm>(env, "Ruvo.LoadingForm")
      .Method("SetProgress", &LoadingForm::SetProgress)
      .Method("Reset", &LoadingForm::Reset);

  // CurColor has no setter here: a script changes the colour through the method SetCurColor, while
  // CurTime and Mode can be assigned directly.
  bind::Class<UIFadeForm>(env, "Ruvo.UIFadeForm")
      .Method("FadeIn", &UIFadeForm::FadeIn)
      .Method("FadeOut", &UIFadeForm::FadeOut)
      .Method("FadeInOut", &UIFadeForm::FadeInOut)
      .Method("SetCurColor", &UIFadeForm::SetCurColor)
      .Property("FadeInTime", &UIFadeForm::FadeInTime, &UIFadeForm::SetFadeInTime)
      .Property("FadeOutTime", &UIFadeForm::FadeOutTime, &UIFadeForm::SetFadeOutTime)
      .Property("FadeInColor", &UIFadeForm::FadeInColor, &UIFadeForm::SetFadeInColor)
      .Property("FadeOutColor", &UIFadeForm::FadeOutColor, &UIFadeForm::SetFadeOutColor)
      .Property("CurTime", &UIFadeForm::CurTime, &UIFadeForm::SetCurTime)
      .Property("Mode", &UIFadeForm::Mode, &UIFadeForm::SetMode)
      .Property("CurColor", &UIFadeForm::CurColor);

  // OnClose is bound in two forms: one takes both arguments, the other the shutdown flag alone and
  // passes null for the second. The three properties have no setter, so a script can read them but
  // not change them.
  bind::Class<DialogForm>(env, "Ruvo.DialogForm")
      .Method("OnOpen", &DialogForm::OnOpen)
      .Method("OnClose", &DialogForm::OnClose)
      .Method("OnClose",
              [](DialogForm& self, bool isShutdown) { self.OnClose(isShutdown, nullptr); })
      .Method("OnConfirmButtonClick", &DialogForm::OnConfirmButtonClick)
      .Method("OnCancelButtonClick", &DialogForm::OnCancelButtonClick)
      .Method("OnOtherButtonClick", &DialogForm::OnOtherButtonClick)
      .Property("DialogMode", &DialogForm::DialogMode)
      .Property("PauseGame", &DialogForm::PauseGame)
      .Property("UserData", &DialogForm::UserData);

  // The cameras go through a getter and a setter, while IsClientMode is a bare field, so assigning
  // it runs no code of the component.
  bind::Class<GameDataComponent>(env, "Ruvo.GameDataComponent")
      .Method("FadeIn", &GameDataComponent::FadeIn)
      .Method("FadeOut", &GameDataComponent::FadeOut)
      .Method("FadeInOut", &GameDataComponent::FadeInOut)
      .Method("OpenLoadingUI", &GameDataComponent::OpenLoadingUI)
      .Method("CloseLoadingUI", &GameDataComponent::CloseLoadingUI)
      .Method("OpenDialog", &GameDataComponent::OpenDialog)
      .Method("CloseDialog", &GameDataComponent::CloseDialog)
      .Method("InitGameData", &GameDataComponent::InitGameData)
      .Method("InitDefaultDictionary", &GameDataComponent::InitDefaultDictionary)
      .Property("BuildInfo", &GameDataComponent::BuildInfo)
      .Property("UICamera", &GameDataComponent::GetUICamera, &GameDataComponent::SetUICamera)
      .Property("Camera", &GameDataComponent::GetCamera, &GameDataComponent::SetCamera)
      .Field("IsClientMode", &GameDataComponent::IsClientMode);

  using ruvo::framework::LocalizationComponent;
  // ParseData accepts a trailing user data argument and drops it, so script calls that pass one
  // still fit.
  bind::Class<XmlLocalizationHelper>(env, "Ruvo.XmlLocalizationHelper")
      .Constructor<>()
      .Method("ParseData", [](XmlLocalizationHelper& self, LocalizationComponent& localization,
                              const std::string& dictionary, bind::LuaValue /*userData*/) {
        return self.ParseData(localization, dictionary);
      });

  ruvo::ui::BindWidgets(env);
  BindUIForms(env);
  BindNativeUIExtension(env);
}

}  // namespace Ruvo
